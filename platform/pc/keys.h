// The codes that the PC's BIOS gives for the keys of a US keyboard: the
// character byte low, the scan code high. Every host makes its keys into
// these codes, whatever it reads them from.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// The keys that type no character of their own, and Space.
enum class pc_key : std::uint8_t {
  esc,
  enter,
  space,
  tab,
  backspace,
  up,
  down,
  left,
  right,
  home,
  end,
  pgup,
  pgdn,
  ins,
  del,
  f1,
  f2,
  f3,
  f4,
  f5,
  f6,
  f7,
  f8,
  f9,
  f10,
};

struct key_mods {
  bool shift = false, ctrl = false, alt = false;
};

// The code of a key pressed with the given modifiers (Alt before Ctrl before
// Shift where the key has a code for more than one).
std::uint16_t bios_code(pc_key key, key_mods mods = {});

// A key by its lower-case name ("esc", "pgup", "f10", ...), and a key's name.
std::optional<pc_key> key_named(std::string_view name);
std::string_view name_of(pc_key key);

// The code that a printable character gives (Shift where the character needs
// it); nothing for a character that no key types.
std::optional<std::uint16_t> char_code(char c);

// A letter with Ctrl (its control character) or Alt (no character, only the
// scan code); nothing when the key is no letter or neither is held.
std::optional<std::uint16_t> letter_code(char letter, key_mods mods);

} // namespace platform
