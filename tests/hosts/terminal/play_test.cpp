// The program in a terminal of the test's own (pty.h), as a player has it:
// the symbols it chooses for each kind of terminal, the terminal given back
// on every signal and on a stop, the too-small screen, a game on the Linux
// console's 80 x 25, the cube at 80 x 24, the pictures paced by the
// terminal's answers, and the keys it leaves for the shell.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/hosts/terminal/capabilities.h"
#include "platform/hosts/terminal/dots.h"
#include "platform/hosts/terminal/layout.h"
#include "platform/hosts/terminal/symbols.h"
#include "tests/hosts/terminal/pty.h"
#include "tests/hosts/terminal/screen.h"
#include "tests/hosts/window/support.h"
#include "tests/support/harness.h"

namespace {

using namespace std::chrono_literals;
using platform::term::capabilities;
using platform::term::graphics;
using platform::term::symbol_dot_cols;
using platform::term::symbol_dot_rows;
using platform::term::symbol_set;
using terminal_test::pty_game;
using terminal_test::pty_options;
using terminal_test::terminal_seen;
using window_test::slurp;

std::string folder() {
  std::string f = harness::temp_file("play");
  std::filesystem::create_directories(f);
  return f;
}

// Whole lines of a file being written.
std::size_t lines(const std::string& file) {
  std::string text = slurp(file);
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The keys of a recording.
std::size_t keys_in(const std::string& recording) {
  std::string text = slurp(recording);
  std::size_t n = 0;
  for (std::size_t at = 0; (at = text.find(" key ", at)) != std::string::npos; ++at) ++n;
  return n;
}

// Waits until the screen shows the shot `file` (taken by the game), drawn
// with `caps`.
void expect_showing(pty_game& game, const std::string& file, const capabilities& caps) {
  std::optional<std::vector<std::uint8_t>> picture;
  ASSERT_TRUE(harness::eventually(
      [&] { return (picture = terminal_test::shot_picture(file)).has_value(); }, 20s))
      << file << " was not taken";
  auto [cols, rows] = game.look([](const terminal_seen& s) {
    return std::pair{s.screen.cols, s.screen.rows};
  });
  auto l = plan_layout(caps, {cols, rows});
  auto wanted = terminal_test::expected_dots(picture->data(), l);
  auto wrong = [&](bool report) {
    return game.look([&](const terminal_seen& s) {
      return terminal_test::differences(terminal_test::screen_dots(s.screen, l, caps), wanted,
                                        report);
    });
  };
  bool shown = harness::eventually([&] { return wrong(false) == 0; }, 20s);
  if (!shown) wrong(true);
  EXPECT_TRUE(shown) << file << " is not on the screen:\n"
                     << game.look([](const terminal_seen& s) {
                          return s.text() + std::to_string(s.requests) + " requests, " +
                                 std::to_string(s.answered) + " answered, " +
                                 std::to_string(s.bytes) + " bytes";
                        });
}

// The picture has come: the game asked for an answer after it.
bool pictured(const terminal_seen& s) {
  return s.alternate && s.requests > 0 && s.answered == s.requests;
}

TEST(TerminalPlay, EachKindOfTerminalGetsTheSymbolsItDraws) {
  struct kind {
    std::vector<std::string> env, args;
    symbol_set symbols;
  };
  const std::vector<kind> kinds = {
      {{"TERM=xterm-kitty"}, {}, symbol_set::sextants},
      {{"TERM=foot"}, {}, symbol_set::sextants},
      {{"TERM=xterm-256color", "TERM_PROGRAM=WezTerm"}, {}, symbol_set::sextants},
      {{"TERM=xterm-256color", "VTE_VERSION=7006", "COLORTERM=truecolor"},
       {},
       symbol_set::sextants},
      {{"TERM=xterm-256color", "KONSOLE_VERSION=220401"}, {}, symbol_set::sextants},
      {{"TERM=xterm-256color"}, {}, symbol_set::quadrants},
      {{"TERM=xterm"}, {}, symbol_set::quadrants},
      {{"TERM=tmux-256color", "TMUX=/tmp/t,1,0", "KITTY_WINDOW_ID=1"}, {}, symbol_set::quadrants},
      {{"TERM=linux"}, {}, symbol_set::halves},
      {{"TERM=xterm-kitty"}, {"--term-symbols", "halves"}, symbol_set::halves},
      {{"TERM=linux"}, {"--term-symbols", "quadrants"}, symbol_set::quadrants},
  };
  // A set of no name is refused.
  std::string err = harness::temp_file("symbols.err");
  harness::child wrong({GRIDFALL_EXE, "--host", "terminal", "--term-symbols", "braille"}, {}, {},
                       "/dev/null", err);
  EXPECT_EQ(wrong.finish(), 2);
  EXPECT_NE(slurp(err).find("--term-symbols"), std::string::npos) << slurp(err);
  for (const auto& k : kinds) {
    std::string what = k.env[0] + (k.args.empty() ? "" : " " + k.args[1]);
    std::vector<std::string> args = {"--host", "terminal"};
    args.insert(args.end(), k.args.begin(), k.args.end());
    pty_game game({100, 40, 0, 0, k.env, args});
    ASSERT_TRUE(game.until(pictured)) << what;
    // The title's text: every cell of the set, and some that only the set has.
    auto [foreign, own] = game.look([&](const terminal_seen& s) {
      int foreign = 0, own = 0;
      for (const auto& c : s.screen.cells) {
        auto bits = terminal_test::lit_dots(c.ch, k.symbols);
        if (!bits) ++foreign;
        bool shared = c.ch == U' ' || c.ch == U'\u2588' || c.ch == U'\u2580' || c.ch == U'\u2584' ||
                      c.ch == U'\u258C' || c.ch == U'\u2590';
        own += bits && !shared;
      }
      return std::pair{foreign, own};
    });
    EXPECT_EQ(foreign, 0) << what;
    if (k.symbols != symbol_set::halves) {
      EXPECT_GT(own, 20) << what;
    }
    kill(game.game(), SIGTERM);
    EXPECT_EQ(game.status(), 143) << what;
  }
}

// The environment that preloads the probe of the start (start_probe.cpp),
// with `more`.
std::vector<std::string> probed(std::vector<std::string> more) {
  more.push_back("LD_PRELOAD=" GRIDFALL_START_PROBE);
  // A program built with AddressSanitizer wants its library first.
  const char* asan = std::getenv("ASAN_OPTIONS");
  more.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
                 "verify_asan_link_order=0");
  return more;
}

TEST(TerminalPlay, AStopSignalAtAnyMomentOfTheStartGivesTheTerminalBack) {
  // The calls of the start, to the title's first picture, once.
  std::string f = folder();
  std::vector<std::string> calls;
  {
    pty_game game(
        {100, 40, 0, 0, probed({"GRIDFALL_PROBE_LOG=" + f + "/calls"}), {"--host", "terminal"}});
    ASSERT_TRUE(game.until(pictured));
    std::ifstream log(f + "/calls");
    for (std::string line; std::getline(log, line);) calls.push_back(line);
    kill(game.game(), SIGTERM);
    EXPECT_EQ(game.status(), 143);
  }
  ASSERT_GT(calls.size(), 10u);
  // A stop signal while each step of the start is held open: the first call
  // of each run of the same calls.
  int moments = 0;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (i > 0 && calls[i] == calls[i - 1]) continue;
    ++moments;
    std::string what = "a stop at call " + std::to_string(i + 1) + " (" + calls[i] + ")";
    std::string held = f + "/held" + std::to_string(i + 1);
    pty_game game(
        {100,
         40,
         0,
         0,
         probed({"GRIDFALL_PROBE_AT=" + std::to_string(i + 1), "GRIDFALL_PROBE_HELD=" + held}),
         {"--host", "terminal"}});
    EXPECT_TRUE(harness::eventually([&] { return std::filesystem::exists(held); }, 20s)) << what;
    kill(game.game(), SIGTERM);
    EXPECT_EQ(game.status(), 143) << what;
    game.expect_given_back(what);
  }
  EXPECT_GT(moments, 10);
}

