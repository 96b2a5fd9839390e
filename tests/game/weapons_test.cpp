#include "game/weapons.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "game/controls.h"
#include "game/loop.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/video.h"
#include "tests/draw/screen.h"
#include "tests/game/at_start.h"

namespace {

constexpr std::uint16_t space = 0x3920, up = 0x4800;

struct Weapons : at_start {
  bool screen_clear() {
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x)
        if (platform::pixel(x, y) != 0) return false;
    return true;
  }
};

TEST_F(Weapons, PhaserEndPointLiesOnTheLineThroughTheCrosshairBeyondTheBorder) {
  struct row {
    std::int16_t x, cx, cy, endx, endy;
  };
  // clang-format off
  const row rows[] = {
    //  ship  crosshair   end point
    {160,  170, 186,   320,  186},  // along the nose row, right
    {160,  150, 186,     0,  186},  // and left
    {160,  160,  50,   160,  -86},  // straight up, from the start values
    {160,  170, 180,   320,   90},
    {160,  161, 185,   319,   27},  // 158 passes
    { 10,  317,   2,   624, -182},  // one pass
    {160,  160, 186,   160,    0},  // on the nose: the middle of the top row
    { 10,   10, 186,   160,    0},
    {160,  159, 185,     0,   26},
    // Onto the border rows and columns the loop goes on; one further it stops.
    {160,  160,  93,   160,    0},
    {160,  160,  94,   160,  -90},
    {160,  239, 186,   397,  186},
    {161,  240, 186,   319,  186},
    {161,   81, 186,   -79,  186},
  };
  // clang-format on
  for (const row& r : rows) {
    SCOPED_TRACE(::testing::Message()
                 << "ship " << r.x << ", crosshair (" << r.cx << ", " << r.cy << ")");
    SetUp();
    g.x = r.x;
    g.cx = r.cx;
    g.cy = r.cy;
    press(up);
    EXPECT_EQ(g.lincordx, r.endx);
    EXPECT_EQ(g.lincordy, r.endy);
    EXPECT_EQ(g.diffx, r.x - r.cx);
    EXPECT_EQ(g.diffy, 186 - r.cy);
  }
}

TEST_F(Weapons, BeamIsDrawnFromTheNoseInColourTwoAndErased) {
  press(up); // from (160, 186) straight up through (160, 50)
  EXPECT_TRUE(screen_clear());
  for (int y = 0; y <= 186; ++y) EXPECT_EQ(drawtest::lit_pixel(160, y), 2) << y;
  EXPECT_EQ(drawtest::lit_pixel(160, 187), 0);
  EXPECT_EQ(drawtest::lit_pixel(159, 100), 0);
  EXPECT_EQ(drawtest::lit_pixel(161, 100), 0);
}

TEST_F(Weapons, BeamStopsAtTheCubeAndLeavesItAlone) {
  zemmx = 160;
  zemmy = 100;
  g.movezemm = 3;
  g.centered = 1;
  press(up);
  EXPECT_EQ(drawtest::lit_pixel(160, 122), 2);
  EXPECT_EQ(drawtest::lit_pixel(160, 121), 0);
  EXPECT_EQ(zemmx, 160);
  EXPECT_EQ(zemmy, 100);
  EXPECT_EQ(g.movezemm, 3);
  EXPECT_EQ(g.centered, 1);
}

TEST_F(Weapons, TorpedoesTakeTheLowestFreeSlotAtTheNoseBeforeTheShipMoves) {
  g.deltax = 1;
  press(space);
  shipstep(g);
  EXPECT_EQ(g.x, 161);
  press(space);
  press(space);
  EXPECT_EQ(g.photon, 1);
  EXPECT_EQ(g.photonx, 160);
  EXPECT_EQ(g.photony, 186);
  EXPECT_EQ(g.photon2, 2);
  EXPECT_EQ(g.photonx2, 161);
  EXPECT_EQ(g.photony2, 186);
  EXPECT_EQ(g.photon3, 2);
  EXPECT_EQ(g.photonx3, 161);
  // All three in flight: Space does nothing.
  g.x = 200;
  press(space);
  EXPECT_EQ(g.photonx, 160);
  EXPECT_EQ(g.photonx2, 161);
  EXPECT_EQ(g.photonx3, 161);
  // A freed slot is the next one filled, whichever it is.
  g.photon2 = 0;
  press(space);
  EXPECT_EQ(g.photon2, 2);
  EXPECT_EQ(g.photonx2, 200);
  g.photon = 0;
  g.photon3 = 0;
  press(space);
  EXPECT_EQ(g.photon, 1);
  EXPECT_EQ(g.photon3, 0);
}

