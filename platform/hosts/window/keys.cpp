#include "platform/hosts/window/keys.h"

#include <SDL.h>

#include "platform/hosts/shared/keymap.h"
#include "platform/pc/keys.h"

namespace platform {

namespace {

struct named_press {
  SDL_Keycode sym;
  pc_key key;
};
// clang-format off
constexpr named_press named_keys[] = {
  {SDLK_ESCAPE, pc_key::esc},   {SDLK_RETURN,   pc_key::enter}, {SDLK_KP_ENTER, pc_key::enter},
  {SDLK_TAB,    pc_key::tab},   {SDLK_BACKSPACE, pc_key::backspace},
  {SDLK_UP,     pc_key::up},    {SDLK_DOWN,     pc_key::down},
  {SDLK_LEFT,   pc_key::left},  {SDLK_RIGHT,    pc_key::right},
  {SDLK_HOME,   pc_key::home},  {SDLK_END,      pc_key::end},
  {SDLK_PAGEUP, pc_key::pgup},  {SDLK_PAGEDOWN, pc_key::pgdn},
  {SDLK_INSERT, pc_key::ins},   {SDLK_DELETE,   pc_key::del},
  {SDLK_F1, pc_key::f1}, {SDLK_F2, pc_key::f2}, {SDLK_F3, pc_key::f3}, {SDLK_F4, pc_key::f4},
  {SDLK_F5, pc_key::f5}, {SDLK_F6, pc_key::f6}, {SDLK_F7, pc_key::f7}, {SDLK_F8, pc_key::f8},
  {SDLK_F9, pc_key::f9}, {SDLK_F10, pc_key::f10},
};
// The keypad with Num Lock off (or with Shift while it is on).
constexpr named_press keypad_keys[] = {
  {SDLK_KP_7, pc_key::home}, {SDLK_KP_8, pc_key::up},   {SDLK_KP_9, pc_key::pgup},
  {SDLK_KP_4, pc_key::left},                            {SDLK_KP_6, pc_key::right},
  {SDLK_KP_1, pc_key::end},  {SDLK_KP_2, pc_key::down}, {SDLK_KP_3, pc_key::pgdn},
  {SDLK_KP_0, pc_key::ins},                             {SDLK_KP_PERIOD, pc_key::del},
};
// clang-format on

} // namespace

std::optional<std::uint16_t> key_press_code(int sym, unsigned mod) {
  key_mods mods{(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0};
  for (const auto& press : named_keys) {
    if (press.sym == sym) return bios_code(press.key, mods);
  }
  // Shift turns Num Lock round for the keypad, as on the PC; with the digits
  // on, the keypad types them as text.
  if (static_cast<bool>(mod & KMOD_NUM) == mods.shift) {
    for (const auto& press : keypad_keys) {
      if (press.sym == sym) return bios_code(press.key);
    }
  }
  // Alt with a letter gives no character, only the letter's scan code; Ctrl
  // gives the letter's control character, which the system types as no text.
  if (sym >= SDLK_a && sym <= SDLK_z) return letter_code(static_cast<char>(sym), mods);
  return std::nullopt;
}

std::optional<std::uint8_t> key_of_sym(int sym) {
  if (sym >= 0x20 && sym < 0x7F) return key_of_char(static_cast<char>(sym));
  struct sym_name {
    SDL_Keycode sym;
    std::string_view name;
  };
  // clang-format off
  static constexpr sym_name syms[] = {
    {SDLK_RETURN, "enter"}, {SDLK_ESCAPE, "esc"}, {SDLK_TAB, "tab"}, {SDLK_BACKSPACE, "backspace"},
    {SDLK_UP, "up"}, {SDLK_DOWN, "down"}, {SDLK_LEFT, "left"}, {SDLK_RIGHT, "right"},
    {SDLK_HOME, "home"}, {SDLK_END, "end"}, {SDLK_PAGEUP, "pgup"}, {SDLK_PAGEDOWN, "pgdn"},
    {SDLK_INSERT, "ins"}, {SDLK_DELETE, "del"},
    {SDLK_F1, "f1"}, {SDLK_F2, "f2"}, {SDLK_F3, "f3"}, {SDLK_F4, "f4"}, {SDLK_F5, "f5"},
    {SDLK_F6, "f6"}, {SDLK_F7, "f7"}, {SDLK_F8, "f8"}, {SDLK_F9, "f9"}, {SDLK_F10, "f10"},
    {SDLK_F11, "f11"}, {SDLK_F12, "f12"}, {SDLK_PAUSE, "pause"},
    {SDLK_LCTRL, "ctrl"}, {SDLK_RCTRL, "ctrl"}, {SDLK_LALT, "alt"}, {SDLK_RALT, "alt"},
    {SDLK_LSHIFT, "shift"}, {SDLK_RSHIFT, "shift"},
  };
  // clang-format on
  for (const auto& s : syms) {
    if (s.sym == sym) return key_of_name(s.name);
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
