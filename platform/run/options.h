// The command line. Each option is one row of a table, from which both the
// parser and --help are made; the run has its rows, and each host adds its
// own.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
};

struct option_row {
  std::string name; // "--scale"
  std::string form; // what its value looks like ("N"); empty for a flag
  std::string help;
  // Takes the value; on a wrong one, says what is wrong with it ("is too
  // large (a whole number from 1 to 16)").
  std::function<std::optional<std::string>(options&, std::string_view value)> set;
};

// The run's own rows and those of every host that is built.
std::vector<option_row> option_table();

// Reads the command line. Nothing, with `error` empty, for --help; nothing,
// with `error` saying what is wrong, for a mistake.
std::optional<options> parse_options(int argc, char** argv, std::string& error);

// What --help prints.
std::string usage();

} // namespace platform
