#include "draw/sprites.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "draw/plotter.h"
#include "platform/pc/video.h"
#include "tests/draw/screen.h"

namespace {

using drawtest::picture;

// A pixel of a figure: its offset from the reference point and the colour it
// takes.
struct dot {
  int dx, dy, colour;
};
using figure = std::vector<dot>;

// The row dy of a figure: the given dx in one colour.
void row(figure& f, int dy, std::initializer_list<int> dxs, int colour) {
  for (int dx : dxs) f.push_back({dx, dy, colour});
}
void span(figure& f, int dy, int from, int to, int colour) {
  for (int dx = from; dx <= to; ++dx) f.push_back({dx, dy, colour});
}

// The ship in the game's colours: W 3, M 2, C 1, listed row by row.
figure ship(int c = 1, int m = 2, int w = 3) {
  figure f;
  span(f, -4, -1, 1, w);
  span(f, -3, -2, 2, w);
  row(f, -2, {-2, -1, 1, 2}, w);
  row(f, -2, {0}, c);
  span(f, -1, -2, 2, w);
  row(f, 0, {-1, 1}, w);
  row(f, 0, {0}, m);
  row(f, 1, {-3, 3}, m);
  span(f, 1, -1, 1, w);
  row(f, 2, {-3, -1, 0, 1, 3}, w);
  span(f, 3, -3, 3, w);
  row(f, 4, {-3, -1, 0, 1, 3}, w);
  row(f, 5, {-3, 0, 3}, w);
  row(f, 6, {-3, 3}, w);
  return f;
}

figure shield_outline(int c) {
  figure f;
  span(f, -7, -2, 2, c);
  row(f, -6, {-4, -3, 3, 4}, c);
  row(f, -5, {-5, 5}, c);
  row(f, -4, {-6, 6}, c);
  row(f, -3, {-7, 7}, c);
  for (int dy = -2; dy <= 2; ++dy) row(f, dy, {-8, 8}, c);
  row(f, 3, {-7, 7}, c);
  row(f, 4, {-6, 6}, c);
  row(f, 5, {-5, 5}, c);
  row(f, 6, {-4, 4}, c);
  span(f, 7, -3, 3, c);
  return f;
}

figure crosshair(int c) {
  return {{0, -2, c}, {-2, 0, c}, {2, 0, c}, {0, 2, c}};
}
figure xfigure(int c) {
  return {{-1, -1, c}, {1, -1, c}, {0, 0, c}, {-1, 1, c}, {1, 1, c}};
}
figure plusfigure(int c) {
  return {{0, -1, c}, {-1, 0, c}, {0, 0, c}, {1, 0, c}, {0, 1, c}};
}

// The figure at (x, y) on the given picture; off-screen pixels are dropped.
picture with(picture p, const figure& f, int x, int y) {
  for (const auto& d : f) p.set(x + d.dx, y + d.dy, d.colour);
  return p;
}

int visible(const figure& f, int x, int y) {
  int n = 0;
  for (const auto& d : f) n += drawtest::on_screen(x + d.dx, y + d.dy);
  return n;
}

class Sprites : public ::testing::Test {
protected:
  void SetUp() override { platform::video_reset(); }
};

TEST_F(Sprites, EachFigureDrawsItsNumberOfPixels) {
  auto drawn = [](auto draw) {
    platform::video_reset();
    draw();
    int n = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) n += platform::pixel(x, y) != 0;
    return n;
  };
  EXPECT_EQ(drawn([] { enterprise(160, 100, 1, 2, 3); }), 48);
  EXPECT_EQ(drawn([] { shield(160, 100, 1); }), 40);
  EXPECT_EQ(drawn([] { cross(160, 100, 3); }), 4);
  EXPECT_EQ(drawn([] { xtorpedo(160, 100, 2); }), 5);
  EXPECT_EQ(drawn([] { plustorpedo(160, 100, 2); }), 5);
  EXPECT_EQ(drawn([] { zemm(160, 100, 1); }), 49 * 49 - 24 * 24);
}

