/*
 * Checks the queue of waiting keys and the translation between key names and 16-bit BIOS codes.
 * The queue is state shared by the whole program behind free functions, so its test empties it
 * with keyboard_reset before it pushes and pops. The two name tests leave the queue alone:
 * key_code turns a name into a code or into nothing, and key_name must give text that key_code
 * reads back.
 */
#include <gtest/gtest.h>

#include "platform/keyboard.h"

using namespace platform;

TEST(Keyboard, HoldsFifteenKeysInOrderAndDropsTheRest) {
  keyboard_reset();
  // Pushes 16 and 17 return false and leave the fifteen older keys as they were.
  for (std::uint16_t k = 1; k <= 17; ++k) EXPECT_EQ(key_push(k), k <= 15) << k;
  EXPECT_EQ(keys_waiting(), 15);
  for (std::uint16_t k = 1; k <= 15; ++k) EXPECT_EQ(key_pop(), k);
  EXPECT_FALSE(key_waiting());
  // Room again once keys are taken, also across the ring's wrap.
  for (int round = 0; round < 40; ++round) {
    EXPECT_TRUE(key_push(static_cast<std::uint16_t>(round)));
    EXPECT_EQ(key_pop(), round);
  }
}

TEST(Keyboard, NamesAndCharactersGiveUsLayoutBiosCodes) {
  struct row {
    const char* name;
    std::uint16_t code;
  };
  const row rows[] = {
      {"j", 0x246A},     {"J", 0x244A},      {"2", 0x0332},     {"@", 0x0340},
      {"esc", 0x011B},   {"ESC", 0x011B},    {"space", 0x3920}, {"enter", 0x1C0D},
      {"f1", 0x3B00},    {"F10", 0x4400},    {"up", 0x4800},    {"left", 0x4B00},
      {"right", 0x4D00}, {"down", 0x5000},   {"tab", 0x0F09},   {"backspace", 0x0E08},
      {"home", 0x4700},  {"end", 0x4F00},    {"pgup", 0x4900},  {"pgdn", 0x5100},
      {"ins", 0x5200},   {"del", 0x5300},    {"k", 0x256B},     {"K", 0x254B},
      {"M", 0x324D},     {"s", 0x1F73},      {"?", 0x353F},     {"\\", 0x2B5C},
      {"0x1", 0x0001},   {"0xABCD", 0xABCD}, {"0x00", 0x0000},
  };
  // Named keys match in either case, but a single character keeps its own: j and J share scan code
  // 0x24 and differ in the low byte. Hex takes one to four digits, and 0x00 is a code, not a
  // failure.
  for (const auto& r : rows) {
    auto code = key_code(r.name);
    ASSERT_TRUE(code) << r.name;
    EXPECT_EQ(*code, r.code) << r.name;
  }
  for (const char* bad : {"", "0x", "0x12345", "0xG1", "f11", "escape", "ab", " "})
    EXPECT_FALSE(key_code(bad)) << bad;
}

TEST(Keyboard, KeyNamesReadBackToTheSameCode) {
  for (unsigned code : {0x011Bu, 0x3920u, 0x246Au, 0x244Au, 0x3B00u, 0x4800u, 0x0332u, 0x0000u,
                        0x1234u, 0xFFFFu, 0x2B5Cu}) {
    // A code with no key name, such as 0x1234, must survive the trip too.
    auto name = key_name(static_cast<std::uint16_t>(code));
    EXPECT_EQ(key_code(name), code) << name;
  }
}
