// The BIOS codes of a US keyboard that every host makes its keys into.
#include <gtest/gtest.h>

#include "platform/pc/keys.h"

using namespace platform;

// Each code has the key's scan code in the high byte and its character, or 0, in the low one. Ctrl
// turns Enter's 0x1C0D into 0x1C0A, which changes only the character. A function key has no
// character, so the modifier moves its scan code instead: F1 to F10 run from 0x3B plain, 0x54 with
// Shift, 0x5E with Ctrl and 0x68 with Alt. F5 is four on from F1, so Alt gives 0x68 + 4 = 0x6C.
TEST(Keys, KeysWithoutACharacterGiveTheirBiosCodesWithEachModifier) {
  struct row {
    pc_key key;
    key_mods mods;
    std::uint16_t code;
  };
  constexpr key_mods none{}, shift{true, false, false}, ctrl{false, true, false},
      alt{false, false, true};
  const row rows[] = {
      {pc_key::esc, none, 0x011B},
      {pc_key::enter, none, 0x1C0D},
      {pc_key::enter, ctrl, 0x1C0A},
      {pc_key::tab, none, 0x0F09},
      {pc_key::tab, shift, 0x0F00},
      {pc_key::backspace, none, 0x0E08},
      {pc_key::backspace, ctrl, 0x0E7F},
      {pc_key::space, none, 0x3920},
      {pc_key::up, none, 0x4800},
      {pc_key::down, shift, 0x5000},
      {pc_key::left, none, 0x4B00},
      {pc_key::right, ctrl, 0x4D00},
      {pc_key::home, none, 0x4700},
      {pc_key::end, none, 0x4F00},
      {pc_key::pgup, none, 0x4900},
      {pc_key::pgdn, none, 0x5100},
      {pc_key::ins, none, 0x5200},
      {pc_key::del, none, 0x5300},
      {pc_key::f1, none, 0x3B00},
      {pc_key::f1, shift, 0x5400},
      {pc_key::f1, ctrl, 0x5E00},
      {pc_key::f1, alt, 0x6800},
      {pc_key::f10, none, 0x4400},
      {pc_key::f10, shift, 0x5D00},
      {pc_key::f10, ctrl, 0x6700},
      {pc_key::f10, alt, 0x7100},
      {pc_key::f5, {true, true, true}, 0x6C00}, // Alt before Ctrl before Shift
      {pc_key::f5, {true, true, false}, 0x6200},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(bios_code(r.key, r.mods), r.code) << name_of(r.key) << " shift " << r.mods.shift
                                                << " ctrl " << r.mods.ctrl << " alt " << r.mods.alt;
  }
}

TEST(Keys, NamesAndKeysGoBothWays) {
  // Walks the keys by their enum values, so they must run without gaps from 0, and a key declared
  // after f10 would not be tried.
  for (int k = 0; k <= static_cast<int>(pc_key::f10); ++k) {
    auto key = static_cast<pc_key>(k);
    EXPECT_EQ(key_named(name_of(key)), key) << name_of(key);
  }
  EXPECT_FALSE(key_named("escape"));
  EXPECT_FALSE(key_named("F1")) << "names are lower case";
}

// The case of the letter makes no difference. Ctrl puts its place in the alphabet in the low byte:
// Z is the 26th, 0x1A, under scan code 0x2C. Alt leaves that byte 0.
TEST(Keys, LettersWithCtrlOrAltGiveTheirControlCharacterOrScanCodeAlone) {
  constexpr key_mods ctrl{false, true, false}, alt{false, false, true};
  EXPECT_EQ(letter_code('a', ctrl), 0x1E01);
  EXPECT_EQ(letter_code('Z', ctrl), 0x2C1A);
  EXPECT_EQ(letter_code('j', alt), 0x2400);
  EXPECT_EQ(letter_code('S', alt), 0x1F00);
  // No code comes back without a modifier, with Ctrl and Alt together, or for a non-letter. '['
  // follows 'Z' in ASCII, so it catches a range check that is one too wide.
  EXPECT_FALSE(letter_code('a', {}));
  EXPECT_FALSE(letter_code('a', {false, true, true}));
  EXPECT_FALSE(letter_code('1', ctrl));
  EXPECT_FALSE(letter_code('[', alt));
}