// Whether the screen shows only symbols of `set`, and some of its own.
bool drawn_in(const terminal_seen& s, symbol_set set) {
  int foreign = 0, own = 0;
  for (const auto& c : s.screen.cells) {
    auto bits = terminal_test::lit_dots(c.ch, set);
    if (!bits) ++foreign;
    own += bits && *bits != 0 && *bits != (1 << (symbol_dot_cols(set) * symbol_dot_rows(set))) - 1;
  }
  return foreign == 0 && own > 20;
}

TEST(TerminalPlay, AChosenSetIsRememberedForItsKindOfTerminalAndAutoForgetsIt) {
  struct start {
    std::string term, option;
    symbol_set drawn;
  };
  for (const start& run : std::vector<start>{
           {"TERM=linux", "quadrants", symbol_set::quadrants},
           // Another kind of terminal keeps its own.
           {"TERM=xterm-kitty", "", symbol_set::sextants},
           {"TERM=linux", "", symbol_set::quadrants},
           {"TERM=linux", "auto", symbol_set::halves},
           {"TERM=xterm-kitty", "halves", symbol_set::halves},
           {"TERM=linux", "", symbol_set::halves},
       }) {
    std::string what = run.term + " " + run.option;
    std::vector<std::string> args = {"--host", "terminal"};
    if (!run.option.empty()) args.insert(args.end(), {"--term-symbols", run.option});
    pty_game game({100, 40, 0, 0, {run.term}, args});
    ASSERT_TRUE(game.until(pictured)) << what;
    EXPECT_TRUE(game.look([&](const terminal_seen& s) { return drawn_in(s, run.drawn); })) << what;
    kill(game.game(), SIGTERM);
    EXPECT_EQ(game.status(), 143) << what;
  }
}

