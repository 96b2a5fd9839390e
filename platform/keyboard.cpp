#include "platform/keyboard.h"

#include <array>
#include <cctype>
#include <string>

namespace platform {

namespace {

std::array<std::uint16_t, keyboard_capacity> buffer;
int first = 0, count = 0;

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

struct named_key {
  std::string_view name;
  std::uint16_t code;
};
constexpr named_key names[] = {
  {"esc", 0x011B},   {"enter", 0x1C0D}, {"space", 0x3920}, {"tab", 0x0F09},
  {"backspace", 0x0E08},
  {"up", 0x4800},    {"down", 0x5000},  {"left", 0x4B00},  {"right", 0x4D00},
  {"home", 0x4700},  {"end", 0x4F00},   {"pgup", 0x4900},  {"pgdn", 0x5100},
  {"ins", 0x5200},   {"del", 0x5300},
  {"f1", 0x3B00},    {"f2", 0x3C00},    {"f3", 0x3D00},    {"f4", 0x3E00},    {"f5", 0x3F00},
  {"f6", 0x4000},    {"f7", 0x4100},    {"f8", 0x4200},    {"f9", 0x4300},    {"f10", 0x4400},
};
// clang-format on

} // namespace

bool key_push(std::uint16_t code) {
  if (count == keyboard_capacity) return false;
  buffer[(first + count++) % keyboard_capacity] = code;
  return true;
}

bool key_waiting() {
  return count > 0;
}

std::uint16_t key_at(int i) {
  return buffer[(first + i) % keyboard_capacity];
}

int keys_waiting() {
  return count;
}

std::uint16_t key_pop() {
  if (count == 0) return 0;
  std::uint16_t code = buffer[first];
  first = (first + 1) % keyboard_capacity;
  --count;
  return code;
}

void keyboard_reset() {
  first = count = 0;
}

std::optional<std::uint16_t> char_code(char c) {
  for (const auto& key : layout) {
    if (key.plain == c || key.shifted == c)
      return static_cast<std::uint16_t>(key.scan << 8 | static_cast<unsigned char>(c));
  }
  return std::nullopt;
}

std::optional<std::uint16_t> key_code(std::string_view name) {
  if (name.size() == 1 && name[0] != ' ') return char_code(name[0]);
  std::string lower;
  for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const auto& key : names) {
    if (key.name == lower) return key.code;
  }
  if (lower.size() >= 3 && lower.size() <= 6 && lower.starts_with("0x")) {
    unsigned value = 0;
    for (char c : lower.substr(2)) {
      if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
      value = value * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c))
                                                     ? c - '0'
                                                     : c - 'a' + 10);
    }
    return static_cast<std::uint16_t>(value);
  }
  return std::nullopt;
}

std::string key_name(std::uint16_t code) {
  for (const auto& key : names) {
    if (key.code == code) return std::string(key.name);
  }
  char c = static_cast<char>(code & 0xFF);
  if (c != ' ' && char_code(c) == code) return std::string(1, c);
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string name = "0x";
  for (int shift = 12; shift >= 0; shift -= 4) name += hex[code >> shift & 15];
  return name;
}

} // namespace platform
