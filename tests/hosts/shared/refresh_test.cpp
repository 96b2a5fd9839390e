// The display's refresh, as a CRT shows the picture: tested on video memory
// alone, with a clock that the test moves by hand.
#include <gtest/gtest.h>

#include "draw/plotter.h"
#include "platform/hosts/shared/refresh.h"
#include "tests/draw/screen.h"

using namespace platform;
using drawtest::picture;

namespace {

using clock_type = screen_refresh::clock;

struct Refresh : ::testing::Test {
  screen_refresh r;
  clock_type::time_point now{};
  void SetUp() override {
    video_reset();
    refresh_start(r, now);
    // The first refresh takes what stands: the black screen.
    refresh_if_due(r, now);
    r.changed.reset();
  }
  void TearDown() override { video_tracking = false; }
  // Moves the clock to the next refresh and makes it.
  bool next_refresh() {
    now += refresh_period;
    return refresh_if_due(r, now);
  }
  int shown(int x, int y) const { return pixel_in(r.shown, x, y); }
};

} // namespace

TEST_F(Refresh, BeamDrawnAndErasedBetweenTwoRefreshesIsShownOnce) {
  for (int y = 10; y < 20; ++y) mp(100, static_cast<std::int16_t>(y), 2);
  for (int y = 10; y < 20; ++y) mp(100, static_cast<std::int16_t>(y), 0);
  EXPECT_TRUE(drawtest::screen_is(picture{}));
  EXPECT_TRUE(refresh_pending(r));
  EXPECT_TRUE(next_refresh());
  for (int y = 10; y < 20; ++y) EXPECT_EQ(shown(100, y), 2) << y;
  EXPECT_EQ(shown(100, 9), 0);
  EXPECT_EQ(r.changed.count(), 10u);
  EXPECT_TRUE(r.changed.test(10) && r.changed.test(19));
  // The next refresh finds it gone.
  EXPECT_TRUE(refresh_pending(r));
  EXPECT_TRUE(next_refresh());
  EXPECT_EQ(shown(100, 15), 0);
  EXPECT_FALSE(refresh_pending(r));
}

TEST_F(Refresh, MovingFigureLeavesNoTrailBeyondItsLastMotion) {
  mp(50, 50, 3);
  next_refresh();
  // Three steps right between two refreshes.
  for (int x = 50; x < 53; ++x) {
    mp(static_cast<std::int16_t>(x), 50, 0);
    mp(static_cast<std::int16_t>(x + 1), 50, 3);
  }
  next_refresh();
  EXPECT_EQ(shown(50, 50), 0) << "lit at the last refresh and erased since";
  EXPECT_EQ(shown(51, 50), 3);
  EXPECT_EQ(shown(52, 50), 3);
  EXPECT_EQ(shown(53, 50), 3);
  next_refresh();
  EXPECT_EQ(shown(51, 50), 0);
  EXPECT_EQ(shown(52, 50), 0);
  EXPECT_EQ(shown(53, 50), 3);
}

TEST_F(Refresh, PictureAsItStandsWinsOverWhatWasDrawnMeanwhile) {
  mp(10, 10, 1);
  next_refresh();
  mp(10, 10, 2); // drawn over, then put back
  mp(10, 10, 1);
  mp(11, 10, 2); // drawn over the black beside it, then drawn in another colour
  mp(11, 10, 3);
  next_refresh();
  EXPECT_EQ(shown(10, 10), 1);
  EXPECT_EQ(shown(11, 10), 3);
}

TEST_F(Refresh, NothingDrawnMeansNothingToShowAndNoRowChanged) {
  EXPECT_FALSE(refresh_pending(r));
  EXPECT_FALSE(next_refresh());
  EXPECT_TRUE(r.changed.none());
  // A write of what stands changes no picture.
  mp(5, 5, 0);
  EXPECT_FALSE(next_refresh());
  EXPECT_TRUE(r.changed.none());
}

TEST_F(Refresh, RefreshesComeSixtyTimesASecondAndSkipWhatWasMissed) {
  mp(1, 1, 3);
  EXPECT_FALSE(refresh_if_due(r, now + refresh_period / 2)) << "not due yet";
  EXPECT_EQ(shown(1, 1), 0);
  EXPECT_TRUE(refresh_if_due(r, now + refresh_period));
  EXPECT_EQ(r.next, now + 2 * refresh_period);
  // A host that comes back late makes one refresh and the next is a period on.
  mp(2, 1, 3);
  auto late = now + 10 * refresh_period + refresh_period / 3;
  EXPECT_TRUE(refresh_if_due(r, late));
  EXPECT_EQ(r.next, late + refresh_period);
}

// Frames that come a little sooner than the refreshes, as speed 2's do: each
// is shown as it is drawn, and the refresh after it is due a period later,
// not at a time of the display's own that the frames drift against.
TEST_F(Refresh, AFrameJustDrawnIsShownAtOnceAndTheNextRefreshKeepsTimeFromIt) {
  const auto frame = refresh_period - refresh_period / 20;
  auto at = now;
  for (int i = 0; i < 40; ++i) {
    at += frame;
    mp(static_cast<std::int16_t>(i), 5, 3);
    ASSERT_TRUE(refresh_drawn(r, at)) << "frame " << i;
    EXPECT_EQ(shown(i, 5), 3) << "frame " << i;
    EXPECT_EQ(r.next, at + refresh_period) << "frame " << i;
    EXPECT_FALSE(refresh_if_due(r, at + frame / 2)) << "frame " << i;
  }
  // Nothing drawn since: the refresh waits for its time.
  EXPECT_FALSE(refresh_drawn(r, at + frame));
  EXPECT_EQ(r.next, at + refresh_period);
}
