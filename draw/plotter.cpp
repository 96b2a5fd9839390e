#include "draw/plotter.h"

#include "platform/pc/video.h"

namespace {
// The two bytes of the mask, built as one 16-bit value and applied through
// its low byte.
struct mask {
  std::int16_t i;
  std::uint8_t low() const { return static_cast<std::uint8_t>(i & 0xFF); }
};
} // namespace

void mp(std::int16_t x, std::int16_t y, std::int16_t color_code) {
  auto ptr = platform::cga_memory();
  if (y < 0 || y > 199 || x < 0 || x > 319) return;
  int bit_position = x % 4;
  int colour = color_code << 2 * (3 - bit_position);
  mask bit_mask{static_cast<std::int16_t>(0xFF3F)};
  bit_mask.i = static_cast<std::int16_t>(bit_mask.i >> 2 * bit_position);
  int index = y * 40 + (x >> 2);
  if (y % 2 != 0) index += 8152;
  std::uint8_t t = ptr[index] & bit_mask.low();
  ptr[index] = static_cast<std::uint8_t>(t | (colour & 0xFF));
}
