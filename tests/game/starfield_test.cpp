#include <gtest/gtest.h>

#include <array>

#include "game/starfield.h"
#include "platform/pc/dos.h"
#include "platform/pc/video.h"
#include "tests/game/at_start.h"
#include "tests/support/harness.h"

namespace {

// The colour for each draw 0 to 9: three in ten 1, six in ten 3, one in ten 2.
constexpr std::array<std::int16_t, 10> colour_of_draw = {1, 1, 1, 3, 3, 3, 3, 3, 3, 2};

struct StarfieldStep : at_start {
  void SetUp() override {
    at_start::SetUp();
    for (auto& s : stars) s = {-7, -7, -7};
  }
};

} // namespace

TEST_F(StarfieldStep, PlacementDrawsColumnRowColourInThatOrderAndDrawsNothing) {
  g.starsn = 50;
  dos::srand(1234);
  placestars(g);
  dos::srand(1234);
  for (int t = 0; t < 50; ++t) {
    int sx = dos::rand() % 320, sy = dos::rand() % 200, z = dos::rand() % 10;
    EXPECT_EQ(stars[t].sx, sx);
    EXPECT_EQ(stars[t].sy, sy);
    EXPECT_EQ(stars[t].co, colour_of_draw[z]) << "draw " << z;
  }
  EXPECT_EQ(stars[50].sx, -7) << "records past starsn are never written";
  for (int i = 0; i < platform::video_size; ++i) ASSERT_EQ(platform::video_memory[i], 0);
}

TEST_F(StarfieldStep, StepMovesOneRowErasingAndDrawingOnlyTheStarsInUse) {
  g.starsn = 3;
  stars[0] = {10, 0, 1};
  stars[1] = {20, 198, 2};
  stars[2] = {30, -1, 3};
  stars[3] = {40, 40, 3};                                       // not in use
  platform::video_memory[platform::video_offset(10, 0)] = 0x40; // star 0 as drawn
  starstep(g);
  EXPECT_EQ(platform::pixel(10, 0), 0);
  EXPECT_EQ(platform::pixel(10, 1), 1);
  EXPECT_EQ(platform::pixel(20, 199), 2);
  EXPECT_EQ(platform::pixel(30, 0), 3);
  EXPECT_EQ(stars[3].sy, 40);
  EXPECT_EQ(platform::pixel(40, 41), 0);
}

TEST_F(StarfieldStep, StarsAreBornAgainAboveTheTopAfterRow210) {
  g.starsn = 2;
  stars[0] = {100, 209, 1};
  stars[1] = {200, 210, 1};
  dos::srand(77);
  starstep(g);
  EXPECT_EQ(stars[0].sy, 210) << "210 is not yet past the bottom";
  // The rebirth's draws come in the order row, column, colour.
  dos::srand(77);
  int row = dos::rand() % 19 + 1, column = dos::rand() % 320, z = dos::rand() % 10;
  EXPECT_EQ(stars[1].sy, -row);
  EXPECT_EQ(stars[1].sx, column);
  EXPECT_EQ(stars[1].co, colour_of_draw[z]);
  // Reborn rows run from -1 to -19, over many rebirths.
  int lowest = 0, highest = -100;
  for (int i = 0; i < 2000; ++i) {
    stars[1].sy = 210;
    starstep(g);
    lowest = std::min<int>(lowest, stars[1].sy);
    highest = std::max<int>(highest, stars[1].sy);
    ASSERT_GE(stars[1].sx, 0);
    ASSERT_LE(stars[1].sx, 319);
  }
  EXPECT_EQ(lowest, -19);
  EXPECT_EQ(highest, -1);
}

TEST_F(StarfieldStep, StarsKeepOutOfTheCubesSquareBoundsIncluded) {
  // The square runs over columns and rows 76 to 124.
  zemmx = 100;
  zemmy = 100;
  g.starsn = 4;
  stars[0] = {76, 50, 3};   // the left column: it vanishes on entering row 76
  stars[1] = {75, 90, 3};   // one column further out: always shown
  stars[2] = {124, 76, 2};  // on the square's corner: neither erased nor drawn there
  stars[3] = {150, 123, 3}; // right of the square
  platform::video_memory[platform::video_offset(124, 76)] = 0x02 << 2 * (3 - 124 % 4);
  for (int i = 0; i < 26; ++i) starstep(g);
  EXPECT_EQ(stars[0].sy, 76);
  EXPECT_EQ(platform::pixel(76, 75), 0) << "erased before it moved in";
  EXPECT_EQ(platform::pixel(75, 116), 3);
  EXPECT_EQ(platform::pixel(124, 76), 2) << "a pixel in the square is never erased";
  EXPECT_EQ(platform::pixel(150, 149), 3);
  for (int y = 76; y <= 124; ++y) {
    for (int x = 76; x <= 124; ++x) {
      if (x != 124 || y != 76) {
        ASSERT_EQ(platform::pixel(x, y), 0) << x << "," << y;
      }
    }
  }
}

// Whole runs: the field shows every star in use, one row lower each frame.
TEST(Starfield, ConsecutiveFramesShowTheFieldFallingOneRow) {
  std::array<star, 100> first{};
  for (long frames : {5, 6}) {
    auto run = harness::run("seed 4242\nat 0 key space\nat 0 key 2\nend " +
                            std::to_string(frames + 1) + "\n");
    ASSERT_EQ(run.frames.size(), static_cast<std::size_t>(frames));
    int shown = 0;
    for (int t = 0; t < 100; ++t) {
      const star& s = stars[t];
      if (frames == 5) {
        first[t] = s;
      } else if (first[t].sy < 210) {
        EXPECT_EQ(s.sy, first[t].sy + 1);
      }
      if (s.sy >= 1 && s.sy <= 199 && (s.sy < 180 || s.sx < 150 || s.sx > 170) &&
          (std::abs(s.sx - 160) > 2 || std::abs(s.sy - 50) > 2)) {
        EXPECT_EQ(platform::pixel(s.sx, s.sy), s.co) << t;
        ++shown;
      }
    }
    EXPECT_GT(shown, 80);
  }
}
