#include "platform/hosts/web/keys.h"

namespace platform {

namespace {

struct named_press {
  std::string_view key;
  pc_key pc;
};
// clang-format off
constexpr named_press named_keys[] = {
  {"Escape", pc_key::esc},     {"Enter", pc_key::enter},        {" ", pc_key::space},
  {"Tab", pc_key::tab},        {"Backspace", pc_key::backspace},
  {"ArrowUp", pc_key::up},     {"ArrowDown", pc_key::down},
  {"ArrowLeft", pc_key::left}, {"ArrowRight", pc_key::right},
  {"Home", pc_key::home},      {"End", pc_key::end},
  {"PageUp", pc_key::pgup},    {"PageDown", pc_key::pgdn},
  {"Insert", pc_key::ins},     {"Delete", pc_key::del},
  {"F1", pc_key::f1}, {"F2", pc_key::f2}, {"F3", pc_key::f3}, {"F4", pc_key::f4},
  {"F5", pc_key::f5}, {"F6", pc_key::f6}, {"F7", pc_key::f7}, {"F8", pc_key::f8},
  {"F9", pc_key::f9}, {"F10", pc_key::f10},
};
// clang-format on

bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::optional<std::uint16_t> press_code(std::string_view key, std::string_view code,
                                        key_mods mods) {
  // The keypad needs nothing of its own: with Num Lock off the browser names
  // its keys ArrowUp, Home, ..., with it on the digits.
  for (const auto& press : named_keys) {
    if (press.key == key) return bios_code(press.pc, mods);
  }
  // Alt or Ctrl with a letter: the letter's scan code, or its control
  // character. Where Alt types a character of its own (Option on a Mac), the
  // physical key names the letter.
  if (mods.alt != mods.ctrl) {
    if (key.size() == 1 && is_letter(key[0])) return letter_code(key[0], mods);
    if (code.size() == 4 && code.starts_with("Key") && is_letter(code[3]))
      return letter_code(code[3], mods);
    return std::nullopt;
  }
  // A character, as the layout typed it: Shift and Caps Lock are in it
  // already. Both Ctrl and Alt are AltGr on some systems, which types one.
  if (key.size() == 1 && key[0] >= 0x20 && key[0] <= 0x7E) return char_code(key[0]);
  return std::nullopt;
}

} // namespace

std::optional<web_key> web_key_press(std::string_view key, std::string_view code, key_mods mods,
                                     bool meta) {
  if (meta) return std::nullopt;
  auto pressed = press_code(key, code, mods);
  if (!pressed) return std::nullopt;
  return web_key{*pressed, !mods.ctrl};
}

} // namespace platform
