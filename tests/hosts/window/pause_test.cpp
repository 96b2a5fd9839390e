// The player's pause and own keys in the window, with the real game on SDL's
// offscreen driver: keys are put into SDL's queue at the frames of a plan
// (the run's hooks, wrapped), and while the game is paused through the
// window's pause watch. A game paused three times records the script of the
// same game unpaused, and one played with chosen keys that of the game played
// with the usual ones.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/loop.h"
#include "platform/hosts/shared/fit.h"
#include "platform/hosts/window/window.h"
#include "platform/pc/hooks.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/video.h"
#include "tests/hosts/window/in_window.h"
#include "tests/hosts/window/support.h"
#include "tests/support/harness.h"

namespace {

struct press {
  SDL_Keycode sym;
  Uint16 mod;
  const char* text;
};

void type(const press& p) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.windowID = platform::window_id();
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = p.sym;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(p.sym);
  e.key.keysym.mod = p.mod;
  SDL_PushEvent(&e);
  if (!p.text) return;
  SDL_Event t{};
  t.type = SDL_TEXTINPUT;
  t.text.windowID = platform::window_id();
  std::strncpy(t.text.text, p.text, sizeof t.text.text - 1);
  SDL_PushEvent(&t);
}

// What the plan types: the game's keys at their frames, the pauses, and
// Esc at the end.
struct plan {
  std::map<long, press> keys;
  std::map<long, press> pauses; // each gone on from with the same key
  long end = 60;
  long focus_lost = 0; // the frame at which the window loses the focus
};

struct typist {
  plan how;
  platform::run_hooks run;
  long frame = 0, waits = 0, looks = 0, pauses = 0, watched = 0;
  bool key_found = false;
  press resume{};
  // What the window showed while paused, and the game's own picture then.
  std::optional<platform::window_picture> paused_shown, shown_after;
  std::string paused_title;
};
typist who;

void watch_pause() {
  if (++who.looks == 1) ++who.watched;
  if (who.looks == 1) {
    // Keys typed while paused are let go.
    type({SDLK_q, 0, "q"});
    type({SDLK_HOME, 0, nullptr});
  }
  if (who.looks == 2 && who.pauses == 1) {
    who.paused_shown = platform::window_read_back();
    who.paused_title = platform::window_title();
    type({SDLK_F12, 0, nullptr});
  }
  if (who.looks == 4) type(who.resume);
}

void planned_game() {
  who.run = platform::hooks();
  platform::run_hooks h = who.run;
  h.wait_begins = [] {
    who.run.wait_begins();
    // The key read right after a key test that found a key is no wait.
    if (std::exchange(who.key_found, false)) return;
    ++who.waits;
    // Enter, no key of the game's in play, for the title and closing
    // screens.
    if (who.waits == 2) {
      type({SDLK_2, 0, "2"});
    } else {
      type({SDLK_RETURN, 0, nullptr});
    }
  };
  h.key_test = [] {
    who.run.key_test();
    who.key_found = platform::keys_waiting() > 0;
  };
  h.frame_begins = [] {
    who.run.frame_begins();
    ++who.frame;
    if (who.pauses == 1 && !who.shown_after) who.shown_after = platform::window_read_back();
    if (auto k = who.how.keys.find(who.frame); k != who.how.keys.end()) type(k->second);
    if (auto p = who.how.pauses.find(who.frame); p != who.how.pauses.end()) {
      type(p->second);
      who.resume = p->second;
      who.looks = 0;
      ++who.pauses;
    }
    if (who.frame == who.how.end) type({SDLK_ESCAPE, 0, nullptr});
    if (who.frame == who.how.focus_lost) {
      SDL_Event e{};
      e.type = SDL_WINDOWEVENT;
      e.window.windowID = platform::window_id();
      e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
      SDL_PushEvent(&e);
      who.resume = {SDLK_PAUSE, 0, nullptr};
      who.looks = 0;
    }
  };
  platform::install_hooks(h);
  gridfall();
}

// The key lines of a script: all but its seed.
std::string key_lines(const std::string& script) {
  return script.substr(script.find('\n') + 1);
}

class WindowPause : public in_window::Test {
protected:
  void SetUp() override {
    in_window::Test::SetUp();
    old_home_ = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", folder.c_str(), 1);
  }
  void TearDown() override {
    platform::set_pause_watch(nullptr);
    setenv("HOME", old_home_.c_str(), 1);
    in_window::Test::TearDown();
  }

  // Plays the plan in the window with the settings `conf`; the script
  // recorded and the trace.
  std::pair<std::string, std::vector<harness::frame>> play(const plan& how,
                                                           const std::string& conf = "") {
    std::ofstream(config / "gridfall" / "gridfall.conf") << conf;
    who = typist{};
    who.how = how;
    platform::set_pause_watch(watch_pause);
    std::string record = harness::temp_file("paused.keys"),
                trace = harness::temp_file("paused.jsonl");
    int status = in_window::run(
        {"--host", "window", "--cpu", "max", "--record", record, "--trace", trace}, planned_game);
    EXPECT_EQ(status, 0);
    return {window_test::slurp(record), harness::read_trace(trace)};
  }

private:
  std::string old_home_;
};

const press space{SDLK_SPACE, 0, " "}, right{SDLK_RIGHT, 0, nullptr}, up{SDLK_UP, 0, nullptr},
    left{SDLK_LEFT, 0, nullptr}, j{SDLK_j, 0, "j"}, k{SDLK_k, 0, "k"}, s{SDLK_s, 0, "s"};

const plan usual_keys = {
    {{5, right}, {12, j}, {20, space}, {28, up}, {35, s}, {45, k}, {50, left}}, {}, 60};

