// Where the picture goes in the terminal. It keeps the PC's 4 : 3 shape
// whatever the cells' shape. The terminal's cells are divided into dots: 2 x
// 3, 2 x 2 or 1 x 2 a cell with symbols, the cell's own pixels with the
// graphics protocols, which then show every pixel of the PC as a square of
// the same whole number of the screen's pixels.
#pragma once

#include "platform/hosts/shared/fit.h"
#include "platform/hosts/terminal/capabilities.h"

namespace platform::term {

struct terminal_size {
  int cols = 80, rows = 24;
  int width = 0, height = 0; // in pixels; 0 when the terminal does not say
};

struct layout {
  terminal_size size;
  int cell_width = 8, cell_height = 16; // a cell's pixels, or the shape assumed
  int dot_cols = 2, dot_rows = 3;       // dots a cell
  area picture;                         // in dots, from the terminal's top left corner
  // With the graphics protocols, the screen's pixels that a pixel of the PC
  // takes across and down, the whole factors nearest to the 5 : 6 shape of
  // the PC's pixels on its monitor (as the window's whole-step scaling); 0
  // when the terminal has too few pixels for one each (the picture is then
  // smaller than the PC's, dot by dot).
  int scale_x = 0, scale_y = 0;
  // The cells that the picture touches: [first_col, end_col) x [first_row, end_row).
  int first_col = 0, end_col = 0, first_row = 0, end_row = 0;
  // Too small for a useful picture; the size that would do.
  bool too_small = false;
  int need_cols = 0, need_rows = 0;
};

// The fewest dots that the picture may have on each axis: every dot stands
// for at most 5 x 4 pixels of the PC, so that a classic Linux console of 80 x
// 25 cells plays in half blocks.
inline constexpr int least_dot_width = 64, least_dot_height = 48;

layout plan_layout(const capabilities& caps, terminal_size size);

} // namespace platform::term
