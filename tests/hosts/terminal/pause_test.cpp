// The player's pause in a terminal of the test's own (pty.h): P pauses and
// goes on, a line beside the picture says so, the keys typed meanwhile are
// let go, and a game paused three times records a script that replays
// headless to its trace, with none of the pause's keys in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/hosts/terminal/pty.h"
#include "tests/hosts/window/support.h"
#include "tests/support/harness.h"
#include "tests/support/scoped_env.h"

namespace {

using namespace std::chrono_literals;
using terminal_test::pty_game;
using terminal_test::terminal_seen;
using window_test::slurp;

std::size_t lines(const std::string& file) {
  std::string text = slurp(file);
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

bool paused_line(const terminal_seen& s) {
  return s.text().find("Paused: P goes on") != std::string::npos;
}

TEST(TerminalPause, AGamePausedThreeTimesRecordsAScriptThatReplaysToItsTrace) {
  std::string f = harness::temp_file("pause");
  std::filesystem::create_directories(f);
  std::string keys = f + "/game.keys", trace = f + "/t.jsonl";
  pty_game game({100,
                 40,
                 0,
                 0,
                 {},
                 {"--host", "terminal", "--no-config", "--record", keys, "--trace", trace}});
  ASSERT_TRUE(game.until([](const terminal_seen& s) { return s.alternate && s.requests > 0; }));
  game.type(" ");
  game.type("2");
  for (const char* pause : {"p", "P", "p"}) {
    std::size_t played = lines(trace);
    ASSERT_TRUE(harness::eventually([&] { return lines(trace) >= played + 20; }, 20s));
    game.type("k");
    ASSERT_TRUE(harness::eventually(
        [&] { return slurp(keys).find(" key k\n") != std::string::npos; }, 20s));
    game.type(pause);
    ASSERT_TRUE(game.until(paused_line))
        << game.look([](const terminal_seen& s) { return s.text(); });
    // Typed while paused: let go. Then the pause's key goes on.
    game.type("jsm");
    game.type(pause);
    ASSERT_TRUE(game.until([](const terminal_seen& s) { return !paused_line(s); }));
  }
  std::size_t played = lines(trace);
  ASSERT_TRUE(harness::eventually([&] { return lines(trace) >= played + 10; }, 20s));
  game.type("\x1b");
  ASSERT_TRUE(harness::eventually(
      [&] { return slurp(keys).find(" key esc\n") != std::string::npos; }, 20s));
  game.type("x");
  EXPECT_EQ(game.status(), 0);
  std::string script = slurp(keys);
  for (const char* gone : {" key j\n", " key s\n", " key m\n", " key p\n", " key P\n"})
    EXPECT_EQ(script.find(gone), std::string::npos) << gone << " in\n" << script;
  auto replayed = harness::run(script);
  EXPECT_EQ(replayed.status, 0);
  EXPECT_EQ(replayed.frames, harness::read_trace(trace)) << script;
}

// The player's keys in the terminal: the settings' lines, read as the
// window reads them; a chosen key records the key it stands for.
TEST(TerminalPause, ChosenKeysRecordTheKeysTheyStandFor) {
  std::string f = harness::temp_file("keys");
  std::filesystem::create_directories(f + "/config/gridfall");
  std::ofstream(f + "/config/gridfall/gridfall.conf") << "key-torpedo = t\n"
                                                         "key-shield = space\n"
                                                         "key-pause = comma\n";
  scoped_env config("XDG_CONFIG_HOME", f + "/config");
  std::string keys = f + "/game.keys";
  pty_game game({100, 40, 0, 0, {}, {"--host", "terminal", "--record", keys}});
  ASSERT_TRUE(game.until([](const terminal_seen& s) { return s.alternate && s.requests > 0; }));
  game.type(" "); // the title: any key
  game.type("2");
  game.type("t");
  ASSERT_TRUE(harness::eventually(
      [&] { return slurp(keys).find("key 2\nat ") != std::string::npos; }, 20s));
  game.type(" ");
  game.type(",");
  ASSERT_TRUE(game.until([](const terminal_seen& s) {
    return s.text().find("Paused: Comma goes on") != std::string::npos;
  }));
  game.type("s,"); // s is no key of the game's now, and is let go while paused anyway
  ASSERT_TRUE(game.until(
      [](const terminal_seen& s) { return s.text().find("Paused") == std::string::npos; }));
  game.type("\x1b");
  ASSERT_TRUE(harness::eventually(
      [&] { return slurp(keys).find(" key esc\n") != std::string::npos; }, 20s));
  game.type("x");
  EXPECT_EQ(game.status(), 0);
  std::string script = slurp(keys);
  std::string lines;
  for (std::size_t at = 0; (at = script.find(" key ", at)) != std::string::npos; ++at)
    lines += script.substr(at + 5, script.find('\n', at) - at - 5) + ",";
  // The title's space stands for the shield: in a key wait it is the key the
  // shield stands for too.
  EXPECT_EQ(lines, "s,2,space,s,esc,x,") << script;
}

} // namespace
