// What a terminal can show, as its environment tells: the kitty or sixel
// graphics protocols, 24-bit colour, and which block symbols its fonts draw.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::term {

enum class graphics { symbols, kitty, sixel };

// The symbols that a cell is drawn with in the symbols mode: 2 x 3 sextants
// (Unicode 13, drawn only by some terminals and few fonts), 2 x 2 quadrant
// blocks (in nearly every monospace font), or 1 x 2 half blocks (the Linux
// console's fonts have no more).
enum class symbol_set { sextants, quadrants, halves };

// "kitty", "sixel" or "symbols"; "sextants", "quadrants" or "halves".
std::optional<graphics> graphics_named(std::string_view name);
std::optional<symbol_set> symbols_named(std::string_view name);

struct capabilities {
  graphics mode = graphics::symbols;
  bool truecolor = false; // 24-bit colour; else the 240 fixed colours of the 256
  symbol_set symbols = symbol_set::quadrants;
};

// What the terminal that the environment describes can show ("NAME=value"
// entries). `mode` and `symbols` are what the player asked for, if anything;
// `pixels_known` says whether the terminal tells the size of its cells in
// pixels, which the graphics protocols need.
// The kind of terminal that the environment describes, by a name of a few
// letters, digits and signs ("kitty", "vte", "linux", "tmux", or what TERM
// or TERM_PROGRAM says): what a set of symbols chosen in it is remembered
// for.
std::string kind_of_terminal(const std::vector<std::string>& environment);

capabilities terminal_capabilities(const std::vector<std::string>& environment,
                                   std::optional<graphics> mode, std::optional<symbol_set> symbols,
                                   bool pixels_known);

} // namespace platform::term