TEST(TerminalPlay, EverySignalThatWouldEndTheProgramGivesTheTerminalBack) {
  for (int signal : {SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGXCPU, SIGXFSZ, SIGVTALRM,
                     SIGPROF, SIGTRAP, SIGSYS, SIGPWR, SIGRTMIN + 2}) {
    std::string what = "signal " + std::to_string(signal);
    pty_game game({100, 40, 0, 0, {}, {"--host", "terminal"}});
    ASSERT_TRUE(game.until(pictured)) << what;
    ASSERT_TRUE(game.raw()) << what;
    kill(game.game(), signal);
    EXPECT_EQ(game.status(), 128 + signal) << what;
    game.expect_given_back(what);
  }
}

TEST(TerminalPlay, AStopGivesTheTerminalBackAndAContinueTakesItAgain) {
  for (bool typed : {false, true}) {
    std::string what = typed ? "Ctrl-Z" : "SIGTSTP";
    pty_game game({100, 40, 0, 0, {}, {"--host", "terminal"}});
    ASSERT_TRUE(game.until(pictured)) << what;
    if (typed)
      game.type("\x1a");
    else
      kill(game.game(), SIGTSTP);
    ASSERT_TRUE(harness::eventually([&] { return game.state() == 'T'; }, 20s)) << what;
    game.expect_given_back(what + ", stopped");
    // Continued: raw mode, the alternate screen and the whole picture again.
    int before = game.look([](const terminal_seen& s) { return s.requests; });
    kill(game.game(), SIGCONT);
    EXPECT_TRUE(game.until([&](const terminal_seen& s) {
      return game.raw() && s.alternate && !s.cursor && s.requests > before &&
             s.answered == s.requests;
    })) << what;
    int drawn = game.look([](const terminal_seen& s) {
      return static_cast<int>(std::count_if(s.screen.cells.begin(), s.screen.cells.end(),
                                            [](const auto& c) { return c.ch != U' '; }));
    });
    EXPECT_GT(drawn, 200) << what << ": the title drawn again";
    kill(game.game(), SIGTERM);
    EXPECT_EQ(game.status(), 143) << what;
    game.expect_given_back(what + ", ended");
  }
}

