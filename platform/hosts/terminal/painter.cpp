#include "platform/hosts/terminal/painter.h"

#include "platform/hosts/terminal/painter_modes.h"
#include "platform/pc/palette.h"

namespace platform::term {

void cursor_to(std::string& out, int col, int row) {
  out += "\033[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
}

painter::painter(const capabilities& caps, const layout& where) : caps_(caps), at_(where) {
  switch (caps.mode) {
  case graphics::symbols:
    mode_ = symbol_painter(caps, where);
    break;
  case graphics::kitty:
    mode_ = kitty_painter(where);
    break;
  case graphics::sixel:
    mode_ = sixel_painter(where);
    break;
  }
}

painter::~painter() = default;

void painter::forget(std::string& out) {
  out += leaving_sequence(caps_.mode);
  // Black, then a clear screen: the bars around the picture are black too.
  out += caps_.truecolor ? "\033[0m\033[48;2;0;0;0m\033[2J" : "\033[0m\033[48;5;16m\033[2J";
  mode_->forget();
}

std::bitset<screen_height> painter::paint(const std::uint8_t* picture,
                                          const std::bitset<screen_height>& changed,
                                          std::string& out, std::size_t limit) {
  if (at_.too_small || at_.end_col <= at_.first_col || at_.end_row <= at_.first_row) return {};
  for (int y = 0; y < screen_height; ++y) {
    if (changed[static_cast<std::size_t>(y)]) decode_row(picture, y, codes_[y]);
  }
  return mode_->paint(codes_, changed, out, limit);
}

std::chrono::nanoseconds least_picture_interval(graphics mode) {
  return mode == graphics::sixel ? std::chrono::nanoseconds(1'000'000'000 / 30)
                                 : std::chrono::nanoseconds(0);
}

std::string_view leaving_sequence(graphics mode) {
  return mode == graphics::kitty ? "\033_Ga=d,d=A,q=2\033\\" : "";
}

} // namespace platform::term
