// What a window records replays headless to the same trace, whatever was
// typed and whenever: the real game in a window on SDL's offscreen driver,
// with keys put into SDL's queue at the game's own sync points (the run's
// hooks, wrapped), so that they come while the game pauses, while a hint page
// or the speed screen waits, during the defeat's pause and in bursts that
// overflow the keyboard buffer.
#include <gtest/gtest.h>

#include <SDL.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "draw/shared.h"
#include "game/loop.h"
#include "platform/hosts/hosts.h"
#include "platform/hosts/window/window.h"
#include "platform/pc/hooks.h"
#include "platform/pc/host.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/stop.h"
#include "platform/run/run.h"
#include "tests/hosts/window/support.h"
#include "tests/hosts/window/typing.h"
#include "tests/support/harness.h"
#include "tests/support/whole_lines.h"

namespace {

class WindowReplay : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
  }
  void TearDown() override {
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_RENDER_DRIVER");
  }
};

using window_test::press;
using window_test::type;
// clang-format off
const press play_keys[] = {
    {SDLK_SPACE, 0, " "}, {SDLK_j, 0, "j"}, {SDLK_k, 0, "k"}, {SDLK_m, 0, "m"}, {SDLK_i, 0, "i"},
    {SDLK_s, 0, "s"},     {SDLK_j, KMOD_LSHIFT, "J"},         {SDLK_LEFT, 0, nullptr},
    {SDLK_RIGHT, 0, nullptr}, {SDLK_UP, 0, nullptr},          {SDLK_F1, 0, nullptr},
    {SDLK_x, 0, "x"},     {SDLK_HOME, 0, nullptr},
};
const press digits[] = {{SDLK_0, 0, "0"}, {SDLK_1, 0, "1"}, {SDLK_2, 0, "2"}, {SDLK_3, 0, "3"}};
// clang-format on
const press escape = {SDLK_ESCAPE, 0, nullptr};

void close_window() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
}

// How a run goes: its random keys, the digits that the speed screen may get
// and how it ends.
struct plan {
  unsigned seed;
  std::vector<press> speeds;
  bool quit_by_escape; // else by closing the window
  long last_frame;     // the latest frame to end at, a defeat or not
};

// The typist: everything it has done so far, and the run's own hooks that it
// wraps. The hooks are plain functions, so it lives here.
struct typist {
  plan how;
  std::mt19937 random;
  platform::run_hooks run;
  long frame = 0, waits = 0, defeat_frame = 0;
  long digit_after = 0;     // the speed screen gets no digit before this key wait
  bool ending = false;      // Esc or the close is on its way
  bool key_found = false;   // the last key test found a key, which the game now reads
  int hint_bursts = 0;      // bursts typed while a hint page waits
  std::vector<long> bursts; // frames at whose key test a burst was typed

  int chance(int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }
  const press& any_key() { return play_keys[random() % std::size(play_keys)]; }
  // A key with a character: the speed screen passes over it (a key without
  // one starts the game).
  const press& letter() {
    for (;;) {
      const press& p = any_key();
      if (p.text) return p;
    }
  }
  // One key, or now and then a burst of 30.
  int some_keys(int burst_in) {
    int n = chance(burst_in) == 0 ? 30 : 1;
    for (int i = 0; i < n; ++i) type(any_key());
    return n;
  }
};
typist who;

void on_wait() {
  // The key read right after a key test that found a key is no wait.
  if (std::exchange(who.key_found, false)) return;
  if (who.frame == 0) {
    // The title and the speed screen.
    int n = who.chance(3) == 0 ? 30 : 1;
    for (int i = 0; i < n; ++i) {
      if (who.waits < who.digit_after) {
        type(who.letter());
      } else {
        type(who.chance(3) == 0 ? who.how.speeds[who.random() % who.how.speeds.size()]
                                : who.any_key());
      }
    }
    return;
  }
  if (who.ending) {
    type(play_keys[0]); // the closing screen
    return;
  }
  if (who.some_keys(3) > 1) ++who.hint_bursts;
}

void on_key_test() {
  who.key_found = platform::keys_waiting() > 0;
  if (who.ending) return;
  // With the cube down on the ship's row, this frame may end in the defeat's
  // pause.
  if (zemmy >= 162 || who.chance(150) == 0) {
    for (int i = 0; i < 30; ++i) type(who.any_key());
    who.bursts.push_back(who.frame);
  } else if (who.chance(12) == 0) {
    type(who.any_key());
  }
}

