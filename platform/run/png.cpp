#include "platform/run/png.h"

#include <png.h>

#include <vector>

#include "platform/pc/palette.h"
#include "platform/pc/video.h"

namespace platform {

bool write_png(const std::string& file, const std::uint8_t* picture) {
  std::vector<std::uint8_t> rgb(screen_width * screen_height * 3);
  std::uint8_t codes[screen_width];
  for (int y = 0; y < screen_height; ++y) {
    decode_row(picture, y, codes);
    for (int x = 0; x < screen_width; ++x) {
      const auto& colour = cga_palette[codes[x]];
      auto* out = &rgb[(y * screen_width + x) * 3];
      out[0] = colour.r;
      out[1] = colour.g;
      out[2] = colour.b;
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
