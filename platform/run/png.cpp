#include "platform/run/png.h"

#include <png.h>

#include <vector>

#include "platform/pc/palette.h"
#include "platform/pc/video.h"
#include "platform/run/whole_file.h"

namespace platform {

std::optional<std::string> encode_png(const std::uint8_t* picture, std::string& why) {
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
  // Room for the largest PNG that the picture could make, cut to its size.
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
  std::string bytes(size, '\0');
  bool made = png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb.data(), 0, nullptr);
  if (!made) why = image.message;
  png_image_free(&image);
  if (!made) return std::nullopt;
  bytes.resize(size);
  return bytes;
}

bool write_png(const std::string& file, const std::uint8_t* picture, std::string* why) {
  std::string reason;
  auto bytes = encode_png(picture, reason);
  bool written = bytes && replace_file(file, *bytes, reason);
  if (!written && why) *why = reason;
  return written;
}

} // namespace platform
