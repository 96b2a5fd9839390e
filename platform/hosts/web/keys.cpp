#include "platform/hosts/web/keys.h"

namespace platform {

namespace {

struct named_press {
  std::string_view key;
  pc_key pc;
};
// The keys without a character that the page takes for the game. Tab, F2 to
// F10 and Alt or Ctrl with any key stay the browser's: they move the focus,
// find, reload, reach the address and the menus, go back.
// clang-format off
constexpr named_press named_keys[] = {
  {"Escape", pc_key::esc},     {"Enter", pc_key::enter},        {" ", pc_key::space},
  {"Backspace", pc_key::backspace},
  {"ArrowUp", pc_key::up},     {"ArrowDown", pc_key::down},
  {"ArrowLeft", pc_key::left}, {"ArrowRight", pc_key::right},
  {"Home", pc_key::home},      {"End", pc_key::end},
  {"PageUp", pc_key::pgup},    {"PageDown", pc_key::pgdn},
  {"Insert", pc_key::ins},     {"Delete", pc_key::del},
  {"F1", pc_key::f1},
};
// clang-format on

// The map's names of the physical keys that are not a letter or a digit.
struct code_name {
  std::string_view code, name;
};
// clang-format off
constexpr code_name code_names[] = {
  {"Comma", "comma"}, {"Period", "period"}, {"Slash", "slash"}, {"Semicolon", "semicolon"},
  {"Quote", "quote"}, {"Minus", "minus"}, {"Equal", "equals"}, {"Backquote", "backquote"},
  {"BracketLeft", "left-bracket"}, {"BracketRight", "right-bracket"},
  {"Backslash", "backslash"}, {"Space", "space"}, {"Enter", "enter"}, {"NumpadEnter", "enter"},
  {"Escape", "esc"}, {"Tab", "tab"}, {"Backspace", "backspace"},
  {"ArrowUp", "up"}, {"ArrowDown", "down"}, {"ArrowLeft", "left"}, {"ArrowRight", "right"},
  {"Home", "home"}, {"End", "end"}, {"PageUp", "pgup"}, {"PageDown", "pgdn"},
  {"Insert", "ins"}, {"Delete", "del"}, {"Pause", "pause"},
  {"ControlLeft", "ctrl"}, {"ControlRight", "ctrl"}, {"AltLeft", "alt"}, {"AltRight", "alt"},
  {"ShiftLeft", "shift"}, {"ShiftRight", "shift"},
};
// clang-format on
constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyz", digits = "0123456789";
constexpr std::string_view f_keys[] = {"f1", "f2", "f3", "f4",  "f5",  "f6",
                                       "f7", "f8", "f9", "f10", "f11", "f12"};

// The code of a character that a key typed: one of ASCII's printable ones.
std::optional<std::uint16_t> typed_code(std::string_view key) {
  if (key.size() != 1 || key[0] < 0x20 || key[0] > 0x7E) return std::nullopt;
  return char_code(key[0]);
}

} // namespace

std::optional<web_key> web_key_press(std::string_view key, std::string_view, key_mods mods,
                                     bool meta) {
  if (meta) return std::nullopt;
  // AltGr, which some systems give as Ctrl and Alt, types a character of the
  // layout's; the browser does nothing with it, but it is not the game's
  // either, so the browser has it too.
  if (mods.ctrl && mods.alt) {
    auto typed = typed_code(key);
    if (!typed) return std::nullopt;
    return web_key{*typed, false};
  }
  if (mods.ctrl || mods.alt) return std::nullopt;
  // The keypad needs nothing of its own: with Num Lock off the browser names
  // its keys ArrowUp, Home, ..., with it on the digits.
  for (const auto& press : named_keys) {
    if (press.key == key) return web_key{bios_code(press.pc, mods), true};
  }
  // A character, as the layout typed it: Shift and Caps Lock are in it
  // already.
  auto typed = typed_code(key);
  if (!typed) return std::nullopt;
  return web_key{*typed, true};
}

std::optional<std::string_view> web_key_name(std::string_view code) {
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z')
    return letters.substr(static_cast<std::size_t>(code[3] - 'A'), 1);
  if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9')
    return digits.substr(static_cast<std::size_t>(code[5] - '0'), 1);
  if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F') {
    for (std::size_t i = 0; i < std::size(f_keys); ++i) {
      if (code.substr(1) == f_keys[i].substr(1)) return f_keys[i];
    }
  }
  for (const auto& named : code_names) {
    if (named.code == code) return named.name;
  }
  return std::nullopt;
}

} // namespace platform