TEST(TerminalPlay, TheTooSmallScreenSaysHowToQuitQuitsAndLetsItsKeysGo) {
  for (std::string quit : {"q", "\x1b"}) {
    std::string f = folder();
    pty_game game({30, 10, 0, 0, {}, {"--host", "terminal", "--record", f + "/game.keys"}});
    ASSERT_TRUE(game.until([](const terminal_seen& s) {
      std::string text;
      for (const auto& c : s.screen.cells) text += c.ch == U' ' ? "" : std::string(1, char(c.ch));
      return text.find("Escorqquits") != std::string::npos;
    })) << game.look([](const terminal_seen& s) { return s.text(); });
    // Keys that would start a game at speed 2 and play it.
    game.type("x2 js");
    // Big enough: the title, which no key has ended; then small again.
    game.resize(100, 40);
    ASSERT_TRUE(game.until([](const terminal_seen& s) {
      return pictured(s) && s.text().find("bigger") == std::string::npos;
    }));
    game.resize(30, 10);
    ASSERT_TRUE(game.until(
        [](const terminal_seen& s) { return s.text().find("bigger") != std::string::npos; }));
    game.type(quit);
    EXPECT_EQ(game.status(), 0) << quit;
    game.expect_given_back(quit == "q" ? "q" : "Esc");
    EXPECT_EQ(keys_in(f + "/game.keys"), 0u) << slurp(f + "/game.keys");
  }
}

TEST(TerminalPlay, AGameIsPlayedOnTheLinuxConsolesEightyByTwentyFiveInHalfBlocks) {
  std::string f = folder();
  pty_game game({80,
                 25,
                 0,
                 0,
                 {"TERM=linux"},
                 {"--host", "terminal", "--record", f + "/game.keys", "--trace", f + "/t.jsonl",
                  // Every key is taken by a key wait: the hint page's is the
                  // one after the seventh key's, F1's.
                  "--shot", "wait:1=" + f + "/title.png", "--shot", "wait:8=" + f + "/hint.png"}});
  capabilities caps{graphics::symbols, false, symbol_set::halves};
  expect_showing(game, f + "/title.png", caps);
  game.type(" ");
  game.type("2");
  ASSERT_TRUE(harness::eventually([&] { return lines(f + "/t.jsonl") >= 20; }, 20s));
  game.type("\x1b[Dj\x1b[As");
  ASSERT_TRUE(harness::eventually([&] { return lines(f + "/t.jsonl") >= 80; }, 20s));
  // A hint page, the game standing still: the screen shows it as it is.
  game.type("\x1bOP");
  expect_showing(game, f + "/hint.png", caps);
  game.type("x");
  ASSERT_TRUE(harness::eventually([&] { return lines(f + "/t.jsonl") >= 140; }, 20s));
  game.type("\x1b");
  ASSERT_TRUE(harness::eventually(
      [&] { return slurp(f + "/game.keys").find(" key esc\n") != std::string::npos; }, 20s));
  game.type("x");
  EXPECT_EQ(game.status(), 0);
  game.expect_given_back("the end");
  // The game replays headless to the same trace.
  std::string replayed = f + "/headless.jsonl";
  harness::child headless(
      {GRIDFALL_EXE, "--host", "headless", "--replay", f + "/game.keys", "--trace", replayed});
  EXPECT_EQ(headless.finish(), 0);
  EXPECT_GT(lines(f + "/t.jsonl"), 140u);
  EXPECT_TRUE(slurp(f + "/t.jsonl") == slurp(replayed)) << "the traces differ";
}