// Each routine with the colours that pick its figure's groups apart.
struct sprite_case {
  const char* name;
  std::function<void(std::int16_t, std::int16_t, int)> draw; // colour 0 erases
  std::function<figure(int)> shape;                          // in the drawing colours
  int colour;
};

const sprite_case all_sprites[] = {
    {"enterprise",
     [](std::int16_t x, std::int16_t y, int c) {
       if (c == 0)
         enterprise(x, y, 0, 0, 0);
       else
         enterprise(x, y, 1, 2, 3);
     },
     [](int c) { return c == 0 ? ship(0, 0, 0) : ship(); }, 1},
    {"shield", [](std::int16_t x, std::int16_t y, int c) { shield(x, y, std::int16_t(c)); },
     shield_outline, 1},
    {"cross", [](std::int16_t x, std::int16_t y, int c) { cross(x, y, std::int16_t(c)); },
     crosshair, 3},
    {"xtorpedo", [](std::int16_t x, std::int16_t y, int c) { xtorpedo(x, y, std::int16_t(c)); },
     xfigure, 2},
    {"plustorpedo",
     [](std::int16_t x, std::int16_t y, int c) { plustorpedo(x, y, std::int16_t(c)); }, plusfigure,
     2},
};

// Reference points in the middle and at every edge and corner, where the
// figure is clipped pixel by pixel and must not wrap onto the next line.
const std::pair<int, int> places[] = {{160, 100}, {318, 100}, {319, 100}, {1, 100},  {0, 0},
                                      {319, 199}, {160, 197}, {160, 2},   {-3, 50},  {322, 50},
                                      {100, -6},  {100, 205}, {3, 192},   {316, 192}};

TEST_F(Sprites, EachFigureWritesExactlyItsPixelsInItsColours) {
  for (const auto& s : all_sprites)
    for (auto [x, y] : places) {
      SCOPED_TRACE(std::string(s.name) + " at (" + std::to_string(x) + ", " + std::to_string(y) +
                   ")");
      platform::video_reset();
      drawtest::write_counter count;
      s.draw(std::int16_t(x), std::int16_t(y), s.colour);
      EXPECT_TRUE(drawtest::screen_is(with(picture{}, s.shape(s.colour), x, y)));
      EXPECT_EQ(visible(s.shape(s.colour), x, y), int(count.writes()));
    }
}

// Drawn in colour 0 over a screen of colour 3, a figure blacks out its own
// pixels and nothing else; drawn in its colours over that screen, it leaves
// every other pixel (the crosshair's centre among them) as it was.
TEST_F(Sprites, EachFigureErasesAndOverdrawsOnlyItsPixels) {
  for (const auto& s : all_sprites)
    for (auto [x, y] : places) {
      SCOPED_TRACE(std::string(s.name) + " at (" + std::to_string(x) + ", " + std::to_string(y) +
                   ")");
      drawtest::fill_screen(3);
      s.draw(std::int16_t(x), std::int16_t(y), 0);
      EXPECT_TRUE(drawtest::screen_is(with(picture::filled(3), s.shape(0), x, y)));
      drawtest::fill_screen(3);
      s.draw(std::int16_t(x), std::int16_t(y), s.colour);
      EXPECT_TRUE(drawtest::screen_is(with(picture::filled(3), s.shape(s.colour), x, y)));
    }
}

TEST_F(Sprites, ShipErasedAfterDrawingLeavesACleanScreen) {
  enterprise(200, 150, 1, 2, 3);
  enterprise(200, 150, 0, 0, 0);
  EXPECT_TRUE(drawtest::screen_is(picture{}));
}

TEST_F(Sprites, ShipColoursGoToTheirOwnGroups) {
  enterprise(50, 60, 3, 1, 2);
  EXPECT_TRUE(drawtest::screen_is(with(picture{}, ship(3, 1, 2), 50, 60)));
}

