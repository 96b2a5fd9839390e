#include <gtest/gtest.h>

#include <random>

#include "platform/run/script.h"

using namespace platform;

TEST(KeyScript, ReadsSeedKeysAndEnd) {
  std::string error;
  auto script = parse_script("# a comment\n\n  seed 65535\nat 0 key space\r\n"
                             "   # indented comment\nat 3 key J\nat 3 key 0x4800\nend 9\n",
                             "s.txt", error);
  ASSERT_TRUE(script) << error;
  EXPECT_EQ(script->seed, 65535u);
  ASSERT_EQ(script->keys.size(), 3u);
  EXPECT_EQ(script->keys[0].frame, 0);
  EXPECT_EQ(script->keys[0].code, 0x3920);
  EXPECT_EQ(script->keys[1].code, 0x244A);
  EXPECT_EQ(script->keys[2].frame, 3);
  EXPECT_EQ(script->keys[2].code, 0x4800);
  EXPECT_EQ(script->end, 9);
}

TEST(KeyScript, DefaultsToSeedZeroAndNoEnd) {
  std::string error;
  auto script = parse_script("", "empty", error);
  ASSERT_TRUE(script);
  EXPECT_EQ(script->seed, 0u);
  EXPECT_TRUE(script->keys.empty());
  EXPECT_FALSE(script->end);
}

TEST(KeyScript, RefusesMalformedLinesNamingFileAndLine) {
  struct row {
    const char* text;
    const char* message; // the start of the error
  };
  const row rows[] = {
      {"seed 65536", "f.txt:1: "},
      {"seed -1", "f.txt:1: "},
      {"seed", "f.txt:1: "},
      {"seed 1\nseed 2", "f.txt:2: "},
      {"at 5 key x\nat 4 key y", "f.txt:2: "},
      {"at 1 key nosuchkey", "f.txt:1: "},
      {"at 1 key", "f.txt:1: "},
      {"at x key a", "f.txt:1: "},
      {"at -1 key a", "f.txt:1: "},
      {"at 1 kee a", "f.txt:1: "},
      {"at 1 key a b", "f.txt:1: "},
      {"\n\nend", "f.txt:3: "},
      {"end 3\nend 4", "f.txt:2: "},
      {"jump 3", "f.txt:1: "},
      {"at 99999999999999999999 key a", "f.txt:1: "},
  };
  for (const auto& r : rows) {
    std::string error;
    EXPECT_FALSE(parse_script(r.text, "f.txt", error)) << r.text;
    EXPECT_EQ(error.rfind(r.message, 0), 0u) << r.text << " -> " << error;
  }
}

TEST(KeyScript, GarbageIsRefusedOrReadButNeverBreaksTheReader) {
  std::mt19937 random(7);
  const std::string words[] = {"at",  "key",   "seed", "end", "#",      "0",
                               "1",   "65536", "-3",   "0x",  "0xffff", "f1",
                               "esc", "\t",    "\r",   "\0",  "x",      "99999999999"};
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    for (int n = random() % 12; n > 0; --n) {
      text += words[random() % std::size(words)];
      text += random() % 3 == 0 ? "\n" : " ";
      if (random() % 20 == 0) text += static_cast<char>(random() % 256);
    }
    std::string error;
    auto script = parse_script(text, "g", error);
    if (!script) {
      EXPECT_EQ(error.rfind("g:", 0), 0u) << error;
    }
  }
}

TEST(KeyScript, NamesAndCharactersGiveUsLayoutBiosCodes) {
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
  for (const auto& r : rows) {
    auto code = key_code(r.name);
    ASSERT_TRUE(code) << r.name;
    EXPECT_EQ(*code, r.code) << r.name;
  }
  for (const char* bad : {"", "0x", "0x12345", "0xG1", "f11", "escape", "ab", " "})
    EXPECT_FALSE(key_code(bad)) << bad;
}

TEST(KeyScript, KeyNamesReadBackToTheSameCode) {
  for (unsigned code : {0x011Bu, 0x3920u, 0x246Au, 0x244Au, 0x3B00u, 0x4800u, 0x0332u, 0x0000u,
                        0x1234u, 0xFFFFu, 0x2B5Cu}) {
    auto name = key_name(static_cast<std::uint16_t>(code));
    EXPECT_EQ(key_code(name), code) << name;
  }
}
