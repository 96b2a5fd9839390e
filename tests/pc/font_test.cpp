#include "platform/pc/font.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

using platform::glyph;

// The rows of c's cell that hold at least one pixel, as a mask (bit r = row r).
unsigned used_rows(unsigned char c) {
  unsigned rows = 0;
  for (int r = 0; r < 8; ++r)
    if (glyph(c)[r] != 0) rows |= 1u << r;
  return rows;
}

bool is_blank(unsigned char c) {
  return used_rows(c) == 0;
}

TEST(Font, ColumnSevenIsEmptySoNeighboursNeverTouch) {
  for (int c = 32; c <= 126; ++c)
    for (int r = 0; r < 8; ++r) EXPECT_EQ(glyph(c)[r] & 0x01, 0) << "'" << char(c) << "' row " << r;
}

TEST(Font, SpaceIsEmptyAndEveryOtherPrintableHasPixels) {
  EXPECT_TRUE(is_blank(' '));
  for (int c = 33; c <= 126; ++c) EXPECT_FALSE(is_blank(c)) << "'" << char(c) << "'";
}

TEST(Font, CharactersOutsideThePrintableRangeAreEmpty) {
  for (int c : {0, 9, 31, 127, 128, 200, 255}) EXPECT_TRUE(is_blank(c)) << c;
}

TEST(Font, NoTwoPrintablesLookAlike) {
  for (int a = 32; a <= 126; ++a)
    for (int b = a + 1; b <= 126; ++b)
      EXPECT_NE(std::memcmp(glyph(a), glyph(b), 8), 0)
          << "'" << char(a) << "' and '" << char(b) << "'";
}

constexpr std::string_view capitals_and_digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::string_view descenders = "gjpqy";
constexpr std::string_view ascenders = "bdfhkl";
constexpr std::string_view x_height_only = "acemnorsuvwxz";

bool in(std::string_view set, char c) {
  return set.find(c) != std::string_view::npos;
}

constexpr unsigned row(int r) {
  return 1u << r;
}

// Capitals and digits share one cap height and baseline: rows 0 to 6, both ends reached.
TEST(Font, CapitalsAndDigitsFillRowsZeroToSix) {
  for (char c : capitals_and_digits) EXPECT_EQ(used_rows(c), 0x7Fu) << "'" << c << "'";
}

// Lower case: the body spans the x-height down to the baseline (row 6), descenders alone
// use row 7, ascenders reach the cap height and the short letters stay below the x-height.
TEST(Font, LowerCaseSharesXHeightBaselineAndDescenders) {
  for (char c = 'a'; c <= 'z'; ++c) {
    const unsigned used = used_rows(c);
    EXPECT_EQ((used & row(7)) != 0, in(descenders, c)) << "'" << c << "' row 7";
    EXPECT_NE(used & row(2), 0u) << "'" << c << "' reaches the x-height";
    EXPECT_TRUE(in(descenders, c) || (used & row(6))) << "'" << c << "' stands on the baseline";
    EXPECT_EQ((used & row(0)) != 0, in(ascenders, c) || c == 'i' || c == 'j')
        << "'" << c << "' row 0";
    EXPECT_TRUE(!in(x_height_only, c) || (used & (row(0) | row(1))) == 0)
        << "'" << c << "' rises above the x-height";
  }
}

// Pins the bit order (leftmost pixel in the top bit, top row first) on two glyphs
// whose shape tells left from right and top from bottom.
TEST(Font, RowsAreTopFirstWithTheLeftmostPixelInTheTopBit) {
  constexpr std::array<std::uint8_t, 8> L = {0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x7C, 0x00};
  constexpr std::array<std::uint8_t, 8> slash = {0x04, 0x08, 0x08, 0x10, 0x20, 0x20, 0x40, 0x00};
  EXPECT_EQ(std::memcmp(glyph('L'), L.data(), 8), 0);
  EXPECT_EQ(std::memcmp(glyph('/'), slash.data(), 8), 0);
}

} // namespace