// In play the ship stands one row above the shield's centre, inside it.
TEST_F(Sprites, ShieldSurroundsTheShipWithoutTouchingIt) {
  enterprise(160, 191, 1, 2, 3);
  shield(160, 192, 1);
  auto want = with(with(picture{}, ship(), 160, 191), shield_outline(1), 160, 192);
  EXPECT_TRUE(drawtest::screen_is(want));
  shield(160, 192, 0);
  EXPECT_TRUE(drawtest::screen_is(with(picture{}, ship(), 160, 191)));
}

// A torpedo climbing: plus, X two rows up, plus two more up; each step leaves
// only the new figure.
TEST_F(Sprites, TorpedoStepsSwapTheFigureTwoRowsHigher) {
  for (auto [x, y] : {std::pair{100, 150}, std::pair{0, 1}, std::pair{319, 3}}) {
    SCOPED_TRACE("torpedo at (" + std::to_string(x) + ", " + std::to_string(y) + ")");
    platform::video_reset();
    for (const auto& d : xfigure(2)) mp(std::int16_t(x + d.dx), std::int16_t(y + d.dy), 2);
    drawtest::write_counter count;
    plustorp(std::int16_t(x), std::int16_t(y));
    EXPECT_TRUE(drawtest::screen_is(with(picture{}, plusfigure(2), x, y - 2)));
    EXPECT_EQ(visible(xfigure(0), x, y) + visible(plusfigure(2), x, y - 2), int(count.writes()));

    count = {};
    xtorp(std::int16_t(x), std::int16_t(y - 2));
    EXPECT_TRUE(drawtest::screen_is(with(picture{}, xfigure(2), x, y - 4)));
    EXPECT_EQ(visible(plusfigure(0), x, y - 2) + visible(xfigure(2), x, y - 4),
              int(count.writes()));
  }
}

// The step erases the old figure's pixels only: a star beside the torpedo and
// one on the plus's place stay put unless the plus covers them.
TEST_F(Sprites, TorpedoStepErasesOnlyTheOldFigure) {
  drawtest::fill_screen(1);
  plustorp(60, 80);
  EXPECT_TRUE(drawtest::screen_is(
      with(with(picture::filled(1), xfigure(0), 60, 80), plusfigure(2), 60, 78)));
}

// The grid: offset (i, j) is set when i or j is even, inside 49 x 49.
picture grid_on(picture p, int x, int y, int c) {
  for (int j = 0; j <= 48; ++j)
    for (int i = 0; i <= 48; ++i)
      if (i % 2 == 0 || j % 2 == 0) p.set(x + i, y + j, c);
  return p;
}

TEST_F(Sprites, GridIsTheCubesPicture) {
  for (auto [x, y] : {std::pair{250, 30}, std::pair{1, 0}, std::pair{136, 24}, std::pair{280, 170},
                      std::pair{-20, -30}}) {
    SCOPED_TRACE("grid at (" + std::to_string(x) + ", " + std::to_string(y) + ")");
    platform::video_reset();
    drawtest::write_counter count;
    zemm(std::int16_t(x), std::int16_t(y), 1);
    EXPECT_TRUE(drawtest::screen_is(grid_on(picture{}, x, y, 1)));
    if (x >= 0 && y >= 0 && x + 48 < 320 && y + 48 < 200) {
      EXPECT_EQ(2450u, count.writes());
    }
  }
}

TEST_F(Sprites, GridLeavesItsHolesAsTheyWere) {
  drawtest::fill_screen(3);
  zemm(100, 100, 1);
  EXPECT_TRUE(drawtest::screen_is(grid_on(picture::filled(3), 100, 100, 1)));
  zemm(100, 100, 0);
  EXPECT_TRUE(drawtest::screen_is(grid_on(picture::filled(3), 100, 100, 0)));
}

} // namespace
