// What a terminal sends for the keys, read back as the PC's BIOS codes. The
// terminal sends bytes: printable characters as themselves, Ctrl with a
// letter as a control character, and the keys without a character as escape
// sequences, which differ from one terminal to the next (xterm, VT220, rxvt,
// the Linux console, tmux and screen). A lone Esc is the start of every
// sequence as well, so it is told apart by time: an Esc that nothing follows
// for a moment is the key. The terminal's answers to the status requests that
// pace the pictures come the same way, and are told from the keys here.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::term {

// How long an Esc waits for the rest of a sequence. Terminals write a whole
// sequence at once, so this is only the slack of a slow link.
inline constexpr auto esc_timeout = std::chrono::milliseconds(100);

struct input {
  // Bytes taken from the front; 0 when they begin a sequence that is not
  // finished yet (more bytes may come).
  std::size_t used = 0;
  // The key's code; nothing for bytes that make no key (an unknown sequence,
  // a character beyond the US keyboard).
  std::optional<std::uint16_t> code;
  // Ctrl-C: the player wants out.
  bool interrupt = false;
  // Ctrl-Z: the player wants the program stopped, as a job of the shell.
  bool stop = false;
  // The terminal's answer to a status request ("ESC [ 5 n"): it has read
  // everything that was sent before the request.
  bool answer = false;
};

// The status request whose answer `decode_input` tells.
inline constexpr std::string_view status_request = "\033[5n";

// Reads the first key of `bytes` (not empty). With `settled`, no more bytes
// are coming soon: an unfinished sequence is then a lone Esc.
input decode_input(std::string_view bytes, bool settled);

} // namespace platform::term
