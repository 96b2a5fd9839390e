// The program's icon, drawn at build time from the game's own figure: the
// ship is drawn into the stand-in PC's video memory as the game draws it, read
// back pixel by pixel and written as PNG files of the sizes asked for, the
// ship on a square of the game's black sky with three stars. A maskable icon
// (for a phone's home screen, which cuts it to a shape of its own) is the
// whole square of sky, the drawing within its middle 70 %, where every mask
// leaves it whole.
//
//   gridfall_icon FOLDER SIZE...   writes FOLDER/gridfall-SIZE.png
//                                  (a SIZE of maskable-N: gridfall-maskable-N.png)
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "draw/sprites.h"
#include "platform/pc/palette.h"
#include "platform/pc/video.h"

namespace {

// The ship's box: columns -3 to +3 and rows -4 to +6 of its reference point.
constexpr int ship_width = 7, ship_height = 11;

struct canvas {
  int size;
  std::vector<std::uint8_t> rgba;
  explicit canvas(int s) : size(s), rgba(static_cast<std::size_t>(s * s * 4), 0) {}
  void fill(int x, int y, int w, int h, std::uint32_t rgb) {
    for (int row = std::max(y, 0); row < std::min(y + h, size); ++row) {
      for (int col = std::max(x, 0); col < std::min(x + w, size); ++col) {
        auto* p = &rgba[static_cast<std::size_t>((row * size + col) * 4)];
        p[0] = static_cast<std::uint8_t>(rgb >> 16);
        p[1] = static_cast<std::uint8_t>(rgb >> 8);
        p[2] = static_cast<std::uint8_t>(rgb);
        p[3] = 0xFF;
      }
    }
  }
};

bool write_icon(const std::string& file, int whole, bool maskable) {
  canvas icon(whole);
  // The sky: a square with its corners cut round, or all of it for a mask.
  int radius = whole / 8;
  for (int y = 0; y < whole; ++y) {
    for (int x = 0; x < whole; ++x) {
      int dx = std::max({radius - x, x - (whole - 1 - radius), 0});
      int dy = std::max({radius - y, y - (whole - 1 - radius), 0});
      if (maskable || dx * dx + dy * dy <= radius * radius) icon.fill(x, y, 1, 1, 0x000000);
    }
  }
  // The square that the ship and the stars are drawn in, and where it lies.
  int size = maskable ? whole * 7 / 10 : whole, at = (whole - size) / 2;
  // The ship as large as whole pixels allow, its pixels 1.2 times as tall
  // as wide as on the PC's screen once they are large enough to show it.
  int wide = std::max(1, (size * 7 + ship_height * 5) / (ship_height * 10));
  int tall = wide >= 5 ? wide * 6 / 5 : wide;
  if (tall * ship_height > size * 7 / 8) tall = wide;
  int left = at + (size - wide * ship_width) / 2, top = at + (size - tall * ship_height) / 2;
  for (int y = 0; y < ship_height; ++y) {
    for (int x = 0; x < ship_width; ++x) {
      int colour = platform::pixel(x, y);
      if (colour != 0)
        icon.fill(left + x * wide, top + y * tall, wide, tall, platform::cga_rgb(colour));
    }
  }
  // Three stars, one of each colour, where the ship leaves room.
  if (size >= 32) {
    icon.fill(at + size * 2 / 16, at + size * 4 / 16, wide, wide, platform::cga_rgb(1));
    icon.fill(at + size * 13 / 16, at + size * 2 / 16, wide, wide, platform::cga_rgb(2));
    icon.fill(at + size * 13 / 16, at + size * 12 / 16, wide, wide, platform::cga_rgb(3));
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(whole);
  image.height = static_cast<png_uint_32>(whole);
  image.format = PNG_FORMAT_RGBA;
  bool ok = png_image_write_to_file(&image, file.c_str(), 0, icon.rgba.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: gridfall_icon FOLDER SIZE...\n");
    return 2;
  }
  platform::video_reset();
  // The reference point of the ship lies in its column 3 and row 4.
  enterprise(3, 4, 1, 2, 3);
  for (int i = 2; i < argc; ++i) {
    std::string name = argv[i];
    bool maskable = name.starts_with("maskable-");
    int size = std::atoi(name.c_str() + (maskable ? 9 : 0));
    std::string file = std::string(argv[1]) + "/gridfall-" + name + ".png";
    if (size < 16 || size > 1024 || !write_icon(file, size, maskable)) {
      std::fprintf(stderr, "gridfall_icon: cannot write %s\n", file.c_str());
      return 1;
    }
  }
  return 0;
}
