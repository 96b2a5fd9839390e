// The page's keys as the PC's BIOS would give them (platform/pc/keys.h). A
// browser names a key press twice: `key` is what it types with the layout,
// Shift and Caps Lock applied ("a", "A", "ArrowUp", " "), `code` is the
// physical key ("KeyA"). Plain C++, so that it is tested natively.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/pc/keys.h"

namespace platform {

struct web_key {
  std::uint16_t code;
  // The game takes the key and the browser is to do nothing with it (no
  // scrolling for the arrows and Space, no help page for F1). Keys with Ctrl
  // stay the browser's too.
  bool taken;
};

// The code of a key press, or nothing for a key that the PC has not (F11,
// F12, Shift alone, the Windows key, a character beyond ASCII), or that is
// held with Meta (the system's shortcuts).
std::optional<web_key> web_key_press(std::string_view key, std::string_view code, key_mods mods,
                                     bool meta);

} // namespace platform
