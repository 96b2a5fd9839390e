// The command line. Each option is one row of a table, from which both the
// parser and --help are made; the run has its rows, and each host adds its
// own.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/pc/machine.h"

namespace platform {

struct shot {
  bool at_wait; // wait:N rather than frame:N
  long number;
  std::string file;
};

struct options {
  std::string host = "auto";
  std::optional<std::string> replay, trace, record;
  std::vector<shot> shots;
  double cpu = 1.0; // the emulated PC's speed; 0 for no emulation
  bool fast = false;
  // How the window shows the picture.
  int scale = 0; // 0: the default window size
  bool integer_scale = false;
  std::string scale_mode = "sharp"; // or "nearest"
  bool fullscreen = false;
  // The window as the last run left it (from the settings file): its size,
  // 0 for the default (--scale wins), and its place on the desktop.
  int width = 0, height = 0;
  std::optional<std::pair<int, int>> position;
  bool no_config = false;    // neither read nor save the settings file
  bool version = false;      // print the version and stop
  std::string term_graphics; // the terminal's graphics by --term-graphics; empty: its best
  std::string term_symbols;  // the terminal's symbols by --term-symbols; empty: what it draws
};

struct option_row {
  std::string name; // "--scale"
  std::string form; // what its value looks like ("N"); empty for a flag
  std::string help;
  // Takes the value; on a wrong one, says what is wrong with it ("is too
  // large (a whole number from 1 to 16)").
  std::function<std::optional<std::string>(options&, std::string_view value)> set;
};

// A row for an option without a value that sets `field` to `value`.
option_row flag_row(std::string name, std::string help, bool options::*field, bool value = true);

// A host the program knows, by the name --host gives it.
struct host_kind {
  std::string_view name;
  // Opens the host, or gives null with `why` set; null when it is not built.
  std::unique_ptr<host> (*open)(const options& opts, std::string& why);
  // The host's own options; null when it has none.
  std::vector<option_row> (*rows)();
};

// The run's own rows and those of every host that is built.
std::vector<option_row> option_table(std::span<const host_kind> hosts);

// Reads the command line over `start` (the defaults, or what the settings
// file says). Nothing, with `error` empty, for --help; nothing, with `error`
// saying what is wrong, for a mistake.
std::optional<options> parse_options(int argc, char** argv, std::span<const host_kind> hosts,
                                     std::string& error, options start = {});

// What --help prints.
std::string usage(std::span<const host_kind> hosts);

} // namespace platform