TEST(TerminalPlay, TheCubesOutlineIsAClosedSquareOnAnEightyByTwentyFourTerminal) {
  for (const auto& [env, set_caps] : std::vector<std::pair<std::string, capabilities>>{
           {"TERM=xterm-256color", {graphics::symbols, false, symbol_set::quadrants}},
           {"TERM=xterm-kitty", {graphics::symbols, false, symbol_set::sextants}},
           {"TERM=linux", {graphics::symbols, false, symbol_set::halves}}}) {
    const capabilities caps = set_caps;
    std::string f = folder();
    pty_game game({80,
                   24,
                   0,
                   0,
                   {env},
                   {"--host", "terminal", "--cpu", "4", "--trace", f + "/t.jsonl", "--shot",
                    "wait:4=" + f + "/hint.png"}});
    ASSERT_TRUE(game.until(pictured)) << env;
    game.type(" 2");
    // The cube has come; a hint page holds the game with it on the screen
    // (before the cube has drifted under the page).
    ASSERT_TRUE(harness::eventually([&] { return lines(f + "/t.jsonl") >= 430; }, 30s));
    game.type("\x1bOP");
    expect_showing(game, f + "/hint.png", caps);
    auto trace = harness::read_trace(f + "/t.jsonl");
    ASSERT_FALSE(trace.empty());
    int cx = static_cast<int>(trace.back().at("zemmx")),
        cy = static_cast<int>(trace.back().at("zemmy"));
    ASSERT_GT(cy, 0) << env << ": no cube";
    auto l = plan_layout(caps, {80, 24});
    int dark = game.look([&](const terminal_seen& s) {
      auto dots = terminal_test::screen_dots(s.screen, l, caps);
      int x0 = l.picture.x - l.first_col * l.dot_cols, y0 = l.picture.y - l.first_row * l.dot_rows;
      int dark = 0;
      for (int dy = 0; dy < l.picture.h; ++dy) {
        auto [r0, r1] = platform::term::rows_under(l.picture, dy);
        for (int dx = 0; dx < l.picture.w; ++dx) {
          int c0 = dx * 320 / l.picture.w, c1 = std::max(c0 + 1, (dx + 1) * 320 / l.picture.w);
          bool rows = r0 <= cy + 24 && r1 > cy - 24, cols = c0 <= cx + 24 && c1 > cx - 24;
          bool edge =
              (rows && ((c0 <= cx - 24 && c1 > cx - 24) || (c0 <= cx + 24 && c1 > cx + 24))) ||
              (cols && ((r0 <= cy - 24 && r1 > cy - 24) || (r0 <= cy + 24 && r1 > cy + 24)));
          if (edge)
            dark += dots[static_cast<std::size_t>(y0 + dy)][static_cast<std::size_t>(x0 + dx)] <= 0;
        }
      }
      return dark;
    });
    EXPECT_EQ(dark, 0) << env << ": the cube at " << cx << "," << cy;
    kill(game.game(), SIGTERM);
    EXPECT_EQ(game.status(), 143);
  }
}

TEST(TerminalPlay, APictureWaitsForTheTerminalsAnswerToTheOneBefore) {
  std::string f = folder();
  pty_game game({200,
                 60,
                 0,
                 0,
                 {"COLORTERM=truecolor"},
                 {"--host", "terminal", "--record", f + "/game.keys", "--trace", f + "/t.jsonl"}});
  ASSERT_TRUE(game.until(pictured));
  game.type(" ");
  game.type("2");
  ASSERT_TRUE(harness::eventually([&] { return lines(f + "/t.jsonl") >= 60; }, 20s));
  ASSERT_TRUE(game.until([](const terminal_seen& s) { return s.answered >= 10; }));
  // No more answers: the game plays on, and its pictures stop within half a
  // second's worth (60 frames are a second of speed 2).
  game.answering(false);
  std::size_t from = lines(f + "/t.jsonl");
  ASSERT_TRUE(harness::eventually([&] { return lines(f + "/t.jsonl") >= from + 60; }, 20s));
  std::size_t bytes = game.look([](const terminal_seen& s) { return s.bytes; });
  EXPECT_LE(game.look([](const terminal_seen& s) { return s.requests - s.answered; }), 31);
  ASSERT_TRUE(harness::eventually([&] { return lines(f + "/t.jsonl") >= from + 120; }, 20s));
  EXPECT_EQ(game.look([](const terminal_seen& s) { return s.bytes; }), bytes)
      << "pictures went on without answers";
  // The answers come: so do the pictures.
  game.answering(true);
  EXPECT_TRUE(game.until([&](const terminal_seen& s) { return s.bytes > bytes; }));
  game.type("\x1b");
  ASSERT_TRUE(harness::eventually(
      [&] { return slurp(f + "/game.keys").find(" key esc\n") != std::string::npos; }, 20s));
  game.type("x");
  EXPECT_EQ(game.status(), 0);
  // The answers were no keys: the recording has the four typed.
  EXPECT_EQ(keys_in(f + "/game.keys"), 4u) << slurp(f + "/game.keys");
}

TEST(TerminalPlay, ATerminalThatStallsAtTheEndGetsTheTerminalBackOnceItReadsAgain) {
  pty_game game({100, 40, 0, 0, {}, {"--host", "terminal"}});
  ASSERT_TRUE(game.until(pictured));
  // The link stalls with all that it holds unread, and the game is played
  // and ended behind it; two seconds later the link reads again.
  game.reading(false);
  game.fill_link();
  game.type(" 2\x1bx");
  std::this_thread::sleep_for(2s);
  game.reading(true);
  EXPECT_EQ(game.status(), 0);
  game.expect_given_back("after the stall");
}

