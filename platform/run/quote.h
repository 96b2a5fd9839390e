// Words and names from outside (the command line, a key script, the settings
// file, the environment) as they are shown in a message: every byte that a
// terminal could take for a control, and every byte beyond ASCII, written as
// \xHH, so that a message is always one line of plain text, and a long one
// cut, so that it stays a line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The text with its unprintable bytes escaped.
std::string printable(std::string_view text);

// A word in quotes, escaped, and cut after `most` bytes with "..." after it.
std::string quoted(std::string_view word, std::size_t most = 40);

// A file's name where a message names it: escaped, and when it is longer
// than file_name_most, its start and its end (where its own name is) with
// "..." between. shown_file() is for the place at the head of a message
// ("FILE:LINE: what"), quoted_file() in quotes, for a sentence.
inline constexpr std::size_t file_name_most = 120;
std::string shown_file(std::string_view file);
std::string quoted_file(std::string_view file);

} // namespace platform
