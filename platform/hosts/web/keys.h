// The page's keys as the PC's BIOS would give them (platform/pc/keys.h). A
// browser names a key press twice: `key` is what it types with the layout,
// Shift and Caps Lock applied ("a", "A", "ArrowUp", " "), `code` is the
// physical key ("KeyA"); the game's keys are known by the first. Plain C++,
// so that it is tested natively.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/pc/keys.h"

namespace platform {

struct web_key {
  std::uint16_t code;
  // The game takes the key and the browser is to do nothing with it (no
  // scrolling for the arrows and Space, no help page for F1). A character
  // typed with AltGr goes to the game and stays the browser's as well.
  bool taken;
};

// The code of a key press, or nothing for a key that is the browser's (Tab,
// F2 to F10, anything with Alt, Ctrl or Meta), the page's (F11, F12) or that
// the PC has not (Shift alone, the Windows key, a character beyond ASCII).
std::optional<web_key> web_key_press(std::string_view key, std::string_view code, key_mods mods,
                                     bool meta);

// The player's key map's name (platform/hosts/shared/keymap.h) of the
// physical key `code` ("KeyA" is "a", "ArrowUp" "up", "ControlLeft"
// "ctrl"), or nothing for a key that the map has no name for.
std::optional<std::string_view> web_key_name(std::string_view code);

} // namespace platform