TEST_F(Weapons, TorpedoAlternatesItsFiguresClimbingTwoRowsAFrameUntilItLeavesTheTop) {
  press(space); // slot 1: the plus first
  press(space); // slot 2: the X first
  g.photonx2 = 200;
  torpedoes(g);
  EXPECT_EQ(g.photon, 2);
  EXPECT_EQ(g.photony, 184);
  EXPECT_EQ(g.photon2, 1);
  EXPECT_EQ(g.photony2, 184);
  // The plus at (160, 184) and the X at (200, 184).
  EXPECT_EQ(platform::pixel(159, 184), 2);
  EXPECT_EQ(platform::pixel(160, 183), 2);
  EXPECT_EQ(platform::pixel(159, 183), 0);
  EXPECT_EQ(platform::pixel(199, 183), 2);
  EXPECT_EQ(platform::pixel(199, 184), 0);
  torpedoes(g);
  EXPECT_EQ(g.photony, 182);
  EXPECT_EQ(platform::pixel(159, 184), 0) << "the plus is gone";
  EXPECT_EQ(platform::pixel(159, 181), 2) << "an X two rows up";
  EXPECT_EQ(platform::pixel(160, 182), 2);
  for (int n = 3; n <= 93; ++n) torpedoes(g);
  EXPECT_EQ(g.photony, 0);
  EXPECT_NE(g.photon, 0);
  torpedoes(g); // the 94th: its figure at -2, off the screen
  EXPECT_EQ(g.photon, 0);
  EXPECT_EQ(g.photony, -2);
  EXPECT_EQ(g.photon2, 0);
  EXPECT_TRUE(screen_clear());
  // Free slots are not touched.
  torpedoes(g);
  EXPECT_EQ(g.photony, -2);
  // Row -1 is still in flight; the slot frees below it.
  g.photon = 1;
  g.photony = 1;
  torpedoes(g);
  EXPECT_EQ(g.photony, -1);
  EXPECT_EQ(g.photon, 2);
  torpedoes(g);
  EXPECT_EQ(g.photon, 0);
}

TEST_F(Weapons, HitSquareIncludesItsBorder) {
  zemmx = 100;
  zemmy = 60;
  struct row {
    std::int16_t x, y, hit;
  };
  // clang-format off
  const row rows[] = {
    {124,  60, 1}, {125,  60, 0},  // right
    { 76,  60, 1}, { 75,  60, 0},  // left
    {100,  84, 1}, {100,  85, 0},  // bottom
    {100,  36, 1}, {100,  35, 0},  // top
    {124,  36, 1}, {124,  84, 1}, { 76,  84, 1}, {125,  85, 0},  // corners
  };
  // clang-format on
  for (const row& r : rows) EXPECT_EQ(inzemm(r.x, r.y), r.hit) << r.x << ", " << r.y;
  zemmx = -100;
  zemmy = 0;
  EXPECT_EQ(inzemm(-100, 0), 1) << "the absent cube's square lies left of the screen";
  EXPECT_EQ(inzemm(0, 0), 0);
}

TEST_F(Weapons, TorpedoOnTheSquaresBorderBurstsOneColumnFurtherFliesOn) {
  zemmx = 100;
  zemmy = 60;
  g.movezemm = 2;
  g.photon = 1;
  g.photonx = 124;
  g.photony = 84;
  g.photon2 = 2;
  g.photonx2 = 125;
  g.photony2 = 84;
  torpedoes(g);
  EXPECT_EQ(g.photon, 0);
  EXPECT_EQ(g.photony, 82) << "a burst slot still climbs";
  EXPECT_EQ(drawtest::lit_pixel(124, 80), 2) << "the burst";
  EXPECT_EQ(platform::pixel(124, 80), 0) << "erased again";
  EXPECT_EQ(g.photon2, 1);
  EXPECT_EQ(g.photony2, 82);
  EXPECT_EQ(platform::pixel(125, 82), 2) << "the X drawn two rows up";
  // The cube is untouched.
  EXPECT_EQ(zemmx, 100);
  EXPECT_EQ(zemmy, 60);
  EXPECT_EQ(g.movezemm, 2);
}

TEST_F(Weapons, TorpedoLaunchedUnderTheCubeBurstsInItsLaunchFrameBeforeAnyFigure) {
  // Slot 1 would show the plus first, slot 2 the X.
  for (int slot = 1; slot <= 2; ++slot) {
    SCOPED_TRACE(slot);
    SetUp();
    zemmx = 170; // the square covers the nose (160, 186)
    zemmy = 163;
    if (slot == 2) { // slot 1 busy far from the cube
      g.photon = 1;
      g.photonx = 300;
      g.photony = 60;
    }
    press(space);
    torpedoes(g);
    EXPECT_EQ(slot == 1 ? g.photon : g.photon2, 0);
    EXPECT_EQ(slot == 1 ? g.photony : g.photony2, 184);
    // The small burst round (160, 186) reaches two rows up at most; a figure
    // at (160, 184) would show on row 183.
    EXPECT_EQ(drawtest::lit_pixel(160, 186), 2);
    for (int x = 150; x <= 170; ++x) {
      EXPECT_EQ(drawtest::lit_pixel(x, 183), 0) << x;
      for (int y = 176; y <= 196; ++y) EXPECT_EQ(platform::pixel(x, y), 0) << x << ", " << y;
    }
  }
}

} // namespace
