#include "draw/explode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "draw/plotter.h"
#include "draw/sprites.h"
#include "game/state.h"
#include "platform/pc/graphics.h"
#include "platform/pc/host.h"
#include "platform/pc/video.h"
#include "tests/draw/screen.h"

namespace {

using drawtest::picture;

// A host that notes every pause and what the screen showed during it.
struct pause_recorder : platform::host {
  std::vector<unsigned> pauses;
  std::vector<picture> shown;
  void pause(unsigned milliseconds) override {
    pauses.push_back(milliseconds);
    shown.push_back(drawtest::screen());
  }
};

// The burst's disc as the library's circle bounds it: the outline, found on a
// clean screen, and everything inside it reached from the centre, the screen's
// edges bounding it too.
picture disc(int x, int y, int rad) {
  platform::video_reset();
  setcolor(2);
  circle(std::int16_t(x), std::int16_t(y), std::int16_t(rad));
  picture outline = drawtest::screen();
  platform::video_reset();
  picture d = outline;
  std::vector<std::pair<int, int>> todo{{x, y}};
  while (!todo.empty()) {
    auto [px, py] = todo.back();
    todo.pop_back();
    if (!drawtest::on_screen(px, py) || d.at(px, py) == 2) continue;
    d.set(px, py, 2);
    todo.insert(todo.end(), {{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}});
  }
  return d;
}

// The picture `under` with the disc's pixels set to `c`.
picture over(picture under, const picture& d, int c) {
  for (int y = 0; y < drawtest::height; ++y)
    for (int x = 0; x < drawtest::width; ++x)
      if (d.at(x, y) == 2) under.set(x, y, c);
  return under;
}

class Burst : public ::testing::Test {
protected:
  void SetUp() override {
    platform::video_reset();
    zemmx = -100;
    zemmy = 0;
    delayt = 0;
    platform::video_tracking = true;
    saved = platform::attached_host();
    platform::attach_host(&recorder);
    host = &recorder;
  }
  void TearDown() override {
    platform::attach_host(saved);
    platform::video_tracking = false;
    zemmx = -100;
    zemmy = 0;
    delayt = 0;
  }

  // Bursts at (x, y) over `under` and checks the disc of radius `rad`: shown
  // whole in colour 2 during the one pause, blacked out afterwards, and
  // nothing outside it touched then or at any moment between.
  void check(int x, int y, int z, int rad, const picture& under) {
    SCOPED_TRACE("burst at (" + std::to_string(x) + ", " + std::to_string(y) + "), z " +
                 std::to_string(z));
    const picture d = disc(x, y, rad);
    std::memcpy(platform::video_memory, under.bytes.data(), platform::video_size);
    platform::video_refreshed();
    host->pauses.clear();
    host->shown.clear();
    explode(std::int16_t(x), std::int16_t(y), std::int16_t(z));
    ASSERT_EQ(1u, host->pauses.size());
    EXPECT_EQ(unsigned(delayt), host->pauses[0]);
    EXPECT_TRUE(drawtest::same(host->shown[0], over(under, d, 2)));
    EXPECT_TRUE(drawtest::screen_is(over(under, d, 0)));
    EXPECT_TRUE(drawtest::same(drawtest::lit_screen(), over(under, d, 2)));
  }

  platform::host* saved = nullptr;
  pause_recorder recorder;
  pause_recorder* host = nullptr;
};

// The library's circle must close: the disc lies within its radius.
TEST_F(Burst, ReferenceDiscIsClosedAndRound) {
  for (int rad : {2, 10}) {
    picture d = disc(160, 100, rad);
    int n = 0;
    for (int y = 0; y < drawtest::height; ++y)
      for (int x = 0; x < drawtest::width; ++x)
        if (d.at(x, y) == 2) {
          ++n;
          EXPECT_LE(std::abs(x - 160), rad);
          EXPECT_LE(std::abs(y - 100), rad);
        }
    EXPECT_GE(n, rad == 2 ? 9 : 200) << "radius " << rad;
  }
}

// Fifteen rows or more above the ship's row the disc has radius 10; within
// 14 rows of it, radius 2.
TEST_F(Burst, RadiusFollowsTheRow) {
  struct row_case {
    int y, z, rad;
  };
  const row_case cases[] = {{177, 192, 10}, {178, 192, 2}, {100, 192, 10}, {190, 192, 2},
                            {85, 100, 10},  {86, 100, 2},  {12, 192, 10}};
  for (const auto& c : cases) check(160, c.y, c.z, c.rad, picture{});
}

TEST_F(Burst, HoldsForTheFramePauseEvenWhenItIs0) {
  for (int pause : {0, 1, 37}) {
    delayt = std::int16_t(pause);
    check(100, 60, 192, 10, picture{});
  }
}

// Stars, a torpedo and the background colour under the disc all go black.
TEST_F(Burst, BlacksOutWhateverLiesUnderTheDisc) {
  picture busy = picture::filled(3);
  check(200, 120, 192, 10, busy);
  picture stars;
  for (int i = 0; i < 300; ++i) stars.set((i * 37) % 320, (i * 53) % 200, 1 + i % 3);
  check(200, 120, 192, 10, stars);
  platform::video_reset();
  xtorpedo(150, 80, 2);
  xtorpedo(154, 83, 2);
  check(150, 80, 192, 10, drawtest::screen());
  platform::video_reset();
  plustorpedo(150, 185, 2);
  check(150, 185, 192, 2, drawtest::screen());
}

// Over the cube's grid the disc cuts a clean hole and leaves the rest of the
// grid as it was, wherever in the cube the torpedo meets it.
TEST_F(Burst, OverTheGridStaysInsideItsCircle) {
  for (auto [x, y] : {std::pair{160, 124}, std::pair{160, 100}, std::pair{137, 90},
                      std::pair{183, 124}, std::pair{150, 111}}) {
    platform::video_reset();
    zemm(136, 76, 1);
    xtorpedo(std::int16_t(x), std::int16_t(y), 2);
    zemmx = 160;
    zemmy = 100;
    check(x, y, 192, 10, drawtest::screen());
  }
}

// Cut off by an edge or a corner of the screen the disc still ends at its
// circle.
TEST_F(Burst, AtTheScreensEdgesStaysInsideItsCircle) {
  for (auto [x, y] : {std::pair{5, 3}, std::pair{0, 50}, std::pair{319, 0}, std::pair{314, 120},
                      std::pair{160, 0}, std::pair{1, 177}, std::pair{318, 199}}) {
    check(x, y, 192, y <= 177 ? 10 : 2, picture::filled(1));
    platform::video_reset();
    zemm(std::int16_t(x - 24), std::int16_t(y - 24), 1);
    check(x, y, 192, y <= 177 ? 10 : 2, drawtest::screen());
  }
}

} // namespace
