// The page's key presses as BIOS codes: what a browser names a key
// (KeyboardEvent.key and .code) with its modifiers, and whether the page keeps
// the key from the browser.
#include <gtest/gtest.h>

#include <optional>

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
  {"Tab",        "Tab",        shift, false, 0x0F00, true},
  {"ArrowUp",    "ArrowUp",    none,  false, 0x4800, true},
  {"ArrowUp",    "Numpad8",    none,  false, 0x4800, true},   // the keypad, Num Lock off
  {"8",          "Numpad8",    none,  false, 0x0938, true},   // ... and on
  {"ArrowLeft",  "ArrowLeft",  alt,   false, 0x4B00, true},   // not the browser's Back
  {"F1",         "F1",         none,  false, 0x3B00, true},
  {"F1",         "F1",         shift, false, 0x5400, true},
  {"F10",        "F10",        alt,   false, 0x7100, true},
  {"a",          "KeyA",       alt,   false, 0x1E00, true},   // Alt: the scan code alone
  {"\xC3\xA5",   "KeyA",       alt,   false, 0x1E00, true},   // Option+A on a Mac types a ring
  {"a",          "KeyA",       ctrl,  false, 0x1E01, false},  // Ctrl: the browser's still
  {"@",          "KeyQ",       altgr, false, 0x0340, false},  // AltGr types the character
  {"F11",        "F11",        none,  false, std::nullopt, false}, // the page's
  {"F12",        "F12",        none,  false, std::nullopt, false},
  {"Shift",      "ShiftLeft",  shift, false, std::nullopt, false},
  {"CapsLock",   "CapsLock",   none,  false, std::nullopt, false},
  {"Dead",       "BracketLeft", none, false, std::nullopt, false},
  {"\xC3\xA9",   "Slash",      none,  false, std::nullopt, false}, // no key of the US PC
  {"1",          "Digit1",     alt,   false, std::nullopt, false},
  {"a",          "KeyA",       none,  true,  std::nullopt, false}, // the system's shortcuts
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

} // namespace