TEST_F(WindowPause, AGamePausedThreeTimesRecordsTheScriptOfTheGameUnpaused) {
  std::filesystem::create_directories(config / "gridfall");
  auto [unpaused, unpaused_trace] = play(usual_keys);
  plan paused = usual_keys;
  paused.pauses = {
      {10, {SDLK_PAUSE, 0, nullptr}}, {25, {SDLK_p, 0, "p"}}, {40, {SDLK_p, KMOD_LSHIFT, "P"}}};
  // Whole-number scaling with bars above and below the picture, for the
  // note.
  auto [script, trace] = play(paused, "window-size = 640x500\ninteger-scale = yes\n");
  EXPECT_EQ(who.pauses, 3);
  EXPECT_EQ(key_lines(script), key_lines(unpaused));
  EXPECT_EQ(script.find("key q"), std::string::npos) << script;
  EXPECT_EQ(script.find("key home"), std::string::npos) << script;
  auto replayed = harness::run(script);
  EXPECT_EQ(replayed.status, 0);
  EXPECT_EQ(replayed.frames, trace);
  ASSERT_EQ(trace.size(), unpaused_trace.size());

  // The window said so, beside the picture; the game's picture did not.
  EXPECT_EQ(who.paused_title, "Gridfall: Paused: Pause or P goes on");
  ASSERT_TRUE(who.paused_shown && who.shown_after);
  auto place = platform::fit_integer(640, 500);
  ASSERT_GT(place.y, 16);
  auto lit_in_bars = [&place](const platform::window_picture& shown) {
    int lit = 0;
    for (int y = 0; y < shown.height; ++y) {
      for (int x = 0; x < shown.width && (y < place.y || y >= place.y + place.h); ++x)
        lit += shown.at(x, y) != 0;
    }
    return lit;
  };
  ASSERT_EQ(who.paused_shown->height, 500);
  EXPECT_GT(lit_in_bars(*who.paused_shown), 100) << "no note while paused";
  EXPECT_EQ(lit_in_bars(*who.shown_after), 0);
  std::vector<std::filesystem::path> shots;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.path().extension() == ".png") shots.push_back(entry.path());
  }
  ASSERT_EQ(shots.size(), 1u);
  auto shot = window_test::read_png(shots[0].string());
  ASSERT_TRUE(shot);
  ASSERT_EQ(shot->width, 320);
  ASSERT_EQ(shot->height, 200);
  // The picture saved is the one shown, pixel for pixel, without the note.
  int fx = place.w / 320, fy = place.h / 200;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x)
      ASSERT_EQ(shot->at(x, y), who.paused_shown->at(place.x + fx * x, place.y + fy * y))
          << x << "," << y;
  }
}

// The window loses the focus in play: the game pauses, and the pause's key
// goes on; unless the settings say that it plays on.
TEST_F(WindowPause, AWindowThatLosesTheFocusPausesUnlessToldToPlayOn) {
  std::filesystem::create_directories(config / "gridfall");
  plan unfocused = usual_keys;
  unfocused.focus_lost = 15;
  auto [script, trace] = play(unfocused);
  EXPECT_EQ(who.watched, 1);
  EXPECT_EQ(trace.size(), 60u);
  auto [unpaused, unpaused_trace] = play(unfocused, "pause-unfocused = no\n");
  EXPECT_EQ(who.watched, 0);
  EXPECT_EQ(key_lines(unpaused), key_lines(script));
}

TEST_F(WindowPause, ChosenKeysRecordTheScriptOfTheUsualOnes) {
  std::filesystem::create_directories(config / "gridfall");
  auto [usual, usual_trace] = play(usual_keys);
  plan chosen = usual_keys;
  chosen.keys = {{5, {SDLK_d, 0, "d"}},
                 {12, {SDLK_h, 0, "h"}},
                 {20, {SDLK_LCTRL, KMOD_LCTRL, nullptr}},
                 {28, {SDLK_w, 0, "w"}},
                 {35, space},
                 {45, {SDLK_l, 0, "l"}},
                 {50, {SDLK_a, 0, "a"}}};
  chosen.pauses = {{30, {SDLK_F5, 0, nullptr}}};
  auto [script, trace] = play(chosen, "key-ship-left = a\n"
                                      "key-ship-right = d\n"
                                      "key-crosshair-left = h\n"
                                      "key-crosshair-right = l\n"
                                      "key-beam = w\n"
                                      "key-torpedo = ctrl\n"
                                      "key-shield = space\n"
                                      "key-pause = f5\n");
  EXPECT_EQ(who.pauses, 1);
  EXPECT_EQ(key_lines(script), key_lines(usual));
  EXPECT_EQ(harness::run(script).frames, trace);
  // The lines stay in the settings for the next run.
  auto saved = window_test::slurp((config / "gridfall" / "gridfall.conf").string());
  EXPECT_NE(saved.find("key-torpedo = ctrl\n"), std::string::npos) << saved;
}

TEST_F(WindowPause, EachBadKeyLineIsToldAndTheUsualKeysPlay) {
  std::filesystem::create_directories(config / "gridfall");
  auto [usual, usual_trace] = play(usual_keys);
  testing::internal::CaptureStderr();
  auto [script, trace] = play(usual_keys, "key-torpedo = s\n"
                                          "key-beam = kontrol\n"
                                          "key-shield =\n");
  std::string told = testing::internal::GetCapturedStderr();
  EXPECT_EQ(key_lines(script), key_lines(usual));
  for (const char* line : {"gridfall.conf:1: key-torpedo: s is the shield's key too: passed over\n",
                           "gridfall.conf:2: key-beam: 'kontrol' names kontrol, which is no key\n",
                           "gridfall.conf:3: key-shield: '' leaves the shield without a key\n"})
    EXPECT_NE(told.find(line), std::string::npos) << told;
}

} // namespace
