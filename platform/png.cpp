#include <png.h>

#include <vector>

#include "platform/session.h"
#include "platform/video.h"

namespace platform {

namespace {
// CGA palette 1 at high intensity.
constexpr std::uint8_t palette[4][3] = {
    {0x00, 0x00, 0x00}, {0x55, 0xFF, 0xFF}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0xFF}};
} // namespace

bool write_png(const std::string& file, const std::uint8_t* video) {
  std::vector<std::uint8_t> rgb(screen_width * screen_height * 3);
  for (int y = 0; y < screen_height; ++y) {
    for (int x = 0; x < screen_width; ++x) {
      int colour = video[video_offset(x, y)] >> (2 * (3 - (x & 3))) & 3;
      for (int c = 0; c < 3; ++c) rgb[(y * screen_width + x) * 3 + c] = palette[colour][c];
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = screen_width;
  image.height = screen_height;
  image.format = PNG_FORMAT_RGB;
  bool ok = png_image_write_to_file(&image, file.c_str(), 0, rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

} // namespace platform
