// Words and names from outside (the command line, a key script) as they are
// shown in a message: every byte that a terminal could take for a control,
// and every byte beyond ASCII, written as \xHH, so that a message is always
// one line of plain text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The text with its unprintable bytes escaped.
std::string printable(std::string_view text);

// A word in quotes, escaped, and cut after `most` bytes with "..." after it.
std::string quoted(std::string_view word, std::size_t most = 40);

} // namespace platform
