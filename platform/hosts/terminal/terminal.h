// The terminal host: the game in the terminal it was started from, over SSH
// too, at the pace of the emulated PC (platform/pc/pace.h), the picture drawn
// with libchafa (platform/hosts/terminal/picture.h).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/hosts/shared/keymap.h"
#include "platform/hosts/terminal/capabilities.h"
#include "platform/pc/host.h"
#include "platform/run/options.h"

namespace platform {

// The terminal's options: its graphics and symbols, when --term-graphics and
// --term-symbols (or the settings file) name them, and the player's keys.
struct terminal_options {
  std::optional<term::graphics> graphics;
  std::optional<term::symbol_set> symbols;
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
