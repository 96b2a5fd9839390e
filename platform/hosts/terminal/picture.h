// The picture in a terminal, drawn with libchafa: true pixels through the
// kitty or sixel graphics protocols, or Unicode block and sextant symbols in
// colour. The picture keeps the PC's 4 : 3 shape whatever the cells' shape,
// and only what changed since the last picture is sent.
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hosts/shared/fit.h"
#include "platform/pc/video.h"

namespace platform::term {

enum class graphics { symbols, kitty, sixel };

// "kitty", "sixel" or "symbols".
std::optional<graphics> graphics_named(std::string_view name);

struct capabilities {
  graphics mode = graphics::symbols;
  bool truecolor = false; // 24-bit colour; else the 240 fixed colours of the 256
  bool sextants = true;   // 2 x 3 symbols a cell; else half blocks (1 x 2)
};

// What the terminal that the environment describes can show ("NAME=value"
// entries). `forced` is the mode the player asked for; `pixels_known` says
// whether the terminal tells the size of its cells in pixels, which the
// graphics protocols need.
capabilities terminal_capabilities(const std::vector<std::string>& environment,
                                   std::optional<graphics> forced, bool pixels_known);

struct terminal_size {
  int cols = 80, rows = 24;
  int width = 0, height = 0; // in pixels; 0 when the terminal does not say
};

// Where the picture goes. The terminal's cells are divided into dots: 2 x 3
// sextant dots or 1 x 2 half-block dots a cell, the cell's own pixels for
// sixel, and for kitty (which scales its images) about two dots a pixel of
// the PC.
struct layout {
  terminal_size size;
  int cell_width = 8, cell_height = 16; // a cell's pixels, or the shape assumed
  int dot_cols = 2, dot_rows = 3;       // dots a cell
  area picture;                         // in dots, from the terminal's top left corner
  // The cells that the picture touches: [first_col, end_col) x [first_row, end_row).
  int first_col = 0, end_col = 0, first_row = 0, end_row = 0;
  // Too small for a useful picture; the size that would do.
  bool too_small = false;
  int need_cols = 0, need_rows = 0;
};

// The fewest dots that the picture may have on each axis: every dot stands
// for at most about 3 x 3 pixels of the PC.
inline constexpr int least_dot_width = 100, least_dot_height = 60;

layout plan_layout(const capabilities& caps, terminal_size size);

// The PC's colour codes of the picture's dots in one row of dots, `dots`
// long from the picture's left edge. A dot that covers several pixels takes
// the rarest colour among them, so that a single lit pixel (a star, the beam)
// or a single dark one (in text on a filled area) is never lost.
void sample_dots(const std::uint8_t (&codes)[screen_height][screen_width], const area& picture,
                 int dot_row, std::uint8_t* dots);

// In the symbol modes, what a cell shows for a pattern of its dots (2 bits a
// dot, the top left dot lowest, row by row): the symbol as UTF-8 and its
// colours (0xRRGGBB, or one of the 256 colours), as chafa chooses them.
struct symbol {
  std::string text;
  int fg, bg;
};
symbol symbol_for(const capabilities& caps, int pattern);

// Turns pictures into what the terminal is sent. It remembers what it sent,
// so that each picture after the first costs only what changed.
class painter {
public:
  painter(const capabilities& caps, const layout& where);
  ~painter();
  painter(const painter&) = delete;
  painter& operator=(const painter&) = delete;

  // Appends to `out` what makes the terminal show `picture` (in the video
  // memory's layout), given that only the rows marked in `changed` differ
  // from the last one painted. The first paint after `forget` draws all.
  void paint(const std::uint8_t* picture, const std::bitset<screen_height>& changed,
             std::string& out);

  // The screen was cleared (or may have been): everything is drawn anew,
  // the black bars too.
  void forget(std::string& out);

  struct impl;

private:
  std::unique_ptr<impl> impl_;
};

// What the screen says when the terminal is too small.
std::string too_small_screen(const layout& where);

// Sent before the terminal is given back: takes away whatever the mode left
// on the screen that text does not cover (kitty's images).
std::string_view leaving_sequence(graphics mode);

} // namespace platform::term
