#include "game/cube.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "draw/plotter.h"
#include "game/loop.h"
#include "platform/graphics.h"
#include "platform/video.h"

namespace {

// The whole screen, pixel by pixel.
std::vector<int> screen() {
  std::vector<int> v;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) v.push_back(platform::pixel(x, y));
  return v;
}

// A game at its start values with the cube's two images. The cube's picture
// here is a solid square whose corners are marked, so that where it lands
// shows to the pixel.
struct cube : ::testing::Test {
  game g{};
  std::vector<std::uint8_t> picture, blank;
  void SetUp() override {
    platform::video_reset();
    restart(g);
    picture.resize(imagesize(250, 30, 298, 78));
    blank.resize(picture.size());
    getimage(250, 30, 298, 78, blank.data());
    for (int y = 30; y <= 78; ++y)
      for (int x = 250; x <= 298; ++x) mp(x, y, 1);
    mp(250, 30, 2);
    mp(298, 78, 3);
    getimage(250, 30, 298, 78, picture.data());
    platform::video_reset();
    g.zemmpic = picture.data();
    g.zemmpic2 = blank.data();
    g.poofzemm = 400;
  }
  void TearDown() override {
    zemmx = -100;
    zemmy = 0;
  }
  // The screen with nothing but the cube's picture centred at (x, y).
  std::vector<int> only_cube_at(int x, int y) {
    auto keep = screen();
    platform::video_reset();
    putimage(x - 24, y - 24, picture.data(), 0);
    auto want = screen();
    for (int yy = 0; yy < 200; ++yy)
      for (int xx = 0; xx < 320; ++xx) mp(xx, yy, keep[yy * 320 + xx]);
    return want;
  }
};

TEST_F(cube, EntersPlayUnseenWhenCounterReachesPoofzemm) {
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
  EXPECT_EQ(screen(), std::vector<int>(320 * 200, 0));
  g.counter = 401;
  appear(g);
  EXPECT_EQ(zemmx, 24);
}

TEST_F(cube, FirstDrawnOnTheFifthFrameBlankingTheSquareFirst) {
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
  EXPECT_EQ(screen(), only_cube_at(25, 24));
  EXPECT_EQ(platform::pixel(1, 0), 2);
  EXPECT_EQ(platform::pixel(49, 48), 3);
}

TEST_F(cube, PacedStepMovesThePictureAndTheFramesBetweenLeaveItAlone) {
  zemmx = 150;
  zemmy = 50;
  g.centered = 1;
  g.movezemm = 4;
  g.x = 100;
  putimage(150 - 24, 50 - 24, picture.data(), 0);
  cubestep(g);
  EXPECT_EQ(zemmx, 149);
  EXPECT_EQ(zemmy, 51);
  EXPECT_EQ(screen(), only_cube_at(149, 51)) << "no trace of the old place";
  mp(149, 51, 0); // a beam's erase inside the picture stays dark ...
  for (int frame = 1; frame <= 4; ++frame) cubestep(g);
  EXPECT_EQ(platform::pixel(149, 51), 0);
  EXPECT_EQ(zemmx, 149);
  cubestep(g); // ... until the next paced step
  EXPECT_EQ(zemmx, 148);
  EXPECT_EQ(screen(), only_cube_at(148, 52));
}

TEST_F(cube, DriftsRightAlongTheTopUntilTheCentreThenPursues) {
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
    EXPECT_EQ(screen(), only_cube_at(r.want_x, r.want_y));
  }
}

TEST_F(cube, LatchesAtTheCentreColumnInEveryFrame) {
  zemmx = 160;
  zemmy = 24;
  g.centered = 0;
  g.movezemm = 0;
  cubestep(g);
  EXPECT_EQ(g.movezemm, 1);
  EXPECT_EQ(g.centered, 1);
  EXPECT_EQ(zemmx, 160);
  EXPECT_EQ(screen(), std::vector<int>(320 * 200, 0)) << "no paced step, nothing drawn";
  // Once latched it stays so, off the centre column too.
  zemmx = 120;
  for (int frame = 2; frame <= 5; ++frame) cubestep(g);
  EXPECT_EQ(g.centered, 1);
  EXPECT_EQ(zemmx, 121) << "pursuing the ship at 160";
  EXPECT_EQ(zemmy, 25);
}

// Frames of the loop with the starfield, keys and weapons left out: the ship
// stands where it is. Returns the counter of each paced step and of the
// defeat.
struct timetable {
  std::int16_t appeared = 0, first_drawn = 0, centre = 0, defeat = 0;
  int centre_step = 0, defeat_step = 0;
};
timetable run(game& g) {
  timetable t;
  int steps = 0;
  while (g.counter < 3000) {
    ++g.counter;
    appear(g);
    if (zemmy != 0 && t.appeared == 0) t.appeared = g.counter;
    std::int16_t was = g.movezemm;
    cubestep(g);
    if (zemmy != 0 && was == 4) {
      ++steps;
      if (t.first_drawn == 0) t.first_drawn = g.counter;
      if (zemmx == 160 && t.centre == 0) {
        t.centre = g.counter;
        t.centre_step = steps;
      }
    }
    if (g.y - 5 == zemmy + 24 && zemmx - 24 < g.x && zemmx + 24 > g.x) {
      t.defeat = g.counter;
      t.defeat_step = steps;
      break;
    }
  }
  return t;
}

TEST_F(cube, TimetableWithTheShipLeftAtItsStart) {
  struct row {
    std::int16_t poofzemm, appeared, first_drawn, centre, defeat;
  };
  for (row r : {row{400, 400, 404, 1079, 1769}, row{200, 200, 204, 879, 1569}}) {
    SCOPED_TRACE(r.poofzemm);
    SetUp();
    g.poofzemm = r.poofzemm;
    timetable t = run(g);
    EXPECT_EQ(t.appeared, r.appeared);
    EXPECT_EQ(t.first_drawn, r.first_drawn);
    EXPECT_EQ(t.centre, r.centre);
    EXPECT_EQ(t.centre_step, 136);
    EXPECT_EQ(t.defeat, r.defeat);
    EXPECT_EQ(t.defeat_step, 274);
    EXPECT_EQ(zemmy, 163);
    EXPECT_EQ(zemmx, 160);
  }
}

} // namespace
