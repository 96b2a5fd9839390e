// Game controllers as keys: the mapping on its own, then through SDL's
// virtual joystick into the window host's keyboard buffer, and a recording of
// gamepad play replayed headless.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "game/loop.h"
#include "platform/hosts/shared/gamepad.h"
#include "platform/hosts/window/controllers.h"
#include "platform/pc/dos.h"
#include "tests/hosts/window/in_window.h"
#include "tests/hosts/window/support.h"
#include "tests/support/harness.h"

namespace {

using namespace std::chrono_literals;
using platform::pad_axis;
using platform::pad_button;
using codes = std::vector<std::uint16_t>;

constexpr std::uint16_t space = 0x3920, up = 0x4800, down = 0x5000, left = 0x4B00, right = 0x4D00,
                        f1 = 0x3B00, esc = 0x011B, s = 0x1F73, j = 0x246A, k = 0x256B, m = 0x326D,
                        i = 0x1769;

// A controller at rest, and the moment the test starts from.
struct pad {
  platform::pad_state state;
  platform::pad_clock::time_point t0 = platform::pad_clock::now();

  codes button(pad_button b, bool down = true, bool key_wait = false) {
    codes got;
    if (auto code = platform::pad_button_event(state, b, down, key_wait)) got.push_back(*code);
    for (auto code : platform::pad_directions_due(state, t0, key_wait)) got.push_back(code);
    return got;
  }
  codes axis(pad_axis a, int value, bool key_wait = false) {
    platform::pad_axis_event(state, a, value);
    return platform::pad_directions_due(state, t0, key_wait);
  }
  codes at(std::chrono::milliseconds later, bool key_wait = false) {
    return platform::pad_directions_due(state, t0 + later, key_wait);
  }
};

TEST(Gamepad, ButtonsGiveTheirKeysOnceAPressAndInAKeyWaitAllGiveDown) {
  struct button_case {
    pad_button button;
    std::optional<std::uint16_t> in_play;
  };
  const std::vector<button_case> cases = {
      {pad_button::a, space},
      {pad_button::b, up},
      {pad_button::x, s},
      {pad_button::y, f1},
      {pad_button::start, esc},
      {pad_button::back, {}},
      {pad_button::guide, {}},
      {pad_button::left_stick, {}},
      {pad_button::right_stick, {}},
      {pad_button::left_shoulder, {}},
      {pad_button::right_shoulder, {}},
      {pad_button::dpad_up, {}},
      {pad_button::dpad_down, {}},
      {pad_button::other, {}},
  };
  for (const auto& c : cases) {
    pad p;
    codes want = c.in_play ? codes{*c.in_play} : codes{};
    EXPECT_EQ(p.button(c.button), want) << static_cast<int>(c.button);
    EXPECT_EQ(p.at(2s), codes{}) << "buttons do not repeat";
    EXPECT_EQ(p.button(c.button, false), codes{});
    EXPECT_EQ(p.button(c.button, true, true), codes{down}) << static_cast<int>(c.button);
  }
}

TEST(Gamepad, DirectionsFromTheDpadAndTheSticks) {
  struct direction_case {
    const char* what;
    std::vector<pad_button> held;
    pad_axis axis;
    int value;
    codes got;
  };
  const std::vector<direction_case> cases = {
      {"left stick left", {}, pad_axis::left_x, -20000, {left}},
      {"left stick right", {}, pad_axis::left_x, 20000, {right}},
      {"left stick up and down alone", {}, pad_axis::left_y, -20000, {}},
      {"right stick left", {}, pad_axis::right_x, -32768, {j}},
      {"right stick right", {}, pad_axis::right_x, 32767, {k}},
      {"right stick down", {}, pad_axis::right_y, 20000, {m}},
      {"right stick up", {}, pad_axis::right_y, -20000, {i}},
      {"shoulder, left stick left", {pad_button::left_shoulder}, pad_axis::left_x, -20000, {j}},
      {"shoulder, left stick right", {pad_button::right_shoulder}, pad_axis::left_x, 20000, {k}},
      {"shoulder, left stick down", {pad_button::left_shoulder}, pad_axis::left_y, 20000, {m}},
      {"shoulder, left stick up", {pad_button::right_shoulder}, pad_axis::left_y, -20000, {i}},
      {"a trigger", {}, pad_axis::right_trigger, 32767, {}},
  };
  for (const auto& c : cases) {
    pad p;
    for (auto b : c.held) p.button(b);
    EXPECT_EQ(p.axis(c.axis, c.value), c.got) << c.what;
  }
  pad p;
  EXPECT_EQ(p.button(pad_button::dpad_left), codes{left});
  EXPECT_EQ(p.button(pad_button::dpad_left, false), codes{});
  EXPECT_EQ(p.button(pad_button::dpad_right), codes{right});
  // A diagonal holds both of its directions.
  EXPECT_EQ(p.axis(pad_axis::right_x, 20000), codes{k});
  EXPECT_EQ(p.axis(pad_axis::right_y, -20000), codes{i});
  // The shoulder hands a held left stick from the ship to the crosshair.
  p.axis(pad_axis::right_x, 0);
  p.axis(pad_axis::right_y, 0);
  EXPECT_EQ(p.axis(pad_axis::left_x, -20000), codes{left});
  EXPECT_EQ(p.button(pad_button::left_shoulder), codes{j});
  EXPECT_EQ(p.button(pad_button::left_shoulder, false), codes{left});
}

TEST(Gamepad, AStickCountsPastItsThresholdAndIsLetGoBelowALowerOne) {
  pad p;
  EXPECT_EQ(p.axis(pad_axis::right_x, -platform::pad_press), codes{}) << "at the threshold";
  EXPECT_EQ(p.axis(pad_axis::right_x, -platform::pad_press - 1), codes{j});
  EXPECT_EQ(p.axis(pad_axis::right_x, -platform::pad_release - 1), codes{}) << "still held";
  EXPECT_EQ(p.axis(pad_axis::right_x, -platform::pad_release + 1), codes{}) << "let go";
  EXPECT_EQ(p.axis(pad_axis::right_x, -20000), codes{j}) << "pushed again";
  // Straight across the middle: the other way at once.
  EXPECT_EQ(p.axis(pad_axis::right_x, 20000), codes{k});
}

TEST(Gamepad, AHeldDirectionRepeatsAtTheKeyboardsRate) {
  pad p;
  ASSERT_EQ(p.axis(pad_axis::right_x, -30000), codes{j});
  EXPECT_EQ(p.at(499ms), codes{});
  EXPECT_EQ(platform::pad_next_repeat(p.state), p.t0 + 500ms);
  EXPECT_EQ(p.at(500ms), codes{j});
  EXPECT_EQ(p.at(591ms), codes{});
  EXPECT_EQ(p.at(592ms), codes{j});
  EXPECT_EQ(p.at(684ms), codes{j});
  // After a stall one repeat, and the rate goes on from then.
  EXPECT_EQ(p.at(2000ms), codes{j});
  EXPECT_EQ(p.at(2091ms), codes{});
  EXPECT_EQ(p.at(2092ms), codes{j});
  // Let go: no more, and no repeat is due.
  p.axis(pad_axis::right_x, 0);
  EXPECT_EQ(p.at(5000ms), codes{});
  EXPECT_EQ(platform::pad_next_repeat(p.state), std::nullopt);
}

TEST(Gamepad, InAKeyWaitTheSticksGiveNothingAndRepeatAgainAfterIt) {
  pad p;
  EXPECT_EQ(p.axis(pad_axis::right_y, 30000, true), codes{});
  EXPECT_EQ(p.at(600ms, true), codes{}) << "no repeat ends the wait";
  EXPECT_EQ(p.at(700ms), codes{m}) << "held through the wait, it repeats after it";
  // A D-pad press that ends a wait is not also a direction.
  EXPECT_EQ(p.button(pad_button::dpad_right, true, true), codes{down});
  EXPECT_EQ(p.at(1000ms), (codes{right, m}));
}

// The window host with SDL's virtual joystick, in this process.
class GamepadInWindow : public in_window::Test {};

// A virtual controller of SDL's standard layout, every button and axis.
int attach_controller() {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
  desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
  desc.name = "Gridfall test pad";
  return SDL_JoystickAttachVirtualEx(&desc);
}

TEST_F(GamepadInWindow, EachButtonAndStickDirectionGivesItsKey) {
  struct input_case {
    const char* what;
    int button; // or -1
    int axis;
    int value;
    codes got;
  };
  // clang-format off
  const std::vector<input_case> cases = {
    {"A",             SDL_CONTROLLER_BUTTON_A,             0, 0, {space}},
    {"B",             SDL_CONTROLLER_BUTTON_B,             0, 0, {up}},
    {"X",             SDL_CONTROLLER_BUTTON_X,             0, 0, {s}},
    {"Y",             SDL_CONTROLLER_BUTTON_Y,             0, 0, {f1}},
    {"Back",          SDL_CONTROLLER_BUTTON_BACK,          0, 0, {esc}},
    {"Guide",         SDL_CONTROLLER_BUTTON_GUIDE,         0, 0, {}},
    {"D-pad left",    SDL_CONTROLLER_BUTTON_DPAD_LEFT,     0, 0, {left}},
    {"D-pad right",   SDL_CONTROLLER_BUTTON_DPAD_RIGHT,    0, 0, {right}},
    {"D-pad up",      SDL_CONTROLLER_BUTTON_DPAD_UP,       0, 0, {}},
    {"left stick left",   -1, SDL_CONTROLLER_AXIS_LEFTX,  -30000, {left}},
    {"left stick right",  -1, SDL_CONTROLLER_AXIS_LEFTX,   30000, {right}},
    {"right stick left",  -1, SDL_CONTROLLER_AXIS_RIGHTX, -30000, {j}},
    {"right stick right", -1, SDL_CONTROLLER_AXIS_RIGHTX,  30000, {k}},
    {"right stick down",  -1, SDL_CONTROLLER_AXIS_RIGHTY,  30000, {m}},
    {"right stick up",    -1, SDL_CONTROLLER_AXIS_RIGHTY, -30000, {i}},
    {"right stick a little", -1, SDL_CONTROLLER_AXIS_RIGHTX, 10000, {}},
  };
  // clang-format on
  std::vector<codes> got;
  codes waits, after_replug;
  int status = in_window::run_window({"--cpu", "max"}, [&] {
    // Plugged in while the game runs.
    int device = attach_controller();
    SDL_Joystick* stick = SDL_JoystickOpen(device);
    dos::bioskey(1);
    for (const auto& c : cases) {
      if (c.button >= 0) {
        SDL_JoystickSetVirtualButton(stick, c.button, 1);
        dos::bioskey(1);
        SDL_JoystickSetVirtualButton(stick, c.button, 0);
      } else {
        SDL_JoystickSetVirtualAxis(stick, c.axis, static_cast<Sint16>(c.value));
        dos::bioskey(1);
        SDL_JoystickSetVirtualAxis(stick, c.axis, 0);
      }
      dos::bioskey(1);
      got.push_back(in_window::keys_taken());
    }
    // The game waits for a key: any button ends the wait.
    for (int button : {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_START,
                       SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_DPAD_LEFT}) {
      SDL_JoystickSetVirtualButton(stick, button, 1);
      waits.push_back(dos::bioskey(0));
      SDL_JoystickSetVirtualButton(stick, button, 0);
      dos::bioskey(1);
    }
    waits.push_back(static_cast<std::uint16_t>(in_window::keys_taken().size()));
    // Unplugged and plugged in again.
    SDL_JoystickClose(stick);
    SDL_JoystickDetachVirtual(device);
    dos::bioskey(1);
    device = attach_controller();
    stick = SDL_JoystickOpen(device);
    dos::bioskey(1);
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_Y, 1);
    dos::bioskey(1);
    after_replug = in_window::keys_taken();
    SDL_JoystickClose(stick);
  });
  EXPECT_EQ(status, 0);
  ASSERT_EQ(got.size(), cases.size());
  for (std::size_t n = 0; n < cases.size(); ++n) EXPECT_EQ(got[n], cases[n].got) << cases[n].what;
  EXPECT_EQ(waits, (codes{down, down, down, down, 0}));
  EXPECT_EQ(after_replug, codes{f1});
}

