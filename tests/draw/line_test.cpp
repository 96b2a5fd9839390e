#include "draw/line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "draw/plotter.h"
#include "game/state.h"
#include "platform/pc/video.h"
#include "tests/draw/screen.h"

namespace {

using drawtest::picture;

struct point {
  int x, y;
};

// Built by appends: GCC 12 at -O3 takes a C string put before a string for
// an overlapping copy (-Wrestrict), wrongly.
std::string text(point p) {
  std::string shown = "(";
  shown += std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
  return shown;
}

// The writes that a line makes, worked out pixel by pixel: pixel k lies k
// steps along the major axis and ceil((k + 1) * d / distance) - 1 steps along
// the minor one; the start point is written twice; the line ends on its first
// pixel within 22 of the cube's centre (cx, cy).
std::vector<point> expected_writes(point from, point to, int cx, int cy) {
  int ax = std::abs(to.x - from.x), ay = std::abs(to.y - from.y);
  int sx = to.x > from.x ? 1 : to.x < from.x ? -1 : 0;
  int sy = to.y > from.y ? 1 : to.y < from.y ? -1 : 0;
  int distance = ax > ay ? ax : ay;
  auto minor = [&](int k, int d) {
    if (d == 0) return 0;
    return ((k + 1) * d + distance - 1) / distance - 1;
  };
  std::vector<point> pixels;
  for (int k = 0; k <= distance; ++k) {
    int mx = ax > ay ? k : minor(k, ax);
    int my = ax > ay ? minor(k, ay) : k;
    pixels.push_back({from.x + sx * mx, from.y + sy * my});
  }
  std::vector<point> writes{pixels[0]};
  writes.insert(writes.end(), pixels.begin(), pixels.end());
  for (std::size_t i = 0; i < writes.size(); ++i) {
    auto [x, y] = writes[i];
    if (x >= cx - 22 && x <= cx + 22 && y >= cy - 22 && y <= cy + 22) {
      writes.resize(i + 1);
      break;
    }
  }
  return writes;
}

class Line : public ::testing::Test {
protected:
  void SetUp() override {
    platform::video_reset();
    no_cube();
  }
  void TearDown() override { no_cube(); }
  static void no_cube() {
    zemmx = -100;
    zemmy = 0;
  }

