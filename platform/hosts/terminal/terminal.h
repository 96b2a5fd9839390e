// The terminal host: the game in the terminal it was started from, over SSH
// too, at the pace of the emulated PC (platform/pc/pace.h), the picture drawn
// with libchafa (platform/hosts/terminal/painter.h).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/hosts/shared/keymap.h"
#include "platform/hosts/terminal/capabilities.h"
#include "platform/pc/host.h"
#include "platform/run/options.h"

namespace platform {

// The terminal's options: its graphics, when --term-graphics names them, its
// symbols, and the player's keys. --term-symbols names a set, or `auto` for
// what the terminal is known to draw; the set is remembered for the kind of
// terminal it was chosen in (term::kind_of_terminal), and `auto` forgets it.
// Without --term-symbols, a terminal of a kind that has a set remembered is
// drawn with it.
struct terminal_options {
  std::optional<term::graphics> graphics;
  bool symbols_given = false;
  std::optional<term::symbol_set> symbols; // given: the set, or none for auto
  std::map<std::string, term::symbol_set> remembered;
  key_choices keys;
};

// Adds the terminal's rows to `rows`, bound to `chosen`.
void terminal_rows(terminal_options& chosen, std::vector<option_row>& rows);

// Null, with `why`, when standard input or output is not a terminal.
std::unique_ptr<host> open_terminal(const options& run, terminal_options& chosen, std::string& why);

// --host auto tries the terminal wherever the program runs.
inline bool terminal_suits(std::string&) {
  return true;
}

inline constexpr host_kind terminal_kind{
    "terminal", declare_host<terminal_options, terminal_rows, open_terminal>, terminal_suits};

} // namespace platform
