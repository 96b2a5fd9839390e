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
#include <string>
#include <string_view>
#include <vector>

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
  // "ESC [ 200 ~": a paste begins, which is no key (bracketed paste).
  bool paste = false;
  // A sequence longer than any key's, not finished: it is no key, and the
  // rest of it is no key either.
  bool overlong = false;
};

// The status request whose answer `decode_input` tells.
inline constexpr std::string_view status_request = "\033[5n";

// Reads the first key of `bytes` (not empty). With `settled`, no more bytes
// are coming soon: an unfinished sequence is then a lone Esc.
input decode_input(std::string_view bytes, bool settled);

// The terminal's input as the host takes it, a byte at a time: the bytes
// that make no whole key yet (a few at most), and what is being dropped as
// it comes: the rest of a sequence too long for a key, or a paste, which
// the terminal brackets (tty.h turns that mode on) and which is never the
// game's keys, however long.
struct input_reader {
  std::string pending;
  bool in_overlong = false, in_paste = false;
};

// Takes one byte; appends the keys and answers that it completes to `out`.
void read_byte(input_reader& r, char byte, std::vector<input>& out);

// Nothing more came for a while: an unfinished sequence is a lone Esc, and
// a sequence or paste being dropped has ended.
void settle_input(input_reader& r, std::vector<input>& out);

// Whether bytes are held or being dropped.
inline bool reading(const input_reader& r) {
  return !r.pending.empty() || r.in_overlong || r.in_paste;
}

} // namespace platform::term
