// The page's key presses as BIOS codes: what a browser names a key
// (KeyboardEvent.key and .code) with its modifiers, and whether the page keeps
// the key from the browser.
#include <gtest/gtest.h>

#include <optional>

#include "platform/hosts/shared/keymap.h"
#include "platform/hosts/web/keys.h"

namespace {

using platform::key_mods;
using platform::web_key_press;

struct press {
  const char* key;
  const char* code;
  key_mods mods;
  bool meta;
  std::optional<std::uint16_t> expected;
  bool taken;
};

constexpr key_mods none{}, shift{true, false, false}, ctrl{false, true, false},
    alt{false, false, true}, altgr{false, true, true};

// clang-format off
const press presses[] = {
  // key          code          mods   meta   code     taken
  {"a",          "KeyA",       none,  false, 0x1E61, true},
  {"A",          "KeyA",       shift, false, 0x1E41, true},   // Shift
  {"A",          "KeyA",       none,  false, 0x1E41, true},   // Caps Lock
  {"S",          "KeyS",       shift, false, 0x1F53, true},
  {"2",          "Digit2",     none,  false, 0x0332, true},
  {"@",          "Digit2",     shift, false, 0x0340, true},
  {" ",          "Space",      none,  false, 0x3920, true},
  {"Escape",     "Escape",     none,  false, 0x011B, true},
  {"Enter",      "NumpadEnter", none, false, 0x1C0D, true},
  {"ArrowUp",    "ArrowUp",    none,  false, 0x4800, true},
  {"ArrowUp",    "Numpad8",    none,  false, 0x4800, true},   // the keypad, Num Lock off
  {"8",          "Numpad8",    none,  false, 0x0938, true},   // ... and on
  {"F1",         "F1",         none,  false, 0x3B00, true},
  {"F1",         "F1",         shift, false, 0x5400, true},
  {"@",          "KeyQ",       altgr, false, 0x0340, false},  // AltGr types the character
  // The browser's: the focus, find, reload, the address, caret browsing, the
  // menu, Back, the menus by letter, the shortcuts.
  {"Tab",        "Tab",        none,  false, std::nullopt, false},
  {"Tab",        "Tab",        shift, false, std::nullopt, false},
  {"F3",         "F3",         none,  false, std::nullopt, false},
  {"F5",         "F5",         none,  false, std::nullopt, false},
  {"F6",         "F6",         none,  false, std::nullopt, false},
  {"F7",         "F7",         none,  false, std::nullopt, false},
  {"F10",        "F10",        none,  false, std::nullopt, false},
  {"ArrowLeft",  "ArrowLeft",  alt,   false, std::nullopt, false},
  {"d",          "KeyD",       alt,   false, std::nullopt, false},
  {"f",          "KeyF",       alt,   false, std::nullopt, false},
  {"\xC3\xA5",   "KeyA",       alt,   false, std::nullopt, false}, // Option+A on a Mac
  {"a",          "KeyA",       ctrl,  false, std::nullopt, false},
  {"a",          "KeyA",       none,  true,  std::nullopt, false},
  // The page's, and what the PC has not.
  {"F11",        "F11",        none,  false, std::nullopt, false},
  {"F12",        "F12",        none,  false, std::nullopt, false},
  {"Shift",      "ShiftLeft",  shift, false, std::nullopt, false},
  {"CapsLock",   "CapsLock",   none,  false, std::nullopt, false},
  {"Dead",       "BracketLeft", none, false, std::nullopt, false},
  {"\xC3\xA9",   "Slash",      none,  false, std::nullopt, false}, // no key of the US PC
};
// clang-format on

TEST(WebKeys, PressesGiveTheCodesOfThePC) {
  for (const auto& p : presses) {
    SCOPED_TRACE(std::string("key ") + p.key + ", code " + p.code);
    auto got = web_key_press(p.key, p.code, p.mods, p.meta);
    ASSERT_EQ(got.has_value(), p.expected.has_value());
    if (!got) continue;
    EXPECT_EQ(got->code, *p.expected);
    EXPECT_EQ(got->taken, p.taken);
  }
}

// The physical keys by the key map's names, with which the player's keys
// are chosen: every name is one that the map knows.
TEST(WebKeys, PhysicalKeysHaveTheKeyMapsNames) {
  const std::pair<const char*, const char*> named[] = {
      {"KeyA", "a"},
      {"KeyZ", "z"},
      {"Digit0", "0"},
      {"Digit9", "9"},
      {"F1", "f1"},
      {"F10", "f10"},
      {"F12", "f12"},
      {"Space", "space"},
      {"ArrowLeft", "left"},
      {"Escape", "esc"},
      {"Equal", "equals"},
      {"BracketLeft", "left-bracket"},
      {"ControlRight", "ctrl"},
      {"AltLeft", "alt"},
      {"ShiftLeft", "shift"},
      {"Pause", "pause"},
      {"NumpadEnter", "enter"},
      {"PageDown", "pgdn"},
  };
  for (const auto& [code, name] : named) {
    SCOPED_TRACE(code);
    auto got = platform::web_key_name(code);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, name);
    EXPECT_TRUE(platform::key_of_name(*got));
  }
  for (const char* none : {"CapsLock", "MetaLeft", "F13", "F0", "Key", "Keya", "Numpad5", ""})
    EXPECT_FALSE(platform::web_key_name(none)) << none;
}

} // namespace
