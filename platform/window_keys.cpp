// From SDL's key events to the PC's BIOS codes on a US keyboard. A key that
// types a character is taken from the text that the system makes of it, so
// that Shift, Caps Lock and the user's own layout give the character the user
// sees on the key; the other keys are told by their key code.
#include <SDL.h>

#include "platform/keyboard.h"
#include "platform/window.h"

namespace platform {

namespace {

struct named_press {
  SDL_Keycode sym;
  std::uint16_t code;
};
// clang-format off
constexpr named_press cursor_keys[] = {
  {SDLK_UP,     0x4800}, {SDLK_DOWN,     0x5000}, {SDLK_LEFT,   0x4B00}, {SDLK_RIGHT,  0x4D00},
  {SDLK_HOME,   0x4700}, {SDLK_END,      0x4F00}, {SDLK_PAGEUP, 0x4900}, {SDLK_PAGEDOWN, 0x5100},
  {SDLK_INSERT, 0x5200}, {SDLK_DELETE,   0x5300},
};
// The keypad with Num Lock off (or with Shift while it is on).
constexpr named_press keypad_keys[] = {
  {SDLK_KP_7, 0x4700}, {SDLK_KP_8, 0x4800}, {SDLK_KP_9, 0x4900},
  {SDLK_KP_4, 0x4B00},                      {SDLK_KP_6, 0x4D00},
  {SDLK_KP_1, 0x4F00}, {SDLK_KP_2, 0x5000}, {SDLK_KP_3, 0x5100},
  {SDLK_KP_0, 0x5200},                      {SDLK_KP_PERIOD, 0x5300},
};
// clang-format on

std::uint16_t with_scan(int scan, int character) {
  return static_cast<std::uint16_t>(scan << 8 | character);
}

} // namespace

std::optional<std::uint16_t> key_press_code(int sym, unsigned mod) {
  bool shift = mod & KMOD_SHIFT, ctrl = mod & KMOD_CTRL, alt = mod & KMOD_ALT;
  switch (sym) {
  case SDLK_ESCAPE:
    return 0x011B;
  case SDLK_RETURN:
  case SDLK_KP_ENTER:
    return ctrl ? 0x1C0A : 0x1C0D;
  case SDLK_TAB:
    return shift ? 0x0F00 : 0x0F09;
  case SDLK_BACKSPACE:
    return ctrl ? 0x0E7F : 0x0E08;
  }
  if (sym >= SDLK_F1 && sym <= SDLK_F10) {
    int n = sym - SDLK_F1;
    int scan = alt ? 0x68 : ctrl ? 0x5E : shift ? 0x54 : 0x3B;
    return with_scan(scan + n, 0);
  }
  for (const auto& key : cursor_keys) {
    if (key.sym == sym) return key.code;
  }
  // Shift turns Num Lock round for the keypad, as on the PC; with the digits
  // on, the keypad types them as text.
  if (static_cast<bool>(mod & KMOD_NUM) == shift) {
    for (const auto& key : keypad_keys) {
      if (key.sym == sym) return key.code;
    }
  }
  // Alt with a letter gives no character, only the letter's scan code.
  if (alt && !ctrl && sym >= SDLK_a && sym <= SDLK_z) {
    if (auto code = char_code(static_cast<char>(sym))) return with_scan(*code >> 8, 0);
  }
  // Ctrl gives the control character of a letter, which the system types as
  // no text.
  if (ctrl && !alt && sym >= SDLK_a && sym <= SDLK_z) {
    if (auto code = char_code(static_cast<char>(sym)))
      return with_scan(*code >> 8, sym - SDLK_a + 1);
  }
  return std::nullopt;
}

std::vector<std::uint16_t> text_codes(const char* text) {
  std::vector<std::uint16_t> codes;
  for (; *text != '\0'; ++text) {
    auto c = static_cast<unsigned char>(*text);
    // Every byte of a character beyond ASCII is 0x80 or more.
    if (c < 0x20 || c > 0x7E) continue;
    if (auto code = char_code(static_cast<char>(c))) codes.push_back(*code);
  }
  return codes;
}

} // namespace platform
