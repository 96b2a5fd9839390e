// The PC's keyboard as the game sees it: 16-bit BIOS key codes (character
// byte low, scan code high, US layout) in a buffer of 15 keys.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

inline constexpr int keyboard_capacity = 15;

// Puts a key at the end of the buffer; false (and the key is lost) when the
// buffer is full.
bool key_push(std::uint16_t code);
bool key_waiting();
// How many keys wait, and the i-th of them from the first, left in place.
int keys_waiting();
std::uint16_t key_at(int i);
// Takes the first key; 0 when there is none.
std::uint16_t key_pop();
void keyboard_reset();

// The code of a key by its name in a key script: esc, enter, space, tab,
// backspace, up, down, left, right, home, end, pgup, pgdn, ins, del, f1 to
// f10 (any case), one printable character, or 0x with 1 to 4 hex digits.
std::optional<std::uint16_t> key_code(std::string_view name);

// How a key script names a code: its name or character where it has one
// whose code it is, else 0x and four hex digits.
std::string key_name(std::uint16_t code);

// The code that a printable character gives on a US keyboard.
std::optional<std::uint16_t> char_code(char c);

// Thrown from a key wait, a pause or the frame loop's mark when the run must
// stop: the key script is used up, or the window was closed.
struct run_stopped {
  int status = 0;
};

} // namespace platform
