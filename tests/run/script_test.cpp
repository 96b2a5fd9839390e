/*
 * Holds the key script reader to its format: what parse_script accepts, what it refuses and in
 * which words, and how key_code and key_name turn key names into 16-bit codes and back. A script
 * goes in as text with a name for it; out comes either the script, with seed, keys and end, or
 * nothing and an error that starts with that name. The tests share no state. The last but one goes
 * further, taking the example out of the documentation and running it through the harness as well.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "platform/run/script.h"
#include "tests/support/harness.h"

using namespace platform;

TEST(KeyScript, ReadsSeedKeysAndEnd) {
  std::string error;
  // Blank lines, indentation, a CRLF ending and two keys in one frame must all be accepted. The
  // seed is the largest allowed; 65536 is refused further down.
  auto script = parse_script("# a comment\n\n  seed 65535\nat 0 key space\r\n"
                             "   # indented comment\nat 3 key J\nat 3 key 0x4800\nend 9\n",
                             "s.txt", error);
  ASSERT_TRUE(script) << error;
  EXPECT_EQ(script->seed, 65535u);
  // Asserted, not expected, so that a short list ends the test before keys[2] is read.
  ASSERT_EQ(script->keys.size(), 3u);
  EXPECT_EQ(script->keys[0].frame, 0);
  EXPECT_EQ(script->keys[0].code, 0x3920);
  EXPECT_EQ(script->keys[1].code, 0x244A);
  EXPECT_EQ(script->keys[2].frame, 3);
  EXPECT_EQ(script->keys[2].code, 0x4800);
  EXPECT_EQ(script->end, 9);
}

TEST(KeyScript, AtPlusCountsFromTheKeyBefore) {
  std::string error;
  // With no key before it, +5 counts from frame 0; +0 stays at 5, the plain 20 is absolute, and +7
  // then gives 27.
  auto script = parse_script("at +5 key a\nat +0 key b\nat 20 key c\nat +7 key d\n", "s", error);
  ASSERT_TRUE(script) << error;
  ASSERT_EQ(script->keys.size(), 4u);
  EXPECT_EQ(script->keys[0].frame, 5);
  EXPECT_EQ(script->keys[1].frame, 5);
  EXPECT_EQ(script->keys[2].frame, 20);
  EXPECT_EQ(script->keys[3].frame, 27);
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
      {"at 1999999999 key a\nat +1000 key b", "f.txt:2: "},
      {"at +-1 key a", "f.txt:1: "},
      {"at + key a", "f.txt:1: "},
  };
  for (const auto& r : rows) {
    std::string error;
    EXPECT_FALSE(parse_script(r.text, "f.txt", error)) << r.text;
    // rfind with position 0 can match only at the very start, so this asks whether the error
    // begins with the message.
    EXPECT_EQ(error.rfind(r.message, 0), 0u) << r.text << " -> " << error;
  }
}

TEST(KeyScript, GarbageIsRefusedOrReadButNeverBreaksTheReader) {
  // The fixed seed makes the same 2000 texts on every run, so a failure can be repeated.
  std::mt19937 random(7);
  const std::string words[] = {"at",  "key",   "seed", "end", "#",      "0",
                               "1",   "65536", "-3",   "0x",  "0xffff", "f1",
                               "esc", "\t",    "\r",   "\0",  "x",      "99999999999"};
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    for (int n = random() % 12; n > 0; --n) {
      text += words[random() % std::size(words)];
      // About one word in three ends its line, so that several words often share a line and some
      // form whole commands.
      text += random() % 3 == 0 ? "\n" : " ";
      if (random() % 20 == 0) text += static_cast<char>(random() % 256);
    }
    std::string error;
    auto script = parse_script(text, "g", error);
    if (!script) {
      // Either outcome is fine for a random text, but a refusal must still name its source.
      EXPECT_EQ(error.rfind("g:", 0), 0u) << error;
    }
  }
}

TEST(KeyScript, NamesAndCharactersGiveUsLayoutBiosCodes) {
  struct row {
    const char* name;
    std::uint16_t code;
  };
  // The high byte is the key's scan code and the low byte its character: j and J share 0x24 and
  // differ in 0x6A and 0x4A. Keys without a character, such as f1 and the arrows, have a low byte
  // of 0. Case matters for a single letter but not for a name such as ESC, and a 0x form is taken
  // as the code itself.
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
  // A hex code needs one to four digits, and a blank has to be written as space.
  for (const char* bad : {"", "0x", "0x12345", "0xG1", "f11", "escape", "ab", " "})
    EXPECT_FALSE(key_code(bad)) << bad;
}

TEST(KeyScript, KeyNamesReadBackToTheSameCode) {
  // Some codes match no key of the layout. 0x1234 carries the character 4, whose own key gives
  // 0x0534, so naming it by its character alone would read back wrong.
  for (unsigned code : {0x011Bu, 0x3920u, 0x246Au, 0x244Au, 0x3B00u, 0x4800u, 0x0332u, 0x0000u,
                        0x1234u, 0xFFFFu, 0x2B5Cu}) {
    auto name = key_name(static_cast<std::uint16_t>(code));
    EXPECT_EQ(key_code(name), code) << name;
  }
}

TEST(KeyScript, ACommentMayFollowALinesContent) {
  std::string error;
  // In the second line the first # stands where the key belongs and so is the key; only the next
  // one starts a comment.
  auto script = parse_script("seed 5 # the clock\n"
                             "at 3 key # # the key with the hash sign\n"
                             "at 3 key left #\n"
                             "at 4 key space\t# after a tab\n"
                             "end 9 #stop\n",
                             "c.txt", error);
  ASSERT_TRUE(script) << error;
  EXPECT_EQ(script->seed, 5u);
  ASSERT_EQ(script->keys.size(), 3u);
  EXPECT_EQ(script->keys[0].code, 0x0423); // '#'
  EXPECT_EQ(script->keys[1].code, 0x4B00);
  EXPECT_EQ(script->keys[2].code, 0x3920);
  EXPECT_EQ(script->end, 9);
  // Anything else after the content is still a mistake.
  for (const char* bad : {"seed 5 6", "at 1 key a b", "end 4 x#", "seed # 5"})
    EXPECT_FALSE(parse_script(bad, "c.txt", error)) << bad;
}

// The example of docs/scripts.md, read out of it, as it stands there.
TEST(KeyScript, TheDocumentedExampleReadsAndRuns) {
  std::ifstream page(GRIDFALL_SOURCE "/docs/scripts.md");
  std::string line, example;
  // Consumes the page through the marker sentence. If the page or the sentence is gone, the
  // example stays empty and the assertion below fails.
  while (std::getline(page, line) &&
         line.find("A key script is a text file") == std::string::npos) {}
  // The example is the run of blank and four-space-indented lines that follows; the first other
  // line ends it. Blank lines are dropped, so line numbers in an error count the extracted text,
  // not the page.
  while (std::getline(page, line) && (line.empty() || line.starts_with("    "))) {
    if (!line.empty()) example += line.substr(4) + "\n";
  }
  ASSERT_FALSE(example.empty());
  std::string error;
  auto script = parse_script(example, "scripts.md", error);
  ASSERT_TRUE(script) << error << "\n" << example;
  EXPECT_EQ(script->seed, 1234u);
  ASSERT_EQ(script->keys.size(), 6u);
  EXPECT_EQ(script->keys[2].frame, 10);
  EXPECT_EQ(script->keys[4].code, 0x4D00);
  EXPECT_EQ(script->keys[5].frame, 40);
  EXPECT_EQ(script->end, 500);
  auto run = harness::run(example);
  EXPECT_EQ(run.status, 0);
  // An end at frame 500 yields 499 frames.
  EXPECT_EQ(run.frames.size(), 499u);
}

// A bad word is shown quoted, its unprintable bytes escaped, and cut short.
TEST(KeyScript, MessagesQuoteTheBadWordPlainAndShort) {
  struct row {
    // A std::string, since one row has a zero byte inside, where a C string would stop.
    std::string text;
    std::string error;
  };
  // A quoted word is cut after 40 bytes, with the dots outside the quotes, and a backslash is
  // doubled to tell it from an escape. Numbers are quoted as written: 04 keeps its zero though it
  // compares as 4. The length limit holds for comment lines too.
  const std::vector<row> rows = {
      {"at 0 key \x1b[31m", "m.txt:1: unknown key '\\x1B[31m'"},
      {"at 0 key \xff\xfe\\", "m.txt:1: unknown key '\\xFF\\xFE\\\\'"},
      {std::string("at 0 key a\0b", 12), "m.txt:1: unknown key 'a\\x00b'"},
      {"at 0 key " + std::string(1000, 'z'),
       "m.txt:1: unknown key '" + std::string(40, 'z') + "'..."},
      {"\x1b]0;title\x07", "m.txt:1: unknown line '\\x1B]0;title\\x07' (expected seed, at or end)"},
      {"at 99999999999999999999 key a", "m.txt:1: the frame '99999999999999999999' is too large (a "
                                        "whole number from 0 to 2000000000)"},
      {"end 2000000001",
       "m.txt:1: the frame '2000000001' is too large (a whole number from 0 to 2000000000)"},
      {"seed 65536", "m.txt:1: the seed '65536' is too large (a number from 0 to 65535)"},
      {"at -0 key a",
       "m.txt:1: the frame '-0' is not a whole number (a whole number from 0 to 2000000000)"},
      {"seed -0", "m.txt:1: the seed '-0' is not a whole number (a number from 0 to 65535)"},
      {"seed +1", "m.txt:1: the seed '+1' is not a whole number (a number from 0 to 65535)"},
      {"at 5 key a\nat 04 key b", "m.txt:2: frame '04' comes before the frame of the line above"},
      {"seed 1\n" + std::string(1025, '#'), "m.txt:2: the line is longer than 1024 bytes"},
  };
  for (const auto& r : rows) {
    std::string error;
    EXPECT_FALSE(parse_script(r.text, "m.txt", error)) << r.text;
    EXPECT_EQ(error, r.error);
  }
  // A line of the longest length is read.
  std::string error;
  // The 8 bytes of the seed and its # plus 1016 dashes make exactly 1024.
  EXPECT_TRUE(parse_script("seed 1 #" + std::string(1016, '-'), "m.txt", error)) << error;
  // A long name of the file shows its start and its end, plain.
  std::string name = "/\x1b[2J" + std::string(5000, 'd') + "/k.keys";
  // The first 40 bytes of the name are kept, 5 before the run of d and 35 of it, and the last 77,
  // 70 of the run and 7 of /k.keys. The cut counts raw bytes: the escape byte is one, though shown
  // as four characters.
  EXPECT_FALSE(parse_script("seed x", name, error));
  EXPECT_EQ(error, "/\\x1B[2J" + std::string(35, 'd') + "..." + std::string(70, 'd') +
                       "/k.keys:1: the seed 'x' is not a whole number (a number from 0 to 65535)");
}