TEST_F(GamepadInWindow, AHeldStickRepeatsUntilItIsLetGo) {
  codes first, before_delay, at_delay, at_interval, after_release;
  int status = in_window::run_window({"--cpu", "max"}, [&] {
    int device = attach_controller();
    SDL_Joystick* stick = SDL_JoystickOpen(device);
    dos::bioskey(1);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_RIGHTY, -30000);
    dos::bioskey(1);
    first = in_window::keys_taken();
    platform::controller_clock_ahead(400ms);
    before_delay = in_window::keys_taken();
    platform::controller_clock_ahead(100ms);
    at_delay = in_window::keys_taken();
    platform::controller_clock_ahead(92ms);
    at_interval = in_window::keys_taken();
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_RIGHTY, 0);
    dos::bioskey(1);
    platform::controller_clock_ahead(2s);
    after_release = in_window::keys_taken();
    SDL_JoystickClose(stick);
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(first, codes{i});
  EXPECT_EQ(before_delay, codes{});
  EXPECT_EQ(at_delay, codes{i});
  EXPECT_EQ(at_interval, codes{i});
  EXPECT_EQ(after_release, codes{});
}

// The real game, played with a controller that was plugged in before it
// started; its inputs are in SDL's queue before the window opens.
TEST_F(GamepadInWindow, ARecordingOfGamepadPlayReplaysToTheSameTrace) {
  std::string record = harness::temp_file("pad.keys"), trace = harness::temp_file("pad.jsonl");
  SDL_Init(SDL_INIT_GAMECONTROLLER);
  int device = attach_controller();
  SDL_GameController* pad = SDL_GameControllerOpen(device);
  SDL_Joystick* stick = SDL_GameControllerGetJoystick(pad);
  auto button = [&](int b) {
    SDL_JoystickSetVirtualButton(stick, b, 1);
    SDL_PumpEvents();
    SDL_JoystickSetVirtualButton(stick, b, 0);
    SDL_PumpEvents();
  };
  auto push = [&](int axis, int value) {
    SDL_JoystickSetVirtualAxis(stick, axis, static_cast<Sint16>(value));
    SDL_PumpEvents();
    SDL_JoystickSetVirtualAxis(stick, axis, 0);
    SDL_PumpEvents();
  };
  button(SDL_CONTROLLER_BUTTON_A); // ends the title screen
  button(SDL_CONTROLLER_BUTTON_B); // the speed screen: the default speed
  push(SDL_CONTROLLER_AXIS_RIGHTX, -30000);
  push(SDL_CONTROLLER_AXIS_LEFTX, 30000);
  button(SDL_CONTROLLER_BUTTON_X);
  button(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  button(SDL_CONTROLLER_BUTTON_A);
  button(SDL_CONTROLLER_BUTTON_BACK);
  button(SDL_CONTROLLER_BUTTON_A); // the closing screen
  int status = in_window::run({"--host", "window", "--record", record, "--trace", trace}, gridfall);
  EXPECT_EQ(status, 0);
  auto live = harness::read_trace(trace);
  ASSERT_EQ(live.size(), 6u);
  EXPECT_EQ(live[0].at("key"), j);
  EXPECT_EQ(live[0].at("dcx"), -1);
  EXPECT_EQ(live[1].at("key"), right);
  EXPECT_EQ(live[1].at("deltax"), 1);
  EXPECT_EQ(live[2].at("key"), s);
  EXPECT_EQ(live[2].at("sheilds"), 9);
  EXPECT_EQ(live[3].at("deltax"), 0) << "Left against the motion stops the ship";
  EXPECT_EQ(live[3].at("photon"), 0);
  EXPECT_NE(live[4].at("photon"), 0) << "A launched a torpedo";
  EXPECT_EQ(live[5].at("key"), esc);
  std::string keys = window_test::slurp(record);
  EXPECT_NE(keys.find("at 0 key down"), std::string::npos) << keys;
  auto replayed = harness::run(keys);
  EXPECT_EQ(replayed.status, 0);
  EXPECT_EQ(replayed.frames, live);
}

} // namespace
