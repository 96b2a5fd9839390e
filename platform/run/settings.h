// What the program keeps between runs, in a settings file of plain
// `name = value` lines: one line for each row of the option table
// (platform/run/options.h) that names a setting, read and written by that
// row. The file is not trusted: a wrong line is reported and passed over, and
// the game starts all the same.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/run/options.h"

namespace platform {

// The user's configuration folder: $XDG_CONFIG_HOME, or ~/.config when that
// names none; nothing when there is no home folder either.
std::optional<std::filesystem::path> config_folder();

// An environment variable that holds an absolute path (the XDG rule: any
// other value is passed over).
std::optional<std::filesystem::path> absolute_from(const char* variable);

// The text without the blanks around it, as a line of a configuration file
// is read.
std::string_view trim_blanks(std::string_view text);

// A small file of the user's configuration (the settings, user-dirs.dirs),
// read without blocking on what is not a file (a named pipe, a device) and
// only as far as `limit` bytes.
struct config_file {
  bool there = false; // false: there is no such file, which is no fault
  std::string text;   // the file's first `limit` bytes at most
  bool cut = false;   // the file is longer than that
  // When it is there but cannot be read, or is not a file: why, in words
  // that follow its name ("is a named pipe, not a file: passed over").
  std::string fault;
};
config_file read_config_file(const std::filesystem::path& file, std::size_t limit);

// gridfall/gridfall.conf in the configuration folder; empty when there is
// none.
std::filesystem::path settings_file();

// What is read of a settings file: its first 64 KiB (a file of every setting
// takes a few hundred bytes), and the first 20 of its wrong lines one by one.
inline constexpr std::size_t settings_size_limit = 64 << 10;
inline constexpr std::size_t settings_faults_told = 20;

// Reads the settings in `file` into the rows of `table`. A file that is not
// there is no fault; each wrong line is passed over, leaves its setting as it
// was and adds one message to `faults`, "FILE:LINE: what is wrong", the
// words from the file quoted; past settings_faults_told of them, one message
// says how many more there are. A file that is not a file, cannot be read, or
// is longer than settings_size_limit (the rest is passed over) adds one.
void read_settings(const std::filesystem::path& file, std::span<const option_row> table,
                   std::vector<std::string>& faults);

// The text of a settings file that remembers the rows of `table` as they
// stand.
std::string settings_text(std::span<const option_row> table);

// Writes the settings of `table` to `file` as a whole (platform/run/
// whole_file.h: the old file or the new one, never a part, through a link to
// its target; every name of a hard-linked file shows the new text), making
// the folder when it is missing. False, with `why`, when it cannot be
// written (a named pipe is not written, nor waited on; a folder that takes
// no new file is named as the fault); the old file then stays.
bool write_settings(const std::filesystem::path& file, std::span<const option_row> table,
                    std::string& why);

} // namespace platform
