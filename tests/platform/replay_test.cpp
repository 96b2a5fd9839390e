/*
 * Gives parse_replay scripts as text and checks the seed, the keys with their frames and the
 * optional end that come back, or the error string that it fills when it refuses. A script is read
 * line by line, and the key names in it become BIOS codes. Each test holds its own script and
 * error string, so no order between them matters.
 */
#include <gtest/gtest.h>

#include <random>

#include "platform/replay.h"

using namespace platform;

TEST(Replay, ReadsSeedKeysAndEnd) {
  std::string error;
  // Also covers what the reader must pass over: comments, a blank line, indentation and a carriage
  // return before the newline. Two keys may share frame 3, and they stay in the order written.
  auto script = parse_replay("# a comment\n\n  seed 65535\nat 0 key space\r\n"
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

TEST(Replay, DefaultsToSeedZeroAndNoEnd) {
  std::string error;
  auto script = parse_replay("", "empty", error);
  ASSERT_TRUE(script);
  EXPECT_EQ(script->seed, 0u);
  EXPECT_TRUE(script->keys.empty());
  // A missing end stays empty, so it can't be taken for an end at frame 0.
  EXPECT_FALSE(script->end);
}

TEST(Replay, RefusesMalformedLinesNamingFileAndLine) {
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
    EXPECT_FALSE(parse_replay(r.text, "f.txt", error)) << r.text;
    // rfind from position 0 matches only at the start, so the wording after the file and line is
    // left open.
    EXPECT_EQ(error.rfind(r.message, 0), 0u) << r.text << " -> " << error;
  }
}

TEST(Replay, GarbageIsRefusedOrReadButNeverBreaksTheReader) {
  // The fixed seed makes the same 2000 texts on each run, so a failure can be repeated.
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
    auto script = parse_replay(text, "g", error);
    // Either outcome will do, since some random texts are valid scripts; a refusal must still name
    // the file.
    if (!script) {
      EXPECT_EQ(error.rfind("g:", 0), 0u) << error;
    }
  }
}
