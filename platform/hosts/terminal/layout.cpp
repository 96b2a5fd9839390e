#include "platform/hosts/terminal/layout.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/hosts/terminal/symbols.h"
#include "platform/pc/video.h"

namespace platform::term {

namespace {

int ceil_div(int a, int b) {
  return (a + b - 1) / b;
}

bool pixel_mode(const capabilities& caps) {
  return caps.mode != graphics::symbols;
}

// The picture's place in dots on a terminal of `cols` x `rows` cells. The
// graphics protocols show the PC's pixels at whole factors when the
// terminal has pixels enough; else, as the symbols do, every dot stands for
// the PC's pixels around it.
area fit_dots(const layout& l, int cols, int rows, bool pixels, factors& scale) {
  int width = cols * l.cell_width, height = rows * l.cell_height;
  scale = {0, 0};
  if (pixels && width >= screen_width && height >= screen_height) {
    scale = integer_factors(width, height);
    return fit_integer(width, height);
  }
  area real = fit_picture(width, height, false);
  auto dots = [](int pixels, int per_cell, int cell) {
    return static_cast<int>(std::lround(static_cast<double>(pixels) * per_cell / cell));
  };
  area a;
  a.x = dots(real.x, l.dot_cols, l.cell_width);
  a.y = dots(real.y, l.dot_rows, l.cell_height);
  a.w = std::max(1, std::min(dots(real.w, l.dot_cols, l.cell_width), cols * l.dot_cols - a.x));
  a.h = std::max(1, std::min(dots(real.h, l.dot_rows, l.cell_height), rows * l.dot_rows - a.y));
  return a;
}

// The most pixels across or down of a picture in a graphics protocol: more
// than any screen has.
constexpr int largest_image = 4096;

// The most cells across and down that the picture is laid out in: with
// symbols, beyond them a dot would be smaller than a pixel of the PC, and
// with images the picture larger than any screen. A larger terminal has the
// picture centred in it.
std::pair<int, int> usable_cells(const layout& l, bool pixels) {
  if (pixels) return {largest_image / l.cell_width, largest_image / l.cell_height};
  return {ceil_div(screen_width, l.dot_cols), ceil_div(screen_height, l.dot_rows)};
}

bool useful(const area& a) {
  return a.w >= least_dot_width && a.h >= least_dot_height;
}

} // namespace

layout plan_layout(const capabilities& caps, terminal_size size) {
  layout l;
  size.cols = std::max(size.cols, 1);
  size.rows = std::max(size.rows, 1);
  l.size = size;
  bool pixels = pixel_mode(caps);
  if (size.width > 0 && size.height > 0) {
    l.cell_width = std::max(1, size.width / size.cols);
    l.cell_height = std::max(1, size.height / size.rows);
  } else if (pixels) {
    l.cell_width = 10;
    l.cell_height = 20;
  }
  if (pixels) {
    l.dot_cols = l.cell_width;
    l.dot_rows = l.cell_height;
  } else {
    l.dot_cols = symbol_dot_cols(caps.symbols);
    l.dot_rows = symbol_dot_rows(caps.symbols);
  }
  // A sixel image that reaches the last row scrolls the screen.
  int rows = caps.mode == graphics::sixel ? std::max(1, size.rows - 1) : size.rows;
  auto [most_cols, most_rows] = usable_cells(l, pixels);
  int cols = std::min(size.cols, most_cols);
  int left = (size.cols - cols) / 2, top = (rows - std::min(rows, most_rows)) / 2;
  rows = std::min(rows, most_rows);
  factors scale;
  l.picture = fit_dots(l, cols, rows, pixels, scale);
  l.picture.x += left * l.dot_cols;
  l.picture.y += top * l.dot_rows;
  l.scale_x = scale.x;
  l.scale_y = scale.y;
  if (caps.mode == graphics::kitty && l.scale_x > 0) {
    // Kitty scales an image from the top left corner of its first cell: the
    // picture starts a whole number of the PC's pixels into that cell (a
    // pixel or two off the centre).
    auto snap = [](int at, int cell, int scale) {
      return at / cell * cell + at % cell / scale * scale;
    };
    l.picture.x = snap(l.picture.x, l.cell_width, l.scale_x);
    l.picture.y = snap(l.picture.y, l.cell_height, l.scale_y);
  }
  l.first_col = l.picture.x / l.dot_cols;
  l.end_col = ceil_div(l.picture.x + l.picture.w, l.dot_cols);
  l.first_row = l.picture.y / l.dot_rows;
  l.end_row = ceil_div(l.picture.y + l.picture.h, l.dot_rows);
  // Whether the picture is useful, and the least terminal that would do, are
  // judged with symbols on cells of the usual shape (twice as high as wide)
  // whatever pixels the terminal says its cells have, so that what it is
  // told hangs on no pixel's rounding.
  layout judged = l;
  if (!pixels) {
    judged.cell_width = 8;
    judged.cell_height = 16;
  }
  l.too_small = !useful(pixels ? l.picture : fit_dots(judged, cols, rows, pixels, scale));
  // The least terminal that would do, for the message.
  l.need_cols = l.size.cols;
  l.need_rows = l.size.rows;
  if (!l.too_small) return l;
  l.need_cols = 1;
  while (l.need_cols < 2000 && !useful(fit_dots(judged, l.need_cols, 2000, pixels, scale)))
    ++l.need_cols;
  l.need_rows = 1;
  while (l.need_rows < 2000 && !useful(fit_dots(judged, 2000, l.need_rows, pixels, scale)))
    ++l.need_rows;
  if (caps.mode == graphics::sixel) ++l.need_rows;
  return l;
}

} // namespace platform::term