void on_frame() {
  bool over = who.frame >= who.how.last_frame ||
              (who.defeat_frame > 0 && who.frame > who.defeat_frame + 20);
  if (over && who.how.quit_by_escape) {
    type(escape); // again in every frame: a full buffer loses it
  } else if (over && !who.ending) {
    close_window();
  }
  who.ending = over;
  if (!who.ending && who.chance(40) == 0) who.some_keys(10); // into the frame's pause
}

void typed_game() {
  who.run = platform::hooks();
  platform::run_hooks h = who.run;
  h.wait_begins = [] {
    who.run.wait_begins();
    ++who.waits;
    on_wait();
  };
  h.key_test = [] {
    who.run.key_test();
    on_key_test();
  };
  h.frame_begins = [] {
    who.run.frame_begins();
    ++who.frame;
    on_frame();
  };
  h.trace = [](std::span<const platform::field> fields, bool defeat) {
    who.run.trace(fields, defeat);
    if (defeat && who.defeat_frame == 0) who.defeat_frame = who.frame;
  };
  platform::install_hooks(h);
  gridfall();
}

int run_window(const std::vector<std::string>& options) {
  std::vector<std::string> words = {"gridfall", "--host", "window", "--cpu", "max"};
  words.insert(words.end(), options.begin(), options.end());
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  return platform::run(static_cast<int>(words.size()), argv.data(), typed_game,
                       platform::host_kinds());
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(WindowReplay, ARecordingReplaysHeadlessToTheTraceOfTheGamePlayed) {
  const plan plans[] = {
      {11, {digits[0], digits[1]}, true, 4000},
      {12, {digits[0], digits[1], digits[2]}, false, 4000},
      {13, {digits[3]}, false, 150}, // 10 ms a frame: keys come in its pause
      {14, {digits[0]}, true, 300},
  };
  int crowded_speed_screens = 0, hint_bursts = 0, defeat_bursts = 0;
  for (const auto& how : plans) {
    who = typist{};
    who.how = how;
    who.random.seed(how.seed);
    who.digit_after = 2 + who.chance(30);
    std::string record = harness::temp_file("live.keys"), trace = harness::temp_file("live.jsonl");
    int status = run_window({"--record", record, "--trace", trace});
    ASSERT_EQ(status, 0) << how.seed;
    auto live = harness::read_trace(trace);
    std::string recording = window_test::slurp(record);
    auto lines = lines_of(recording);
    ASSERT_GE(lines.size(), 2u) << how.seed;
    EXPECT_EQ(lines.front().rfind("seed ", 0), 0u) << how.seed;
    EXPECT_EQ(lines.back(), "end " + std::to_string(live.size() + 1)) << how.seed;

    auto replayed = harness::run(recording);
    EXPECT_EQ(replayed.status, 0) << how.seed;
    ASSERT_EQ(replayed.frames.size(), live.size()) << how.seed << "\n" << recording;
    EXPECT_EQ(replayed.frames, live) << how.seed;

    long at_zero = 0;
    for (const auto& line : lines) at_zero += line.starts_with("at 0 key ");
    crowded_speed_screens += at_zero > platform::keyboard_capacity;
    hint_bursts += who.hint_bursts;
    for (long frame : who.bursts) defeat_bursts += frame == who.defeat_frame;
  }
  // The runs went where the faults were: more keys on the speed screen than
  // the buffer holds, bursts into hint pages and into the defeat's pause.
  EXPECT_GT(crowded_speed_screens, 0);
  EXPECT_GT(hint_bursts, 0);
  EXPECT_GT(defeat_bursts, 0);
}

// The speed screen passes over every key but a digit: a burst of 30 keys,
// the digit the fifteenth, has the buffer take 15 and lose the rest, and the
// screen takes the 15 one by one, with the title's key 16 keys at frame 0.
TEST_F(WindowReplay, ABurstOnTheSpeedScreenReplaysAsItWasTyped) {
  who = typist{};
  static const press burst[30] = {
      {SDLK_x, 0, "x"}, {SDLK_j, 0, "j"}, {SDLK_x, 0, "x"},     {SDLK_k, 0, "k"}, {SDLK_m, 0, "m"},
      {SDLK_i, 0, "i"}, {SDLK_s, 0, "s"}, {SDLK_SPACE, 0, " "}, {SDLK_x, 0, "x"}, {SDLK_j, 0, "j"},
      {SDLK_k, 0, "k"}, {SDLK_m, 0, "m"}, {SDLK_i, 0, "i"},     {SDLK_s, 0, "s"}, {SDLK_1, 0, "1"},
      {SDLK_2, 0, "2"}, {SDLK_k, 0, "k"}, {SDLK_m, 0, "m"},     {SDLK_i, 0, "i"}, {SDLK_s, 0, "s"},
      {SDLK_x, 0, "x"}, {SDLK_j, 0, "j"}, {SDLK_k, 0, "k"},     {SDLK_m, 0, "m"}, {SDLK_i, 0, "i"},
      {SDLK_s, 0, "s"}, {SDLK_x, 0, "x"}, {SDLK_j, 0, "j"},     {SDLK_k, 0, "k"}, {SDLK_m, 0, "m"},
  };
  std::string record = harness::temp_file("burst.keys"), trace = harness::temp_file("burst.jsonl");
  std::vector<std::string> words = {"gridfall", "--host", "window",  "--cpu", "max",
                                    "--record", record,   "--trace", trace};
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  static int wait = 0;
  wait = 0;
  int status = platform::run(
      static_cast<int>(words.size()), argv.data(),
      [] {
        who.run = platform::hooks();
        platform::run_hooks h = who.run;
        h.wait_begins = [] {
          who.run.wait_begins();
          ++wait;
          if (wait == 1) type(play_keys[0]); // the title
          if (wait == 2) {
            for (const auto& p : burst) type(p);
          }
          if (wait > 2 && platform::keys_waiting() == 0) type(play_keys[0]); // the closing screen
        };
        h.frame_begins = [] {
          who.run.frame_begins();
          if (++who.frame == 5) type(escape);
        };
        platform::install_hooks(h);
        gridfall();
      },
      platform::host_kinds());
  ASSERT_EQ(status, 0);
  auto live = harness::read_trace(trace);
  ASSERT_EQ(live.size(), 5u);
  EXPECT_EQ(live[0].at("delayt"), 0);
  EXPECT_EQ(live[0].at("starsn"), 50); // speed 1, the burst's fifteenth key
  std::string recording = window_test::slurp(record);
  auto replayed = harness::run(recording);
  EXPECT_EQ(replayed.status, 0);
  EXPECT_EQ(replayed.frames, live) << recording;
  auto lines = lines_of(recording);
  long at_zero = 0;
  for (const auto& line : lines) at_zero += line.starts_with("at 0 key ");
  EXPECT_EQ(at_zero, 16) << recording;
}

// The program itself, stopped by a signal: as it plays a script as fast as it
// goes, and as the title screen waits for a key.
TEST_F(WindowReplay, ASignalEndsTheWindowAfterAWholeLineAndTheRecordingsEnd) {
  const std::vector<std::string> offscreen = {"SDL_VIDEODRIVER=offscreen",
                                              "SDL_RENDER_DRIVER=software"};
  const std::string script = "seed 4\nat 0 key space\nat 0 key 0\nat 9 key right\n";
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    std::string keys = harness::temp_file("long.keys"), trace = harness::temp_file("t.jsonl"),
                record = harness::temp_file("r.keys"), err = harness::temp_file("err");
    std::ofstream(keys) << script << "end 2000000000\n";
    window_test::child game({GRIDFALL_EXE, "--host", "window", "--replay", keys, "--fast",
                             "--trace", trace, "--record", record},
                            offscreen, {}, "/dev/null", err);
    ASSERT_TRUE(window_test::eventually([&] {
      std::error_code error;
      auto size = std::filesystem::file_size(trace, error);
      return (!error && size > 100'000) || !game.running();
    }));
    ASSERT_TRUE(game.running()) << window_test::slurp(err);
    kill(game.pid, signal);
    EXPECT_EQ(game.finish(), 128 + signal) << window_test::slurp(err);
    std::string lines = window_test::slurp(trace);
    harness::expect_whole_lines(lines, strsignal(signal));
    long frames = std::count(lines.begin(), lines.end(), '\n');
    EXPECT_EQ(window_test::slurp(record), script + "end " + std::to_string(frames + 1) + "\n");
  }
  std::string title = harness::temp_file("title.png"), record = harness::temp_file("r.keys");
  window_test::child game(
      {GRIDFALL_EXE, "--host", "window", "--record", record, "--shot", "wait:1=" + title},
      offscreen);
  ASSERT_TRUE(
      window_test::eventually([&] { return std::filesystem::exists(title) || !game.running(); }));
  kill(game.pid, SIGTERM);
  EXPECT_EQ(game.finish(), 128 + SIGTERM);
  auto lines = lines_of(window_test::slurp(record));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("seed ", 0), 0u);
  EXPECT_EQ(lines[1], "end 1");
}

} // namespace
