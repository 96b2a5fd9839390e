#include "screens/screens.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "draw/plotter.h"
#include "draw/sprites.h"
#include "platform/pc/graphics.h"
#include "platform/pc/host.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/stop.h"
#include "platform/pc/video.h"
#include "platform/run/script.h"
#include "tests/draw/screen.h"
#include "tests/screens/wording.h"

namespace {

using drawtest::picture;

// Writes the plain words of `lines` at their places with outtextxy, each in
// its colour, or in the colour in force.
enum class colours { own, in_force };
void write(const std::vector<texts::line>& lines, colours c = colours::own) {
  for (const auto& line : lines) {
    ASSERT_EQ(std::strlen(line.plain), std::size_t(line.length)) << line.plain;
    // Every line lies on the screen whole.
    EXPECT_GE(line.x, 0) << line.plain;
    EXPECT_LE(line.x + 8 * line.length, 320) << line.plain;
    EXPECT_GE(line.y, 0) << line.plain;
    EXPECT_LE(line.y + 8, 200) << line.plain;
    if (c == colours::own) setcolor(line.color);
    outtextxy(line.x, line.y, line.plain);
  }
}

// The ship and the three pixels of the title and closing screens.
void ship_with_stars() {
  enterprise(290, 100, 1, 2, 3);
  mp(300, 90, 1);
  mp(280, 95, 2);
  mp(310, 105, 3);
}

std::uint16_t key(const char* name) {
  return *platform::key_code(name);
}

class Screens : public ::testing::Test {
protected:
  void SetUp() override {
    platform::video_reset();
    platform::keyboard_reset();
    setcolor(3);
  }
  void TearDown() override { platform::keyboard_reset(); }

  // A screen with something on it, to show what a screen clears or keeps.
  static void busy_screen() {
    drawtest::fill_screen(0);
    for (int y = 0; y < 200; y += 3)
      for (int x = y % 7; x < 320; x += 5) mp(x, y, (x + y) % 4);
  }
};

TEST_F(Screens, TitleClearsDrawsEveryLineAtItsPlaceThenWaits) {
  write(wording::of<texts::title>());
  picture lines = drawtest::screen();
  platform::video_reset();
  ship_with_stars();
  setcolor(3);
  write(wording::of<texts::title>());
  picture want = drawtest::screen();

  // The ship and its stars lie clear of every line.
  platform::video_reset();
  ship_with_stars();
  picture ship = drawtest::screen();
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      if (ship.at(x, y) != 0) {
        EXPECT_EQ(lines.at(x, y), 0) << x << "," << y;
      }

  busy_screen();
  EXPECT_THROW(openingscreen(), platform::run_stopped); // no key: it waits
  EXPECT_TRUE(drawtest::screen_is(want));
  EXPECT_EQ(getcolor(), 1);
}

TEST_F(Screens, TitleTakesOneKeyOfAnyKindAndLeavesTheRest) {
  for (const char* first : {"esc", "f1", "up", "x"}) {
    platform::keyboard_reset();
    platform::key_push(key(first));
    platform::key_push(key("5"));
    openingscreen();
    ASSERT_TRUE(platform::key_waiting()) << first;
    EXPECT_EQ(platform::key_pop(), key("5")) << first;
    EXPECT_FALSE(platform::key_waiting()) << first;
  }
}

TEST_F(Screens, SpeedScreenDrawsOverTheCubeAndReturnsAtOnce) {
  zemm(250, 30, 1);
  enterprise(270, 180, 1, 2, 3);
  write(wording::of<texts::speed>());
  picture want = drawtest::screen();

  platform::video_reset();
  setcolor(3);
  zemm(250, 30, 1);
  speedscreen(); // an empty keyboard: a wait would throw
  EXPECT_TRUE(drawtest::screen_is(want));
  EXPECT_EQ(getcolor(), 2);
}

TEST_F(Screens, SpeedScreenOnAClearedScreenShowsTheShipAndTheTextsAlone) {
  enterprise(270, 180, 1, 2, 3);
  write(wording::of<texts::speed>());
  picture want = drawtest::screen();
  platform::video_reset();
  speedscreen();
  EXPECT_TRUE(drawtest::screen_is(want));
  // Nothing of it touches the cube's square or lies below the last line but
  // the ship.
  picture got = drawtest::screen();
  for (int y = 30; y <= 78; ++y)
    for (int x = 250; x <= 298; ++x) EXPECT_EQ(got.at(x, y), 0) << x << "," << y;
}

const std::vector<std::vector<texts::line>>& page_words() {
  static const std::vector<std::vector<texts::line>> w = {
      wording::of<texts::hint0>(), wording::of<texts::hint1>(), wording::of<texts::hint2>(),
      wording::of<texts::hint3>()};
  return w;
}

TEST_F(Screens, HintPageDrawsItsLinesAndTheLastLineOverTheWindowAndTakesOneKey) {
  struct example {
    std::int16_t t;
    int page; // -1: none
    std::size_t lines;
  };
  for (example e : {example{0, 0, 3},
                    {1, 1, 3},
                    {2, 2, 4},
                    {3, 3, 2},
                    {-1, -1, 0},
                    {4, -1, 0},
                    {-32768, -1, 0},
                    {32767, -1, 0}}) {
    SCOPED_TRACE(e.t);
    busy_screen();
    if (e.page >= 0) {
      ASSERT_EQ(page_words()[e.page].size(), e.lines);
      write(page_words()[e.page]);
    }
    write(wording::of<texts::hintend>());
    picture want = drawtest::screen();

    busy_screen();
    platform::keyboard_reset();
    platform::key_push(key("f1"));
    platform::key_push(key("esc"));
    setcolor(3);
    hints(e.t);
    EXPECT_TRUE(drawtest::screen_is(want));
    EXPECT_EQ(getcolor(), 1);
    ASSERT_TRUE(platform::key_waiting());
    EXPECT_EQ(platform::key_pop(), key("esc"));
    EXPECT_FALSE(platform::key_waiting());
  }
}

TEST_F(Screens, HintPageWaitsForItsKey) {
  EXPECT_THROW(hints(0), platform::run_stopped);
  EXPECT_THROW(hints(-1), platform::run_stopped);
}

TEST_F(Screens, ClosingClearsDrawsEveryLineAtItsPlaceThenWaits) {
  ship_with_stars();
  write(wording::of<texts::closing>());
  picture want = drawtest::screen();

  busy_screen();
  EXPECT_THROW(closingscreen(), platform::run_stopped);
  EXPECT_TRUE(drawtest::screen_is(want));

  // A key typed ahead ends it at once; only that key is taken.
  platform::key_push(key("a"));
  platform::key_push(key("b"));
  closingscreen();
  EXPECT_TRUE(drawtest::screen_is(want));
  EXPECT_EQ(platform::key_pop(), key("b"));
}

TEST_F(Screens, DefeatMessageDrawsThreeLinesOverThePictureInTheColourInForce) {
  for (int colour : {2, 1}) {
    busy_screen();
    setcolor(static_cast<std::int16_t>(colour));
    write(wording::of<texts::defeat>(), colours::in_force);
    picture want = drawtest::screen();

    busy_screen();
    setcolor(static_cast<std::int16_t>(colour));
    defeatmessage(); // no wait either: the keyboard is empty
    EXPECT_TRUE(drawtest::screen_is(want)) << colour;
    EXPECT_EQ(getcolor(), colour);
  }
}

} // namespace