TEST(TerminalPlay, KeysTypedInBulkHoldNoMemoryAndAPasteIsDroppedWhole) {
  std::string f = folder();
  pty_game game({100,
                 40,
                 0,
                 0,
                 {},
                 {"--host", "terminal", "--record", f + "/game.keys", "--trace", f + "/t.jsonl"}});
  ASSERT_TRUE(game.until(pictured));
  EXPECT_TRUE(game.look([](const terminal_seen& s) { return s.bracketed_paste; }));
  game.type(" 2");
  ASSERT_TRUE(harness::eventually([&] { return lines(f + "/t.jsonl") >= 20; }, 20s));
  // Megabytes typed far faster than a key a frame: the game keeps no more
  // of them than its buffer takes.
  std::size_t before = game.memory();
  std::string bulk(64 * 1024, 'j');
  for (int i = 0; i < 32; ++i) game.type(bulk);
  EXPECT_LT(game.memory(), before + 2 * 1024 * 1024) << "from " << before;
  // A paste of 100 KB, its keys none of the game's; Esc acts at once after
  // it (within the keys held from before, at a frame each).
  std::string paste = "\x1b[200~";
  while (paste.size() < 100 * 1024) paste += "ismk \x1b[A\x1bOP\x03\x1a\r";
  game.type(paste + "\x1b[201~");
  std::size_t typed_at = lines(f + "/t.jsonl");
  game.type("\x1b");
  ASSERT_TRUE(harness::eventually(
      [&] { return slurp(f + "/game.keys").find(" key esc\n") != std::string::npos; }, 20s));
  std::string recording = slurp(f + "/game.keys");
  std::size_t esc_frame =
      std::stoul(recording.substr(recording.rfind("at ", recording.find(" key esc")) + 3));
  EXPECT_LE(esc_frame, typed_at + 60) << "Esc typed at frame " << typed_at;
  for (const char* key : {" key i\n", " key s\n", " key m\n", " key up\n", " key f1\n"})
    EXPECT_EQ(recording.find(key), std::string::npos) << key << " in\n" << recording;
  game.type("x");
  EXPECT_EQ(game.status(), 0);
  game.expect_given_back("the end");
}

TEST(TerminalPlay, AnswersThatComeLateAreTheGamesNotTheShells) {
  std::string f = folder();
  pty_game game({100, 40, 0, 0, {}, {"--host", "terminal", "--shot", "wait:4=" + f + "/end.png"}});
  ASSERT_TRUE(game.until(pictured));
  // The answers stop; the game is played to its closing screen, and ended
  // while it owes answers, which come half a second later: it waits for
  // them, and they are not left for the shell.
  game.answering(false);
  game.type(" 2\x1b");
  ASSERT_TRUE(harness::eventually([&] { return std::filesystem::exists(f + "/end.png"); }, 20s));
  ASSERT_TRUE(game.until([](const terminal_seen& s) { return s.requests > s.answered; }));
  game.type("x");
  std::this_thread::sleep_for(500ms);
  EXPECT_FALSE(game.status(0s)) << "the game ended owing answers";
  game.answering(true);
  EXPECT_EQ(game.status(), 0);
  EXPECT_EQ(game.left_for_the_shell(), "");
}

TEST(TerminalPlay, WhatIsTypedAfterTheKeyThatEndsTheGameIsLeftForTheShell) {
  std::string f = folder();
  pty_game game({100, 40, 0, 0, {}, {"--host", "terminal", "--shot", "wait:4=" + f + "/end.png"}});
  ASSERT_TRUE(game.until(pictured));
  game.type(" ");
  game.type("2");
  game.type("\x1b");
  // The closing screen, all of it shown and answered for.
  expect_showing(game, f + "/end.png", {graphics::symbols, false, symbol_set::quadrants});
  ASSERT_TRUE(game.until([](const terminal_seen& s) { return s.answered == s.requests; }));
  game.type("xls -l\n");
  EXPECT_EQ(game.status(), 0);
  EXPECT_EQ(game.left_for_the_shell(), "ls -l\n");
}

} // namespace
