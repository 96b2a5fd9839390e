#include <gtest/gtest.h>

#include "game/loop.h"
#include "platform/pc/keyboard.h"
#include "platform/run/script.h"
#include "tests/support/harness.h"

namespace {

// The title key, then the speed key, then `rest`.
std::string script(const std::string& speed, const std::string& rest = "end 6\n") {
  return "at 0 key space\nat 0 key " + speed + "\n" + rest;
}

} // namespace

TEST(Loop, SpeedKeysSetTheirRowOfTheTable) {
  struct row {
    const char* key;
    long delayt, starsn, poofzemm;
  };
  const row rows[] = {
      {"0", 0, 25, 200},
      {"1", 0, 50, 200},
      {"2", 0, 100, 400},
      {"3", 10, 100, 400},
      {"4", 30, 100, 400},
      {"5", 35, 100, 400},
      {"6", 40, 100, 400},
      {"7", 50, 100, 400},
      {"8", 70, 100, 400},
      {"9", 90, 100, 400},
      // Keys without a character start the defaults, the row of 2.
      {"f1", 0, 100, 400},
      {"up", 0, 100, 400},
      {"0x2100", 0, 100, 400},
  };
  for (const auto& r : rows) {
    auto run = harness::run(script(r.key));
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.frames.size(), 5u) << r.key;
    const auto& f = run.frames.front();
    EXPECT_EQ(f.at("delayt"), r.delayt) << r.key;
    EXPECT_EQ(f.at("starsn"), r.starsn) << r.key;
    EXPECT_EQ(f.at("poofzemm"), r.poofzemm) << r.key;
    EXPECT_EQ(f.at("key"), *platform::key_code(r.key)) << "the speed key stays in key";
  }
}

TEST(Loop, SpeedWaitPassesOverCharacterKeysThatAreNotDigits) {
  // Esc, Enter, Space and letters are taken and ignored; 7 then ends the wait.
  auto run = harness::run("at 0 key x\nat 0 key esc\nat 0 key enter\nat 0 key space\n"
                          "at 0 key q\nat 0 key 7\nend 3\n");
  ASSERT_EQ(run.frames.size(), 2u);
  EXPECT_EQ(run.frames[0].at("delayt"), 50);
  EXPECT_EQ(run.frames[0].at("key"), 0x0837);
}

TEST(Loop, CounterCountsFramesAndEscEndsAfterItsFrame) {
  auto run = harness::run(script("2", "at 4 key esc\nat 4 key space\n"));
  ASSERT_EQ(run.status, 0);
  // The frame that read Esc is traced whole, and is the last.
  ASSERT_EQ(run.frames.size(), 4u);
  for (long i = 0; i < 4; ++i) {
    EXPECT_EQ(run.frames[i].at("frame"), i + 1);
    EXPECT_EQ(run.frames[i].at("counter"), i + 1);
  }
  EXPECT_EQ(run.frames[3].at("key"), 0x011B);
}

TEST(Loop, TheSpeedKeyIsNeverActedOnAsAGameKey) {
  // Right arrow ends the speed wait with the defaults; the ship stays put.
  auto run = harness::run(script("right", "end 4\n"));
  ASSERT_EQ(run.frames.size(), 3u);
  for (const auto& f : run.frames) {
    EXPECT_EQ(f.at("x"), 160);
    EXPECT_EQ(f.at("deltax"), 0);
  }
}

TEST(Loop, KeysEnterBeforeTheirFrameAndWaitsTakeTheNextKeyAtOnce) {
  // The title and speed keys come from frames 3 and 5 of the script: empty
  // key waits take them at once. Then `s` at frame 6 acts in frame 6.
  auto run = harness::run("at 3 key space\nat 5 key 2\nat 6 key s\nend 9\n");
  ASSERT_EQ(run.frames.size(), 8u);
  EXPECT_EQ(run.frames[4].at("sheilds"), 0);
  EXPECT_EQ(run.frames[5].at("sheilds"), 9);
}

TEST(Loop, RunStopsWhenAKeyWaitFindsTheScriptUsedUp) {
  // The closing screen waits for a key that never comes: the run ends well.
  auto run = harness::run(script("2", "at 2 key esc\n"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.frames.size(), 2u);
  // No key at all: the title screen's wait ends the run before any frame.
  auto idle = harness::run("");
  EXPECT_EQ(idle.status, 0);
  EXPECT_TRUE(idle.frames.empty());
}

TEST(Loop, CounterGoesOnFromOneThousandAfterThirtyThousand) {
  game g{};
  restart(g);
  g.starsn = 0;
  g.poofzemm = 400;
  g.counter = 29999;
  frame(g);
  EXPECT_EQ(g.counter, 1000);
  frame(g);
  EXPECT_EQ(g.counter, 1001);
  EXPECT_EQ(zemmy, 0) << "the cube never enters play a second time";
}

TEST(Loop, DefeatNeedsTheShipStrictlyWithinTheCubesColumns) {
  for (std::int16_t x = 70; x <= 130; ++x) {
    game g{};
    restart(g);
    g.starsn = 0;
    g.poofzemm = 400;
    g.counter = 500;
    g.x = x;
    g.h = 2;
    delayt = 30;
    zemmx = 100;
    zemmy = 163;
    g.movezemm = 1; // no paced step in this frame
    g.sheilds = 9;  // the shield saves nothing
    frame(g);
    bool lost = x >= 77 && x <= 123;
    EXPECT_EQ(zemmy == 0, lost) << x;
    if (lost) {
      EXPECT_EQ(g.x, 160);
      EXPECT_EQ(g.counter, 0);
      EXPECT_EQ(g.sheilds, 0);
      EXPECT_EQ(zemmx, -100);
      EXPECT_EQ(g.h, 2) << "the hint pages go on";
      EXPECT_EQ(delayt, 30) << "the speed stands";
    }
  }
}

TEST(Loop, DefeatTraceFlagsTheFrameAndTheGameStartsAgain) {
  // With the ship left at 160 the cube comes down on it 5 * 274 frames after
  // it enters play (the cube's own tests hold the timetable); here: the flag
  // and the restart, with the stars kept.
  auto run = harness::run(script("0", "end 1800\n"));
  const harness::frame* lost = run.find("defeat", 1);
  ASSERT_NE(lost, nullptr);
  long n = lost->at("frame");
  EXPECT_EQ(lost->at("counter"), 0);
  EXPECT_EQ(lost->at("zemmy"), 0);
  const auto& before = run.frames[n - 2];
  EXPECT_EQ(before.at("zemmy"), 162);
  const auto& after = run.frames[n];
  EXPECT_EQ(after.at("counter"), 1);
  EXPECT_EQ(after.at("defeat"), 0);
  // The cube comes again poofzemm frames into the new game.
  const harness::frame* again = nullptr;
  for (std::size_t i = n; i < run.frames.size(); ++i)
    if (run.frames[i].at("zemmy") != 0) {
      again = &run.frames[i];
      break;
    }
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->at("counter"), 200);
}
