#include "platform/hosts/shared/fit.h"

#include <algorithm>
#include <cmath>

namespace platform {

area fit_picture(int width, int height, bool integer_scale) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  double scale = std::min(static_cast<double>(width) / logical_width,
                          static_cast<double>(height) / logical_height);
  if (integer_scale && scale >= 1) scale = std::floor(scale);
  area a;
  a.w = std::clamp(static_cast<int>(std::lround(logical_width * scale)), 1, width);
  a.h = std::clamp(static_cast<int>(std::lround(logical_height * scale)), 1, height);
  a.x = (width - a.w) / 2;
  a.y = (height - a.h) / 2;
  return a;
}

factors integer_factors(int width, int height) {
  constexpr double monitor = 5.0 / 6.0;
  factors best;
  double best_off = -1;
  for (int x = 1; x * 320 <= width; ++x) {
    for (int y = 1; y * 200 <= height; ++y) {
      double off = std::abs(std::log(static_cast<double>(x) / y / monitor));
      bool closer = best_off < 0 || off < best_off - 1e-9;
      bool as_close_and_larger = !closer && off < best_off + 1e-9 && x * y > best.x * best.y;
      if (closer || as_close_and_larger) {
        best = {x, y};
        best_off = off;
      }
    }
  }
  return best;
}

area fit_integer(int width, int height) {
  if (width < 320 || height < 200) return fit_picture(width, height, false);
  factors f = integer_factors(width, height);
  area a;
  a.w = 320 * f.x;
  a.h = 200 * f.y;
  a.x = (width - a.w) / 2;
  a.y = (height - a.h) / 2;
  return a;
}

} // namespace platform
