// The colours of the CGA screen as every host shows them: palette 1 at high
// intensity, and the decoding of the adapter's two-bit pixels.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

struct rgb {
  std::uint8_t r, g, b;
};

// clang-format off
inline constexpr std::array<rgb, 4> cga_palette = {{
  {0x00, 0x00, 0x00}, // 0 black
  {0x55, 0xFF, 0xFF}, // 1 light cyan
  {0xFF, 0x55, 0xFF}, // 2 light magenta
  {0xFF, 0xFF, 0xFF}, // 3 white
}};
// clang-format on

// A colour code as 0xRRGGBB.
constexpr std::uint32_t cga_rgb(int colour) {
  const rgb& c = cga_palette[static_cast<std::size_t>(colour & 3)];
  return std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
}

// The colour codes of row `y` of a picture in the video memory's layout.
void decode_row(const std::uint8_t* picture, int y, std::uint8_t (&codes)[320]);

} // namespace platform
