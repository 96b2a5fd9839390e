#include "platform/pc/keys.h"

namespace platform {

namespace {

// The US layout, key by key: the scan code, the character unshifted and
// shifted.
struct layout_key {
  std::uint8_t scan;
  char plain, shifted;
};
// clang-format off
constexpr layout_key layout[] = {
  {0x29, '`', '~'}, {0x02, '1', '!'}, {0x03, '2', '@'}, {0x04, '3', '#'}, {0x05, '4', '$'},
  {0x06, '5', '%'}, {0x07, '6', '^'}, {0x08, '7', '&'}, {0x09, '8', '*'}, {0x0A, '9', '('},
  {0x0B, '0', ')'}, {0x0C, '-', '_'}, {0x0D, '=', '+'},
  {0x10, 'q', 'Q'}, {0x11, 'w', 'W'}, {0x12, 'e', 'E'}, {0x13, 'r', 'R'}, {0x14, 't', 'T'},
  {0x15, 'y', 'Y'}, {0x16, 'u', 'U'}, {0x17, 'i', 'I'}, {0x18, 'o', 'O'}, {0x19, 'p', 'P'},
  {0x1A, '[', '{'}, {0x1B, ']', '}'}, {0x2B, '\\', '|'},
  {0x1E, 'a', 'A'}, {0x1F, 's', 'S'}, {0x20, 'd', 'D'}, {0x21, 'f', 'F'}, {0x22, 'g', 'G'},
  {0x23, 'h', 'H'}, {0x24, 'j', 'J'}, {0x25, 'k', 'K'}, {0x26, 'l', 'L'}, {0x27, ';', ':'},
  {0x28, '\'', '"'},
  {0x2C, 'z', 'Z'}, {0x2D, 'x', 'X'}, {0x2E, 'c', 'C'}, {0x2F, 'v', 'V'}, {0x30, 'b', 'B'},
  {0x31, 'n', 'N'}, {0x32, 'm', 'M'}, {0x33, ',', '<'}, {0x34, '.', '>'}, {0x35, '/', '?'},
  {0x39, ' ', ' '},
};

// The keys without a character of their own, in the order of pc_key.
struct named_key {
  std::string_view name;
  std::uint16_t plain, shift, ctrl, alt;
};
constexpr named_key keys[] = {
  // name        plain   Shift   Ctrl    Alt
  {"esc",       0x011B, 0x011B, 0x011B, 0x011B},
  {"enter",     0x1C0D, 0x1C0D, 0x1C0A, 0x1C0D},
  {"space",     0x3920, 0x3920, 0x3920, 0x3920},
  {"tab",       0x0F09, 0x0F00, 0x0F09, 0x0F09},
  {"backspace", 0x0E08, 0x0E08, 0x0E7F, 0x0E08},
  {"up",        0x4800, 0x4800, 0x4800, 0x4800},
  {"down",      0x5000, 0x5000, 0x5000, 0x5000},
  {"left",      0x4B00, 0x4B00, 0x4B00, 0x4B00},
  {"right",     0x4D00, 0x4D00, 0x4D00, 0x4D00},
  {"home",      0x4700, 0x4700, 0x4700, 0x4700},
  {"end",       0x4F00, 0x4F00, 0x4F00, 0x4F00},
  {"pgup",      0x4900, 0x4900, 0x4900, 0x4900},
  {"pgdn",      0x5100, 0x5100, 0x5100, 0x5100},
  {"ins",       0x5200, 0x5200, 0x5200, 0x5200},
  {"del",       0x5300, 0x5300, 0x5300, 0x5300},
  {"f1",        0x3B00, 0x5400, 0x5E00, 0x6800},
  {"f2",        0x3C00, 0x5500, 0x5F00, 0x6900},
  {"f3",        0x3D00, 0x5600, 0x6000, 0x6A00},
  {"f4",        0x3E00, 0x5700, 0x6100, 0x6B00},
  {"f5",        0x3F00, 0x5800, 0x6200, 0x6C00},
  {"f6",        0x4000, 0x5900, 0x6300, 0x6D00},
  {"f7",        0x4100, 0x5A00, 0x6400, 0x6E00},
  {"f8",        0x4200, 0x5B00, 0x6500, 0x6F00},
  {"f9",        0x4300, 0x5C00, 0x6600, 0x7000},
  {"f10",       0x4400, 0x5D00, 0x6700, 0x7100},
};
// clang-format on
static_assert(std::size(keys) == static_cast<std::size_t>(pc_key::f10) + 1);

} // namespace

std::uint16_t bios_code(pc_key key, key_mods mods) {
  const auto& row = keys[static_cast<std::size_t>(key)];
  return mods.alt ? row.alt : mods.ctrl ? row.ctrl : mods.shift ? row.shift : row.plain;
}

std::optional<pc_key> key_named(std::string_view name) {
  for (std::size_t i = 0; i < std::size(keys); ++i) {
    if (keys[i].name == name) return static_cast<pc_key>(i);
  }
  return std::nullopt;
}

std::string_view name_of(pc_key key) {
  return keys[static_cast<std::size_t>(key)].name;
}

std::optional<std::uint16_t> char_code(char c) {
  for (const auto& key : layout) {
    if (key.plain == c || key.shifted == c)
      return static_cast<std::uint16_t>(key.scan << 8 | static_cast<unsigned char>(c));
  }
  return std::nullopt;
}

std::optional<std::uint16_t> letter_code(char letter, key_mods mods) {
  if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
  if (letter < 'a' || letter > 'z' || mods.alt == mods.ctrl) return std::nullopt;
  auto code = char_code(letter);
  if (!code) return std::nullopt;
  int scan = *code >> 8;
  return static_cast<std::uint16_t>(scan << 8 | (mods.ctrl ? letter - 'a' + 1 : 0));
}

} // namespace platform