  // Traces the line in colour 2 and checks its pixels and its count of
  // writes that reach the screen.
  static void check(point from, point to, const std::vector<point>& writes) {
    SCOPED_TRACE(text(from) + " to " + text(to) + ", cube at " + text({zemmx, zemmy}));
    platform::video_reset();
    picture want;
    unsigned visible = 0;
    for (auto p : writes) {
      want.set(p.x, p.y, 2);
      visible += drawtest::on_screen(p.x, p.y);
    }
    drawtest::write_counter count;
    lin(std::int16_t(from.x), std::int16_t(from.y), std::int16_t(to.x), std::int16_t(to.y), 2);
    EXPECT_EQ(visible, count.writes());
    EXPECT_TRUE(drawtest::screen_is(want));
  }
  static void check(point from, point to) {
    check(from, to, expected_writes(from, to, zemmx, zemmy));
  }
};

TEST_F(Line, WritesThePixelsOfTheKnownLines) {
  struct known {
    point from, to;
    std::vector<point> writes;
  };
  const known cases[] = {
      // The minor step at the far end of each run.
      {{0, 0}, {4, 1}, {{0, 0}, {0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}}},
      {{0, 0}, {4, 2}, {{0, 0}, {0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
      {{100, 100},
       {97, 105},
       {{100, 100}, {100, 100}, {99, 101}, {99, 102}, {98, 103}, {98, 104}, {97, 105}}},
      // Backwards the line takes other pixels.
      {{4, 1}, {0, 0}, {{4, 1}, {4, 1}, {3, 1}, {2, 1}, {1, 1}, {0, 0}}},
      {{7, 7}, {7, 7}, {{7, 7}, {7, 7}}},
      {{10, 20}, {13, 17}, {{10, 20}, {10, 20}, {11, 19}, {12, 18}, {13, 17}}},
  };
  for (const auto& c : cases) {
    check(c.from, c.to, c.writes);
    EXPECT_EQ(c.writes.size(), expected_writes(c.from, c.to, -100, 0).size());
  }
}

TEST_F(Line, ColumnFromTheShipToTheTop) {
  std::vector<point> writes{{270, 175}};
  for (int y = 175; y >= 79; --y) writes.push_back({270, y});
  ASSERT_EQ(98u, writes.size());
  check({270, 175}, {270, 79}, writes);
}

// Every direction and slope from one start point, short and long.
TEST_F(Line, WalksEveryDirectionAndSlope) {
  for (int dy = -30; dy <= 30; ++dy)
    for (int dx = -30; dx <= 30; ++dx) check({160, 100}, {160 + dx, 100 + dy});
  for (point to :
       {point{0, 0}, point{319, 0}, point{0, 199}, point{319, 199}, point{5, 137}, point{317, 2}})
    check({160, 190}, to);
}

// The beam's end points lie far off the screen; those passes draw nothing.
TEST_F(Line, RunsOnOffTheScreen) {
  for (point to : {point{624, -182}, point{320, 90}, point{160, -86}, point{319, 27}, point{0, 186},
                   point{-300, 10}})
    check({160, 185}, to);
  check({-50, 300}, {400, -100});
}

// The stop square is 45 x 45 around the cube's centre, its edges included.
TEST_F(Line, StopsOnTheFirstPixelWithin22OfTheCube) {
  zemmx = 160;
  zemmy = 100;
  struct stop {
    point from, to, last;
    unsigned writes;
  };
  const stop cases[] = {
      {{160, 190}, {160, 0}, {160, 122}, 70},   // from below, up the middle
      {{160, 0}, {160, 199}, {160, 78}, 80},    // from above
      {{0, 100}, {319, 100}, {138, 100}, 140},  // from the left
      {{319, 100}, {0, 100}, {182, 100}, 139},  // from the right
      {{0, 78}, {319, 78}, {138, 78}, 140},     // along the top edge
      {{0, 122}, {319, 122}, {138, 122}, 140},  // along the bottom edge
      {{138, 0}, {138, 199}, {138, 78}, 80},    // down the left edge
      {{182, 199}, {182, 0}, {182, 122}, 79},   // up the right edge
      {{0, 77}, {319, 77}, {319, 77}, 321},     // one row above: no stop
      {{0, 123}, {319, 123}, {319, 123}, 321},  // one row below
      {{137, 0}, {137, 199}, {137, 199}, 201},  // one column left
      {{183, 0}, {183, 199}, {183, 199}, 201},  // one column right
      {{150, 110}, {0, 0}, {150, 110}, 1},      // starts inside: one write
      {{100, 100}, {138, 100}, {138, 100}, 40}, // ends on the edge: start still doubled
  };
  for (const auto& c : cases) {
    auto writes = expected_writes(c.from, c.to, zemmx, zemmy);
    ASSERT_EQ(c.writes, writes.size()) << text(c.from) << " to " << text(c.to);
    EXPECT_EQ(c.last.x, writes.back().x);
    EXPECT_EQ(c.last.y, writes.back().y);
    check(c.from, c.to, writes);
  }
}

// Beams from the ship toward the cube, wherever it hangs, on every slope.
TEST_F(Line, StopsAtTheCubeOnAnySlope) {
  const point cubes[] = {{160, 60}, {40, 30}, {300, 150}, {160, 175}, {24, 24}};
  for (auto cube : cubes) {
    zemmx = std::int16_t(cube.x);
    zemmy = std::int16_t(cube.y);
    for (int x = -200; x <= 520; x += 7) check({160, 185}, {x, -90});
  }
}

// Without a cube the square lies left of the screen: nothing on it is cut.
TEST_F(Line, NoCubeCutsNothingOnTheScreen) {
  check({0, 0}, {0, 199});
  check({319, 22}, {0, 22});
  check({319, 199}, {0, 0});
}

// Traced again in colour 0 from the same start and end, the beam is gone.
TEST_F(Line, RetracingInColour0ErasesTheBeam) {
  zemmx = 200;
  zemmy = 50;
  for (point to : {point{320, 90}, point{250, -40}, point{0, 186}, point{161, 0}}) {
    lin(160, 185, std::int16_t(to.x), std::int16_t(to.y), 2);
    lin(160, 185, std::int16_t(to.x), std::int16_t(to.y), 0);
    EXPECT_TRUE(drawtest::screen_is(picture{})) << "to " << text(to);
  }
}

} // namespace
