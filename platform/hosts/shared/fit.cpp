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

} // namespace platform
