#include "platform/hosts/terminal/dots.h"

#include <algorithm>

namespace platform::term {

pc_rows rows_under(const area& picture, int dot_row) {
  int first = dot_row * screen_height / picture.h;
  return {first, std::max(first + 1, (dot_row + 1) * screen_height / picture.h)};
}

void sample_dots(const std::uint8_t (&codes)[screen_height][screen_width], const area& picture,
                 int dot_row, std::uint8_t* dots) {
  auto [r0, r1] = rows_under(picture, dot_row);
  for (int d = 0; d < picture.w; ++d) {
    int c0 = d * screen_width / picture.w;
    int c1 = std::max(c0 + 1, (d + 1) * screen_width / picture.w);
    if (r1 - r0 == 1 && c1 - c0 == 1) {
      dots[d] = codes[r0][c0];
      continue;
    }
    int count[4] = {};
    for (int r = r0; r < r1; ++r) {
      for (int c = c0; c < c1; ++c) ++count[codes[r][c]];
    }
    // The rarest lit colour present; on a tie the higher code.
    int best = 0;
    for (int colour = 1; colour < 4; ++colour) {
      if (count[colour] == 0) continue;
      if (best == 0 || count[colour] <= count[best]) best = colour;
    }
    dots[d] = static_cast<std::uint8_t>(best);
  }
}

} // namespace platform::term
