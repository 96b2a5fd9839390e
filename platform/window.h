// The window host: the game in a window of its own (SDL2), at the pace of the
// emulated PC (platform/pace.h), shown as a CGA monitor would have shown it.
// What is declared here is the host's inside, for its tests; the host itself
// is opened through platform/host.h.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

// The BIOS code of a key press that gives no character of its own (Esc,
// Enter, Tab, Backspace, the arrows and the six keys above them, F1 to F10,
// the keypad's cursor keys, Ctrl or Alt with a letter), or nothing: the keys that
// type a character reach the game through their text (text_codes). `sym` and
// `mod` are SDL's key code and modifier state of the press.
std::optional<std::uint16_t> key_press_code(int sym, unsigned mod);

// The codes of the characters of a text input (UTF-8) that a US keyboard
// types, in order; other characters give none.
std::vector<std::uint16_t> text_codes(const char* text);

// What the open window shows, read back from its renderer, the black bars
// included: 0xRRGGBB a pixel, row by row.
struct window_picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};
std::optional<window_picture> window_read_back();

// SDL's id of the open window; 0 when none is open.
std::uint32_t window_id();

} // namespace platform
