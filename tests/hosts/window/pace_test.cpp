// The emulated PC's clock: what a frame of the game costs it, and how its
// charges turn into real moments. Nothing here waits: the clock is read, not
// slept on.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/pc/pace.h"
#include "platform/pc/video.h"
#include "tests/support/harness.h"

namespace {

using namespace std::chrono_literals;
using platform::pace;

struct work {
  std::uint64_t plotter, library;
};

work run_to(char digit, long end) {
  std::uint64_t far = platform::video_far_accesses, all = platform::video_accesses;
  auto r = harness::run(std::string("at 0 key space\nat 0 key ") + digit + "\nend " +
                        std::to_string(end) + "\n");
  EXPECT_EQ(r.status, 0);
  std::uint64_t plotter = platform::video_far_accesses - far;
  return {plotter, platform::video_accesses - all - plotter};
}

// The frames per second of the default machine with the ship standing, from
// frame `from` to frame `to` of a run at speed `digit`.
double frames_per_second(char digit, long from, long to) {
  work a = run_to(digit, from), b = run_to(digit, to);
  auto cost = pace::cost(b.plotter - a.plotter, b.library - a.library, 1.0);
  return static_cast<double>(to - from) / std::chrono::duration<double>(cost).count();
}

TEST(Pace, SpeedTwoRunsAtAboutSixtyFramesASecondAndTheFewerStarsFaster) {
  double two = frames_per_second('2', 101, 301);
  EXPECT_GT(two, 54);
  EXPECT_LT(two, 66);
  // The cube's moves every fifth frame slow it a little.
  double cube = frames_per_second('2', 401, 601);
  EXPECT_GT(cube, 45);
  EXPECT_LT(cube, two);
  // 25 and 50 stars instead of 100.
  double zero = frames_per_second('0', 101, 191), one = frames_per_second('1', 101, 191);
  EXPECT_GT(zero, 2 * two);
  EXPECT_GT(one, 1.4 * two);
  EXPECT_GT(zero, one);
}

TEST(Pace, TheFactorScalesTheWorkAndMaxLeavesOnlyThePauses) {
  EXPECT_EQ(pace::cost(467, 0, 1.0), pace::cost(467 * 3, 0, 3.0));
  EXPECT_EQ(pace::cost(1000, 1000, 0), 0ns);
  // The library's routines are far quicker a byte than the game's plotter.
  EXPECT_GT(pace::cost(1, 0, 1.0), 10 * pace::cost(0, 1, 1.0));

  pace emulated(1.0, false);
  auto start = emulated.work();
  platform::video_far_accesses += 467;
  platform::video_accesses += 467;
  auto frame = emulated.work();
  EXPECT_GE(frame - start, pace::cost(467, 0, 1.0));
  EXPECT_GE(emulated.pause(30) - frame, 30ms);

  pace max(0, false);
  auto before = pace::clock::now();
  platform::video_far_accesses += 1'000'000;
  platform::video_accesses += 1'000'000;
  auto done = max.work();
  EXPECT_GE(done, before);
  EXPECT_LE(done, pace::clock::now());
  EXPECT_GE(max.pause(30) - done, 30ms);
}

TEST(Pace, AVirtualClockIsAlwaysDueAndKeepsThePacedClocksEmulatedTime) {
  auto before = pace::clock::now();
  pace virtual_clock(1.0, true), paced(1.0, false);
  auto at = virtual_clock.work();
  platform::video_far_accesses += 1'000'000;
  platform::video_accesses += 1'500'000;
  EXPECT_EQ(virtual_clock.work(), at);
  EXPECT_EQ(virtual_clock.pause(3000), at);
  paced.pause(3000);
  auto work = pace::cost(1'000'000, 500'000, 1.0);
  EXPECT_EQ(virtual_clock.moment(), work + 3000ms);
  // The paced clock adds only what the real clock ran ahead of it before the
  // work was charged: none, unless the test was held up.
  EXPECT_GE(paced.moment(), virtual_clock.moment());
  EXPECT_LE(paced.moment(), virtual_clock.moment() + (pace::clock::now() - before));
  // A key wait on the virtual clock takes none of the emulated machine's time.
  virtual_clock.idle();
  EXPECT_EQ(virtual_clock.moment(), work + 3000ms);
}

TEST(Pace, AfterAKeyWaitTheMachineGoesOnFromNow) {
  pace emulated(1.0, false);
  platform::video_far_accesses += 467 * 60;
  platform::video_accesses += 467 * 60;
  auto ahead = emulated.work(); // a second of work, not yet slept
  emulated.idle();
  // Idling does not take back work that is not done yet ...
  EXPECT_EQ(emulated.work(), ahead);
  // ... and a machine behind the real clock takes up from now.
  pace behind(1.0, false);
  auto before = pace::clock::now();
  behind.idle();
  EXPECT_GE(behind.work(), before);
}

// The player's pause holds the machine: the held time is none of its own,
// and the work after it is due that much later, neither caught up nor lost.
TEST(Pace, AHeldMachineNeitherCountsNorCatchesUpTheHold) {
  pace emulated(1.0, false);
  platform::video_far_accesses += 467 * 60;
  platform::video_accesses += 467 * 60;
  auto due = emulated.work(); // a second of work, not yet slept
  auto moment = emulated.moment();
  emulated.hold(5s);
  EXPECT_EQ(emulated.moment(), moment);
  EXPECT_EQ(emulated.pause(0), due + 5s);
  // A virtual clock keeps no real time to hold.
  pace virtual_clock(1.0, true);
  virtual_clock.pause(40);
  virtual_clock.hold(5s);
  EXPECT_EQ(virtual_clock.moment(), 40ms);
}

} // namespace
