// The symbols mode's cells: for every pattern that a cell's dots can make in
// the PC's four colours, the symbol and the two colours that libchafa draws
// it with, from the set of symbols that the terminal draws
// (capabilities.h): sextants, quadrants or half blocks.
#pragma once

#include <string>

#include "platform/hosts/terminal/capabilities.h"

namespace platform::term {

// A cell's dots: 2 x 3, 2 x 2 or 1 x 2.
int symbol_dot_cols(symbol_set set);
int symbol_dot_rows(symbol_set set);

// What a cell shows for a pattern of its dots (2 bits a dot, the top left
// dot lowest, row by row): the symbol as UTF-8 and its colours (0xRRGGBB, or
// one of the 256 colours).
struct symbol {
  std::string text;
  int fg, bg;
};
symbol symbol_for(const capabilities& caps, int pattern);

} // namespace platform::term
