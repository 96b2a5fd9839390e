// From SDL's key events to the PC's BIOS codes on a US keyboard. A key that
// types a character is taken from the text that the system makes of it, so
// that Shift, Caps Lock and the user's own layout give the character the user
// sees on the key; the other keys are told by their key code.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

// The BIOS code of a key press that gives no character of its own (Esc,
// Enter, Tab, Backspace, the arrows and the six keys above them, F1 to F10,
// the keypad's cursor keys, Ctrl or Alt with a letter), or nothing: the keys
// that type a character reach the game through their text (text_codes).
// `sym` and `mod` are SDL's key code and modifier state of the press.
std::optional<std::uint16_t> key_press_code(int sym, unsigned mod);

// The key map's key (platform/hosts/shared/keymap.h) that SDL's key code
// names: the keys that type a character by it, the named keys, F11, F12,
// Pause and the modifiers; nothing for the others (the keypad's keys are
// told by the code they give).
std::optional<std::uint8_t> key_of_sym(int sym);

// The codes of the characters of a text input (UTF-8) that a US keyboard
// types, in order; other characters give none.
std::vector<std::uint16_t> text_codes(const char* text);

} // namespace platform
