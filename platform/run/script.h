// Key scripts: the keys of a run, each with the frame before whose key test
// it enters the keyboard buffer, and the seed that stands for the clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct scripted_key {
  long frame;
  std::uint16_t code;
};

struct key_script {
  unsigned seed = 0;
  std::vector<scripted_key> keys;
  std::optional<long> end; // the run stops when this frame would begin
};

// What a script may hold: a line of at most this many bytes, a file of at
// most this many. A recording of an hour's play takes well under a megabyte.
inline constexpr std::size_t script_line_limit = 1024;
inline constexpr std::size_t script_size_limit = 16 << 20;
// The last frame that a script names: more than a year of play.
inline constexpr long frame_limit = 2'000'000'000;

// The words of a script that goes past the limits above.
std::string line_limit_fault();
std::string size_limit_fault();

// Reads a script; on an error, `error` names the file, the line and the fault.
// A UTF-8 byte-order mark at its start is passed over.
std::optional<key_script> parse_script(std::string_view text, const std::string& name,
                                       std::string& error);
// Reads a script file: a file that can be read to its end (a pipe will do,
// a folder will not) within the limits above. A last line without its line
// end, which is what a run killed as it wrote the line leaves, is passed
// over with a line on stderr (script_file.cpp, and script_file_windows.cpp
// on Windows).
std::optional<key_script> load_script(const std::string& file, std::string& error);

// The code of a key by its name in a script: esc, enter, space, tab,
// backspace, up, down, left, right, home, end, pgup, pgdn, ins, del, f1 to
// f10 (any case), one printable character, or 0x with 1 to 4 hex digits.
std::optional<std::uint16_t> key_code(std::string_view name);

// How a script names a code: its name or character where it has one whose
// code it is, else 0x and four hex digits.
std::string key_name(std::uint16_t code);

} // namespace platform
