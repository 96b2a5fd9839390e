// The player's keys: names, what a press does with the usual keys and with
// chosen ones, and the settings' lines that choose them, right and wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/hosts/shared/keymap.h"
#include "platform/run/settings.h"
#include "tests/support/harness.h"

namespace {

using platform::key_action;
using platform::key_effect;
using platform::key_press;

constexpr std::uint16_t space = 0x3920, up = 0x4800, left = 0x4B00, esc = 0x011B, s = 0x1F73,
                        j = 0x246A, big_j = 0x244A, ctrl_j = 0x240A, q = 0x1071, shift_f1 = 0x5400,
                        digit2 = 0x0332;

key_press named(const char* name) {
  auto press = platform::press_named(name);
  EXPECT_TRUE(press) << name;
  return press.value_or(key_press{});
}

TEST(KeyMap, NamesAndCodesTellTheSameKeys) {
  struct name_case {
    const char* name;
    std::optional<std::uint16_t> code; // a code that the key gives
  };
  const name_case cases[] = {
      {"a", 0x1E61},      {"j", big_j},      {"space", space},  {"comma", 0x333C},
      {"slash", 0x352F},  {"left", left},    {"f1", shift_f1},  {"esc", esc},
      {"ctrl+j", ctrl_j}, {"alt+j", 0x2400}, {"alt+enter", {}}, {"ctrl+enter", 0x1C0A},
      {"f12", {}},        {"pause", {}},     {"ctrl", {}},      {"2", digit2},
  };
  for (const auto& c : cases) {
    auto press = platform::press_named(c.name);
    ASSERT_TRUE(press) << c.name;
    EXPECT_EQ(platform::press_name(*press), c.name);
    if (c.code) {
      EXPECT_EQ(platform::press_of_code(*c.code), press) << c.name;
    }
  }
  for (const char* wrong : {"", "kontrol", "ctrl+", "ctrl+alt", "alt+shift", "f13", "J "})
    EXPECT_FALSE(platform::press_named(wrong)) << wrong;
}

TEST(KeyMap, TheUsualKeysGiveTheirOwnCodesAndTheHostsKeysNone) {
  const auto& usual = platform::usual_keys();
  struct press_case {
    key_press press;
    std::optional<std::uint16_t> own;
    key_effect want;
  };
  const press_case cases[] = {
      {named("j"), big_j, {big_j, {}}},        // shifted, as it was typed
      {named("f1"), shift_f1, {shift_f1, {}}}, // Shift with F1: not the hint
      {named("ctrl+j"), ctrl_j, {ctrl_j, {}}}, // no key of the game's
      {named("q"), q, {q, {}}},                // no key of the game's either
      {named("pause"), {}, {{}, key_action::pause}},
      {named("p"), 0x1970, {{}, key_action::pause}},
      {named("f11"), {}, {{}, key_action::fullscreen}},
      {named("alt+enter"), 0x1C0D, {{}, key_action::fullscreen}},
      {named("f12"), {}, {{}, key_action::picture}},
      {named("ctrl"), {}, {}},
  };
  for (const auto& c : cases) {
    for (bool key_wait : {false, true}) {
      auto got = usual.press(c.press, c.own, key_wait);
      EXPECT_EQ(got.code, c.want.code) << platform::press_name(c.press) << key_wait;
      EXPECT_EQ(got.host, c.want.host) << platform::press_name(c.press) << key_wait;
    }
  }
}

// A map read from settings lines, and what it refused.
struct read_map {
  platform::key_choices chosen;
  std::vector<std::string> faults;
};
read_map from_lines(const std::string& lines) {
  read_map read;
  std::vector<platform::option_row> rows;
  platform::key_rows(read.chosen, rows);
  auto file = std::filesystem::path(harness::temp_file("keys")) / "gridfall.conf";
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << lines;
  platform::read_settings(file, rows, read.faults);
  for (auto& fault : read.faults) fault = fault.substr(fault.find(':') + 1); // the line on
  return read;
}

TEST(KeyMap, ChosenKeysGiveTheCodesOfTheKeysTheyStandFor) {
  auto read = from_lines("key-torpedo = ctrl\n"
                         "key-shield = space\n"
                         "key-crosshair-left = h, ctrl+h\n"
                         "key-pause = pause, alt+p\n"
                         "pad-beam = a, right-stick\n"
                         "pad-torpedo = b\n");
  ASSERT_EQ(read.faults, std::vector<std::string>{});
  const auto& map = read.chosen.map;
  struct press_case {
    key_press press;
    std::optional<std::uint16_t> own;
    bool key_wait;
    key_effect want;
  };
  const press_case cases[] = {
      {named("ctrl"), {}, false, {space, {}}},
      {named("ctrl"), {}, true, {space, {}}}, // ends a key wait as the usual key does
      {named("space"), space, false, {s, {}}},
      {named("h"), 0x2368, false, {j, {}}},
      {named("ctrl+h"), 0x2308, false, {j, {}}},
      // The usual key whose action went elsewhere gives nothing in play, its
      // own code in a key wait.
      {named("s"), s, false, {}},
      {named("s"), s, true, {s, {}}},
      {named("j"), j, false, {}},
      // Ctrl stands for the torpedo, so it changes no key pressed with it.
      {named("ctrl+i"), 0x1709, false, {0x1769, {}}},
      {named("ctrl+h"), 0x2308, true, {j, {}}},
      {named("p"), 0x1970, false, {0x1970, {}}}, // no key of the game's now

      {named("alt+p"), 0x1900, false, {{}, key_action::pause}},
      {named("up"), up, false, {up, {}}},
  };
  for (const auto& c : cases) {
    auto got = map.press(c.press, c.own, c.key_wait);
    EXPECT_EQ(got.code, c.want.code) << platform::press_name(c.press) << c.key_wait;
    EXPECT_EQ(got.host, c.want.host) << platform::press_name(c.press) << c.key_wait;
  }
  EXPECT_EQ(map.button(platform::pad_button::a).code, up);
  EXPECT_EQ(map.button(platform::pad_button::right_stick).code, up);
  EXPECT_EQ(map.button(platform::pad_button::b).code, space);
  EXPECT_EQ(map.button(platform::pad_button::start).host, key_action::pause);
  EXPECT_EQ(map.keys_told(key_action::pause), "Pause or Alt+P");
  EXPECT_EQ(platform::paused_note(map), "Paused: Pause or Alt+P goes on");
  EXPECT_EQ(platform::paused_note(platform::usual_keys()), "Paused: Pause or P goes on");
  EXPECT_EQ(platform::paused_note(platform::usual_keys(), true), "Paused: P goes on");

  // The lines that differ from the usual keys are written back, and read
  // again to the same map.
  std::vector<platform::option_row> rows;
  platform::key_rows(read.chosen, rows);
  auto text = platform::settings_text(rows);
  EXPECT_NE(text.find("key-torpedo = ctrl\n"), std::string::npos) << text;
  EXPECT_NE(text.find("key-crosshair-left = h, ctrl+h\n"), std::string::npos) << text;
  EXPECT_NE(text.find("pad-beam = a, right-stick\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("key-beam"), std::string::npos) << text;
  auto again = from_lines(text);
  EXPECT_EQ(again.chosen.map.keys, map.keys);
  EXPECT_EQ(again.chosen.map.buttons, map.buttons);
}

TEST(KeyMap, AWrongLineIsRefusedAtItsLineAndTheKeysStayAsTheyWere) {
  struct wrong_case {
    const char* lines;
    const char* fault; // from the line number on
  };
  const wrong_case cases[] = {
      {"key-torpedo = kontrol\n", "1: key-torpedo: 'kontrol' names kontrol, which is no key"},
      {"# mine\nkey-torpedo =\n", "2: key-torpedo: '' leaves the torpedo without a key"},
      {"key-beam = 2\n", "1: key-beam: '2' names the digit 2, which picks the speed"},
      // Given to two: the usual key of another action, or another line's.
      {"key-torpedo = s\n", "1: key-torpedo: s is the shield's key too: passed over"},
      {"key-hint = p\n", "1: key-hint: p is the pause's key too: passed over"},
      {"pad-beam = a\n", "1: pad-beam: a is the torpedo's button too: passed over"},
      {"pad-beam = z\n",
       "1: pad-beam: 'z' names z, which is no button (a, b, x, y, back, guide, start, "
       "left-stick, right-stick)"},
  };
  for (const auto& c : cases) {
    auto read = from_lines(c.lines);
    EXPECT_EQ(read.faults, std::vector<std::string>{c.fault}) << c.lines;
    EXPECT_EQ(read.chosen.map.keys, platform::usual_keys().keys) << c.lines;
    EXPECT_EQ(read.chosen.map.buttons, platform::usual_keys().buttons) << c.lines;
  }
  // Of two lines that give one key, the later is refused.
  auto twice = from_lines("key-beam = x\n\nkey-torpedo = x\n");
  EXPECT_EQ(twice.faults,
            std::vector<std::string>{"3: key-torpedo: x is the beam's key too: passed over"});
  EXPECT_EQ(twice.chosen.map.action_of(named("x")), key_action::beam);
  EXPECT_EQ(twice.chosen.map.action_of(named("space")), key_action::torpedo);
  // A swap is no clash, in either order; a line refused leaves the others.
  auto swapped = from_lines("key-torpedo = s\nkey-shield = space\nkey-end = kontrol\n");
  EXPECT_EQ(swapped.faults.size(), 1u);
  EXPECT_EQ(swapped.chosen.map.action_of(named("s")), key_action::torpedo);
  EXPECT_EQ(swapped.chosen.map.action_of(named("space")), key_action::shield);
  EXPECT_EQ(swapped.chosen.map.action_of(named("esc")), key_action::end);
  // Refusing one line may bring back a usual key that another line took,
  // and so on.
  auto chain = from_lines("key-shield = up\nkey-beam = space\nkey-torpedo = up\n");
  EXPECT_EQ(chain.faults,
            (std::vector<std::string>{"3: key-torpedo: up is the shield's key too: passed over",
                                      "2: key-beam: space is the torpedo's key too: passed over",
                                      "1: key-shield: up is the beam's key too: passed over"}));
  EXPECT_EQ(chain.chosen.map.keys, platform::usual_keys().keys);
}

} // namespace
