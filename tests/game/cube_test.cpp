#include "game/cube.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "draw/plotter.h"
#include "game/loop.h"
#include "platform/pc/graphics.h"
#include "platform/pc/video.h"
#include "tests/draw/screen.h"
#include "tests/game/at_start.h"
#include "tests/support/harness.h"

namespace {

using drawtest::picture;

// A game at its start values with the cube's two images. The cube's picture
// here is a solid square whose corners are marked, so that where it lands
// shows to the pixel.
struct Cube : at_start {
  std::vector<std::uint8_t> image, blank;
  void SetUp() override {
    at_start::SetUp();
    image.resize(imagesize(250, 30, 298, 78));
    blank.resize(image.size());
    getimage(250, 30, 298, 78, blank.data());
    for (int y = 30; y <= 78; ++y)
      for (int x = 250; x <= 298; ++x) mp(x, y, 1);
    mp(250, 30, 2);
    mp(298, 78, 3);
    getimage(250, 30, 298, 78, image.data());
    platform::video_reset();
    g.zemmpic = image.data();
    g.zemmpic2 = blank.data();
    g.poofzemm = 400;
  }
  // The screen with nothing but the cube's picture centred at (x, y).
  picture only_cube_at(int x, int y) {
    picture keep = drawtest::screen();
    platform::video_reset();
    putimage(x - 24, y - 24, image.data(), 0);
    picture want = drawtest::screen();
    std::memcpy(platform::video_memory, keep.bytes.data(), platform::video_size);
    return want;
  }
};

TEST_F(Cube, EntersPlayUnseenWhenCounterReachesPoofzemm) {
  g.centered = 1;
  g.counter = 399;
  appear(g);
  EXPECT_EQ(zemmx, -100);
  EXPECT_EQ(zemmy, 0);
  cubestep(g);
  EXPECT_EQ(g.movezemm, 0) << "no cube, no pacing";
  g.counter = 400;
  appear(g);
  EXPECT_EQ(zemmx, 24);
  EXPECT_EQ(zemmy, 24);
  EXPECT_EQ(g.centered, 0);
  EXPECT_EQ(g.movezemm, 0);
  EXPECT_TRUE(drawtest::screen_is(picture{}));
  g.counter = 401;
  appear(g);
  EXPECT_EQ(zemmx, 24);
}

TEST_F(Cube, FirstDrawnOnTheFifthFrameBlankingTheSquareFirst) {
  g.counter = 400;
  appear(g);
  mp(0, 5, 3);   // in the blanked square, left of the picture
  mp(49, 0, 3);  // under the picture
  mp(49, 49, 3); // below both
  for (int frame = 1; frame <= 4; ++frame) {
    cubestep(g);
    EXPECT_EQ(g.movezemm, frame);
  }
  EXPECT_EQ(platform::pixel(0, 5), 3) << "nothing is drawn before the paced step";
  EXPECT_EQ(platform::pixel(1, 0), 0);
  cubestep(g);
  EXPECT_EQ(g.movezemm, 0);
  EXPECT_EQ(zemmx, 25);
  EXPECT_EQ(zemmy, 24);
  EXPECT_EQ(g.centered, 0);
  mp(49, 49, 0);
  EXPECT_TRUE(drawtest::screen_is(only_cube_at(25, 24)));
  EXPECT_EQ(platform::pixel(1, 0), 2);
  EXPECT_EQ(platform::pixel(49, 48), 3);
}

TEST_F(Cube, PacedStepMovesThePictureAndTheFramesBetweenLeaveItAlone) {
  zemmx = 150;
  zemmy = 50;
  g.centered = 1;
  g.movezemm = 4;
  g.x = 100;
  putimage(150 - 24, 50 - 24, image.data(), 0);
  cubestep(g);
  EXPECT_EQ(zemmx, 149);
  EXPECT_EQ(zemmy, 51);
  EXPECT_TRUE(drawtest::screen_is(only_cube_at(149, 51))) << "no trace of the old place";
  mp(149, 51, 0); // a beam's erase inside the picture stays dark ...
  for (int frame = 1; frame <= 4; ++frame) cubestep(g);
  EXPECT_EQ(platform::pixel(149, 51), 0);
  EXPECT_EQ(zemmx, 149);
  cubestep(g); // ... until the next paced step
  EXPECT_EQ(zemmx, 148);
  EXPECT_TRUE(drawtest::screen_is(only_cube_at(148, 52)));
}

TEST_F(Cube, DriftsRightAlongTheTopUntilTheCentreThenPursues) {
  struct row {
    std::int16_t shipx, zemmx, zemmy, centered;
    std::int16_t want_x, want_y, want_centered;
  };
  // clang-format off
  const row rows[] = {
    // ship  cube x   y  centered    after
    { 10,    100,   24,  0,         101,  24, 0},  // drifting: the ship is ignored
    {310,    158,   24,  0,         159,  24, 0},
    {100,    159,   24,  0,         159,  25, 1},  // reaches 160: first pursuit at once
    {160,    159,   24,  0,         160,  25, 1},
    {200,    159,   24,  0,         161,  25, 1},
    {100,    150,   50,  1,         149,  51, 1},  // toward the ship's column
    {200,    150,   50,  1,         151,  51, 1},
    {150,    150,   50,  1,         150,  51, 1},  // on it: only down
    {151,    150,   50,  1,         151,  51, 1},
    {100,    150,  162,  1,         149, 163, 1},
    {100,    150,  163,  1,         149, 163, 1},  // holding at y - 29
    { 10,     24,  100,  1,          24, 101, 1},  // the side clamps
    {310,    295,  100,  1,         295, 101, 1},
    { 10,     25,  163,  1,          24, 163, 1},
  };
  // clang-format on
  for (const row& r : rows) {
    SCOPED_TRACE(::testing::Message() << "ship " << r.shipx << ", cube (" << r.zemmx << ", "
                                      << r.zemmy << ") centered " << r.centered);
    SetUp();
    g.x = r.shipx;
    zemmx = r.zemmx;
    zemmy = r.zemmy;
    g.centered = r.centered;
    g.movezemm = 4;
    cubestep(g);
    EXPECT_EQ(zemmx, r.want_x);
    EXPECT_EQ(zemmy, r.want_y);
    EXPECT_EQ(g.centered, r.want_centered);
    EXPECT_TRUE(drawtest::screen_is(only_cube_at(r.want_x, r.want_y)));
  }
}

TEST_F(Cube, LatchesAtTheCentreColumnInEveryFrame) {
  zemmx = 160;
  zemmy = 24;
  g.centered = 0;
  g.movezemm = 0;
  cubestep(g);
  EXPECT_EQ(g.movezemm, 1);
  EXPECT_EQ(g.centered, 1);
  EXPECT_EQ(zemmx, 160);
  EXPECT_TRUE(drawtest::screen_is(picture{})) << "no paced step, nothing drawn";
  // Once latched it stays so, off the centre column too.
  zemmx = 120;
  for (int frame = 2; frame <= 5; ++frame) cubestep(g);
  EXPECT_EQ(g.centered, 1);
  EXPECT_EQ(zemmx, 121) << "pursuing the ship at 160";
  EXPECT_EQ(zemmy, 25);
}

// Whole runs of the game, which leave the cube's globals as the run ended.
struct CubeTimetable : ::testing::Test {
  void TearDown() override {
    zemmx = -100;
    zemmy = 0;
  }
};

// The whole game with the ship left at its start column: when the cube enters
// play, is first drawn, reaches the centre column and comes down on the ship.
TEST_F(CubeTimetable, WithTheShipLeftAtItsStart) {
  struct row {
    const char* speed;
    long appears;
  };
  for (row r : {row{"2", 400}, row{"0", 200}}) {
    SCOPED_TRACE(r.speed);
    auto run = harness::run(std::string("at 0 key space\nat 0 key ") + r.speed + "\nend 1900\n");
    ASSERT_GE(run.frames.size(), 1800u);
    // Frame n of the run is the frame in which counter is n.
    auto at = [&](long counter) -> const harness::frame& { return run.frames[counter - 1]; };
    EXPECT_EQ(at(r.appears - 1).at("zemmy"), 0);
    EXPECT_EQ(at(r.appears).at("zemmx"), 24);
    EXPECT_EQ(at(r.appears).at("zemmy"), 24);
    EXPECT_EQ(at(r.appears).at("movezemm"), 1);
    EXPECT_EQ(at(r.appears + 3).at("zemmx"), 24);
    EXPECT_EQ(at(r.appears + 4).at("zemmx"), 25) << "first paced step";
    EXPECT_EQ(at(r.appears + 4).at("movezemm"), 0);
    // Paced step k comes at counter appears - 1 + 5k.
    long centre = r.appears - 1 + 5 * 136, last = r.appears - 1 + 5 * 274;
    EXPECT_EQ(at(centre - 1).at("zemmx"), 159);
    EXPECT_EQ(at(centre - 1).at("centered"), 0);
    EXPECT_EQ(at(centre).at("zemmx"), 160);
    EXPECT_EQ(at(centre).at("zemmy"), 25);
    EXPECT_EQ(at(centre).at("centered"), 1);
    EXPECT_EQ(at(last - 1).at("zemmy"), 162);
    EXPECT_EQ(at(last).at("defeat"), 1);
    EXPECT_EQ(run.find("defeat", 1), &at(last)) << "no earlier defeat";
  }
}

TEST_F(CubeTimetable, FirstPictureHasItsTopLeftCornerAtOneZero) {
  auto run = harness::run("at 0 key space\nat 0 key 2\nend 405\n");
  ASSERT_EQ(run.frames.size(), 404u);
  // The grid of the cube's picture over columns 1 to 49 and rows 0 to 48, and
  // column 0 blanked by the paced step's erase.
  for (int y = 0; y <= 48; ++y) {
    EXPECT_EQ(platform::pixel(0, y), 0) << y;
    for (int x = 1; x <= 49; ++x) {
      int i = x - 1, j = y;
      ASSERT_EQ(platform::pixel(x, y), i % 2 == 0 || j % 2 == 0 ? 1 : 0) << x << ", " << y;
    }
  }
}

} // namespace
