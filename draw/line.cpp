#include "draw/line.h"

#include "draw/plotter.h"
#include "draw/shared.h"

namespace {
// Every value of the walk is a 16-bit int.
std::int16_t i16(int v) {
  return static_cast<std::int16_t>(v);
}
} // namespace

// Walks from the start point to the end point with one error accumulator per
// axis. The first pass writes the start point without moving, so the start is
// written twice and the end point on the last of distance + 2 passes; each
// minor-axis step falls at the far end of its run. The beam ends on its first
// pixel within 22 of the cube's centre, that pixel included.
void lin(std::int16_t startx, std::int16_t starty, std::int16_t endx, std::int16_t endy,
         std::int16_t color) {
  std::int16_t xerr = 0, yerr = 0;
  std::int16_t delta_x = i16(endx - startx);
  std::int16_t delta_y = i16(endy - starty);
  std::int16_t incx = delta_x > 0 ? 1 : delta_x == 0 ? 0 : -1;
  std::int16_t incy = delta_y > 0 ? 1 : delta_y == 0 ? 0 : -1;
  if (delta_x < 0) delta_x = i16(-delta_x);
  if (delta_y < 0) delta_y = i16(-delta_y);
  std::int16_t distance = delta_x > delta_y ? delta_x : delta_y;

  for (std::int16_t t = 0; t <= i16(distance + 1); ++t) {
    mp(startx, starty, color);
    if (startx >= i16(zemmx - 22) && startx <= i16(zemmx + 22) && starty >= i16(zemmy - 22) &&
        starty <= i16(zemmy + 22))
      return;
    xerr = i16(xerr + delta_x);
    yerr = i16(yerr + delta_y);
    if (xerr > distance) {
      xerr = i16(xerr - distance);
      startx = i16(startx + incx);
    }
    if (yerr > distance) {
      yerr = i16(yerr - distance);
      starty = i16(starty + incy);
    }
  }
}
