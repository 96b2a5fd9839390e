// What terminals send for keys, read back as BIOS codes, without a terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/hosts/terminal/keys.h"

namespace {

using platform::term::decode_input;
using platform::term::input;
using platform::term::input_reader;

// Every key in the bytes, read as the host reads them, a byte at a time, and
// then once nothing more comes; 3 stands for Ctrl-C, 26 for Ctrl-Z, 5 for the
// terminal's answer to a status request. `most_held`: the most bytes that
// the reader held at once.
std::vector<std::uint16_t> keys_in(std::string_view bytes, std::size_t* most_held = nullptr) {
  input_reader reader;
  std::vector<input> read;
  for (char c : bytes) {
    platform::term::read_byte(reader, c, read);
    if (most_held) *most_held = std::max(*most_held, reader.pending.size());
  }
  platform::term::settle_input(reader, read);
  EXPECT_TRUE(reader.pending.empty()) << "bytes left of a settled input";
  std::vector<std::uint16_t> codes;
  for (const auto& key : read) {
    if (key.interrupt) codes.push_back(3);
    if (key.stop) codes.push_back(26);
    if (key.answer) codes.push_back(5);
    if (key.code) codes.push_back(*key.code);
  }
  return codes;
}

struct key_case {
  const char* what;
  std::string bytes;
  std::vector<std::uint16_t> codes;
};

TEST(TerminalKeys, SequencesOfTheCommonTerminalsGiveBiosCodes) {
  // clang-format off
  const std::vector<key_case> cases = {
    // Letters keep their case; digits, signs, Space.
    {"j J k",              "jJk",            {0x246A, 0x244A, 0x256B}},
    {"m M i I s S",        "mMiIsS",         {0x326D, 0x324D, 0x1769, 0x1749, 0x1F73, 0x1F53}},
    {"digits and signs",   "029!?",          {0x0B30, 0x0332, 0x0A39, 0x0221, 0x353F}},
    {"Space",              " ",              {0x3920}},
    // The control characters.
    {"Enter Tab Backspace","\r\t\x7f\x08",   {0x1C0D, 0x0F09, 0x0E08, 0x0E08}},
    {"Ctrl-J Ctrl-D",      "\n\x04",        {0x240A, 0x2004}},
    // Ctrl-C and Ctrl-Z are no keys of the game's: they interrupt and stop.
    {"Ctrl-C",             "\x03",           {3}},
    {"Ctrl-Z",             "\x1a",           {26}},
    {"lone Esc",           "\x1b",           {0x011B}},
    {"two Escs",           "\x1b\x1b",       {0x011B, 0x011B}},
    {"Esc then a letter",  "\x1bx",          {0x011B, 0x2D78}},
    // xterm, tmux and screen: CSI and SS3.
    {"arrows CSI",         "\x1b[A\x1b[B\x1b[D\x1b[C", {0x4800, 0x5000, 0x4B00, 0x4D00}},
    {"arrows SS3",         "\x1bOA\x1bOB\x1bOD\x1bOC", {0x4800, 0x5000, 0x4B00, 0x4D00}},
    {"Home End xterm",     "\x1b[H\x1b[F\x1bOH\x1bOF", {0x4700, 0x4F00, 0x4700, 0x4F00}},
    {"F1-F4 SS3",          "\x1bOP\x1bOQ\x1bOR\x1bOS", {0x3B00, 0x3C00, 0x3D00, 0x3E00}},
    {"F5-F10",             "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
                                          {0x3F00, 0x4000, 0x4100, 0x4200, 0x4300, 0x4400}},
    // VT220, the Linux console, tmux and screen: CSI number ~.
    {"the six keys",       "\x1b[1~\x1b[4~\x1b[5~\x1b[6~\x1b[2~\x1b[3~",
                                          {0x4700, 0x4F00, 0x4900, 0x5100, 0x5200, 0x5300}},
    {"F1-F4 VT220",        "\x1b[11~\x1b[12~\x1b[13~\x1b[14~", {0x3B00, 0x3C00, 0x3D00, 0x3E00}},
    {"Linux console F1-F5","\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
                                                  {0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00}},
    // rxvt.
    {"rxvt Home End",      "\x1b[7~\x1b[8~", {0x4700, 0x4F00}},
    {"rxvt Shift and Ctrl arrows",
                           "\x1b[a\x1bOd",   {0x4800, 0x4B00}},
    {"rxvt Shift F1, Ctrl F2",
                           "\x1b[11$\x1b[12^", {0x5400, 0x5F00}},
    // Modifiers where the sequence carries them.
    {"xterm Shift F1, Ctrl F10, Alt F5",
                           "\x1b[1;2P\x1b[21;5~\x1b[15;3~", {0x5400, 0x6700, 0x6C00}},
    {"xterm Ctrl-Up, Shift-Delete",
                           "\x1b[1;5A\x1b[3;2~", {0x4800, 0x5300}},
    {"old xterm SS3 Shift F2", "\x1bO2Q",    {0x5500}},
    {"back tab",           "\x1b[Z",         {0x0F00}},
    // What is no key of the PC: left out, the keys around it kept.
    {"F11 F12",            "a\x1b[23~\x1b[24~b", {0x1E61, 0x3062}},
    {"a reply and a focus report",
                           "\x1b[?1;2c\x1b[I\x1b[Oj", {0x246A}},
    {"characters beyond ASCII",
                           "\xc3\xa9z\xe2\x82\xac", {0x2C7A}},
    {"Ctrl-Space, Ctrl-backslash", std::string("\0\x1c", 2), {}},
    // The answers to status requests, among keys: no key.
    {"answers",            "\x1b[0nj\x1b[0n\x1b[3nk", {5, 0x246A, 5, 5, 0x256B}},
    {"Esc, then an answer","\x1b\x1b[0n",     {0x011B, 5}},
    {"an answer after a key sequence", "\x1b[A\x1b[0n\x1b[B", {0x4800, 5, 0x5000}},
    {"other reports",      "\x1b[5n\x1b[1n", {}},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(keys_in(c.bytes), c.codes) << c.what;
}

TEST(TerminalKeys, AnUnfinishedSequenceWaitsUnlessNothingMoreComes) {
  for (std::string_view start :
       {"\x1b", "\x1b[", "\x1b[1;5", "\x1bO", "\x1b[[", "\xe2\x82", "\x1b[0"}) {
    EXPECT_EQ(decode_input(start, false).used, 0u) << start.size();
  }
  // Settled, the Esc is a key of its own and what follows is typed after it.
  auto esc = decode_input("\x1b[", true);
  EXPECT_EQ(esc.used, 1u);
  EXPECT_EQ(esc.code, 0x011B);
  EXPECT_EQ(keys_in("\x1bO"), (std::vector<std::uint16_t>{0x011B, 0x184F}));
  // A whole sequence needs no wait, and a key after it is left for later.
  auto up = decode_input("\x1b[Aj", false);
  EXPECT_EQ(up.used, 3u);
  EXPECT_EQ(up.code, 0x4800);
}

TEST(TerminalKeys, OverlongOrBrokenSequencesAreDroppedWithoutLosingWhatFollows) {
  const std::vector<std::uint16_t> j = {0x246A};
  EXPECT_EQ(keys_in("\x1b[" + std::string(40, '1') + "~j"), j);
  EXPECT_EQ(keys_in("\x1b[12\rj"), (std::vector<std::uint16_t>{0x1C0D, 0x246A}));
  // However long a sequence grows, a few bytes of it are held at a time,
  // and none of it is a key; the key after it is.
  std::size_t held = 0;
  EXPECT_EQ(keys_in("\x1b[" + std::string(80'000, '1') + "~j", &held), j);
  EXPECT_EQ(keys_in("\x1b[" + std::string(80'000, ';') + "\x1b[Aj", &held),
            (std::vector<std::uint16_t>{0x4800, 0x246A}));
  EXPECT_LT(held, 100u);
  // One that never ends is dropped once nothing more comes.
  EXPECT_EQ(keys_in("\x1b[" + std::string(1000, '2')), std::vector<std::uint16_t>{});
}

TEST(TerminalKeys, APasteIsDroppedWhole) {
  std::string paste = "j\x1b\x03\x1a\x1b[0n\x1b[200~ kims\r";
  for (int i = 0; i < 10'000; ++i) paste += "pasted words ";
  std::size_t held = 0;
  // The keys before and after it are kept; nothing within it is a key, an
  // interrupt, a stop or an answer.
  EXPECT_EQ(keys_in("k\x1b[200~" + paste + "\x1b[201~\x1bOPs", &held),
            (std::vector<std::uint16_t>{0x256B, 0x3B00, 0x1F73}));
  EXPECT_LT(held, 10u);
  EXPECT_EQ(keys_in("\x1b[200~\x1b[201\x1b[201~\x1b[201~j"), (std::vector<std::uint16_t>{0x246A}));
  // A paste whose end never comes ends once nothing more comes.
  input_reader reader;
  std::vector<input> read;
  for (char c : std::string("\x1b[200~abc")) platform::term::read_byte(reader, c, read);
  platform::term::settle_input(reader, read);
  platform::term::read_byte(reader, 'j', read);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].code, 0x246A);
}

} // namespace
