#include "screens/clug.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "platform/pc/graphics.h"
#include "platform/pc/video.h"
#include "screens/texts.h"
#include "tests/draw/screen.h"
#include "tests/screens/wording.h"

namespace {

using drawtest::picture;

// The picture that outtextxy gives for `plain` at each of the places, in
// `colour`, on a cleared screen.
picture written(const char* plain, int colour, std::initializer_list<std::pair<int, int>> at) {
  platform::video_reset();
  setcolor(static_cast<std::int16_t>(colour));
  for (auto [x, y] : at)
    outtextxy(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), plain);
  return drawtest::screen();
}

TEST(Scramble, NoPrintableTextThatFitsTheBufferGetsAZeroByte) {
  // The worst cases: a space at the first place (smallest byte) and '~' at
  // the last place of a 79-character text (largest byte, 255).
  constexpr auto s = texts::scramble(
      "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~ ");
  EXPECT_EQ(static_cast<unsigned char>(s[0]), ' ' + texts::base);
  EXPECT_EQ(static_cast<unsigned char>(s[78]), 255);
  for (std::size_t k = 0; k < 79; ++k) EXPECT_NE(s[k], 0) << k;
  EXPECT_EQ(s[79], 0);
}

class Clug : public ::testing::Test {
protected:
  void SetUp() override { platform::video_reset(); }
};

TEST_F(Clug, DrawsEveryStoredTextAsItsWordsAtItsPlaceInItsColour) {
  auto all = wording::all();
  ASSERT_EQ(all.size(), 65u);
  for (const auto& [plain, kept] : all) {
    picture want = written(plain.plain, plain.color, {{plain.x, plain.y}});
    platform::video_reset();
    setcolor(kept->color);
    clug(kept->x, kept->y, kept->stored.data());
    EXPECT_TRUE(drawtest::screen_is(want)) << plain.plain;
  }
}

TEST_F(Clug, DrawsAOneCharacterTextAsThatCharacter) {
  // A one-character text is shifted by the offset alone; '!' and '~' sit next
  // to characters that have no strokes, so a shift by one more or one less
  // leaves the cell empty.
  constexpr const char* plains[] = {"!", "~", "A", "|"};
  constexpr std::array<char, texts::buffer> stored[] = {texts::scramble("!"), texts::scramble("~"),
                                                        texts::scramble("A"), texts::scramble("|")};
  for (int i = 0; i < 4; ++i) {
    picture want = written(plains[i], 3, {{100, 50}});
    platform::video_reset();
    setcolor(3);
    clug(100, 50, stored[i].data());
    EXPECT_TRUE(drawtest::screen_is(want)) << plains[i];
  }
}

TEST_F(Clug, DrawsALongTextThatFillsTheBuffer) {
  // 79 characters and the terminator: the whole buffer. The text is wider
  // than the screen, so it is drawn twice, the second time shifted left by 40
  // cells to show its second half.
  constexpr char plain[] =
      "~ 0123456789 !\"#$%&'()*+,-./:;<=>? @ABCDEFGHIJKLMNOPQRSTUVWXYZ  [\\]^_`abcde {|}";
  static_assert(sizeof(plain) == texts::buffer);
  picture want = written(plain, 2, {{0, 20}, {-320, 40}});
  platform::video_reset();
  setcolor(2);
  constexpr auto s = texts::scramble(plain);
  clug(0, 20, s.data());
  clug(-320, 40, s.data());
  EXPECT_TRUE(drawtest::screen_is(want));
}

TEST_F(Clug, DrawsInTheColourInForceAndLeavesItAndTheStoredTextAlone) {
  constexpr char plain[] = "Gridfall";
  picture want = written(plain, 1, {{10, 10}, {10, 30}});
  platform::video_reset();
  setcolor(1);
  auto s = texts::scramble("Gridfall");
  auto before = s;
  clug(10, 10, s.data());
  EXPECT_EQ(getcolor(), 1);
  clug(10, 30, s.data());
  EXPECT_EQ(getcolor(), 1);
  EXPECT_TRUE(drawtest::screen_is(want));
  EXPECT_EQ(s, before);
}

} // namespace
