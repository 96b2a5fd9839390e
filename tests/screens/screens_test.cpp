#include "screens/screens.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "draw/plotter.h"
#include "draw/sprites.h"
#include "platform/pc/graphics.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/machine.h"
#include "platform/pc/video.h"
#include "platform/run/script.h"
#include "tests/draw/screen.h"
#include "tests/screens/wording.h"

namespace {

using drawtest::picture;

// Where a screen's lines go, as the screens' tables give them: the colour set
// last before the line, the first character's top-left corner and the number
// of characters.
struct place {
  int colour, x, y, n;
};

// clang-format off
const std::vector<place> title_places = {
  {2,  55,   0, 22}, {2,  47,  20, 29}, {1,  25,  35, 31}, {1,  10,  45, 37},
  {1,  10,  55, 34}, {1,  10,  65, 32}, {1,  10,  75, 34}, {1,  10,  85, 29},
  {3, 100, 100,  9}, {3,  10, 110, 36}, {3,  37, 119,  1}, {3,  25, 124, 35},
  {3,  37, 129,  1}, {3,  10, 138, 27}, {3,  10, 148, 35}, {3,  10, 158, 36},
  {3,  10, 168, 20}, {3,  10, 178, 19}, {1,  55, 192, 22},
};
const std::vector<place> speed_places = {
  {2,  30,   0, 25}, {2,  30,  10, 27}, {2,  10,  30, 25}, {2,  10,  40, 21},
  {2,  10,  60, 15}, {2,  10,  70, 21}, {2,  10,  80, 20}, {2,  10,  90, 20},
  {2,  10, 100, 20}, {2,  10, 110, 20}, {2,  10, 120, 11}, {2,  10, 130, 20},
};
const std::vector<place> closing_places = {
  {3,  30,   0, 33}, {3,  10,  10, 37}, {3,  10,  20, 30}, {3,  10,  30, 22},
  {1,  30,  40, 30}, {1,  10,  50, 37}, {1,  10,  60, 32}, {1,  10,  70, 36},
  {1,  10,  80, 38}, {2,  85,  95, 15}, {3,  10, 110, 33}, {3,  10, 120, 35},
  {2,  10, 140, 34}, {2,  30, 150, 32}, {2,  10, 160,  7}, {3, 100, 164, 24},
  {3, 108, 174, 20}, {1,  55, 190, 21},
};
// The hint pages: every page line at x 75 in colour 2, then the last line.
const std::vector<std::vector<place>> page_places = {
  {{2, 75, 50, 24}, {2, 75, 60, 22}, {2, 75, 70, 24}},
  {{2, 75, 50, 12}, {2, 75, 60, 15}, {2, 75, 70, 20}},
  {{2, 75, 50, 21}, {2, 75, 60, 23}, {2, 75, 70, 19}, {2, 75, 80, 24}},
  {{2, 75, 50, 21}, {2, 75, 60, 12}},
};
const place last_hint_place = {1, 75, 100, 25};
// The defeat message has no colour of its own: 0 here stands for the one in
// force.
const std::vector<place> defeat_places = {{0, 135, 75, 13}, {0, 135, 85, 11}, {0, 135, 95, 9}};
// clang-format on

// Writes the plain words of `words` at the places with outtextxy.
void write(const std::vector<place>& places, const std::vector<texts::line>& words) {
  ASSERT_EQ(places.size(), words.size());
  for (std::size_t i = 0; i < places.size(); ++i) {
    const place& p = places[i];
    ASSERT_EQ(std::strlen(words[i].plain), std::size_t(p.n)) << "line " << i + 1;
    if (p.colour != 0) setcolor(static_cast<std::int16_t>(p.colour));
    outtextxy(static_cast<std::int16_t>(p.x), static_cast<std::int16_t>(p.y), words[i].plain);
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
  write(title_places, wording::of<texts::title>());
  picture lines = drawtest::screen();
  platform::video_reset();
  ship_with_stars();
  setcolor(3);
  write(title_places, wording::of<texts::title>());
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
  write(speed_places, wording::of<texts::speed>());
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
  write(speed_places, wording::of<texts::speed>());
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
      ASSERT_EQ(page_places[e.page].size(), e.lines);
      write(page_places[e.page], page_words()[e.page]);
    }
    write({last_hint_place}, wording::of<texts::hintend>());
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
  write(closing_places, wording::of<texts::closing>());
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
    write(defeat_places, wording::of<texts::defeat>());
    picture want = drawtest::screen();

    busy_screen();
    setcolor(static_cast<std::int16_t>(colour));
    defeatmessage(); // no wait either: the keyboard is empty
    EXPECT_TRUE(drawtest::screen_is(want)) << colour;
    EXPECT_EQ(getcolor(), colour);
  }
}

} // namespace
