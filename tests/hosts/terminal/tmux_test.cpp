// The program in a real terminal: a tmux server of the test's own, keys
// typed with send-keys, the screen read with capture-pane. The game runs in
// a shell that notes the terminal's modes before and after it, and its exit
// status.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/hosts/terminal/capabilities.h"
#include "platform/hosts/terminal/layout.h"
#include "tests/hosts/terminal/screen.h"
#include "tests/hosts/window/support.h"
#include "tests/support/harness.h"

namespace {

using namespace std::chrono_literals;
using platform::term::capabilities;
using platform::term::graphics;
using window_test::child;
using window_test::eventually;
using window_test::slurp;

bool on_path(const std::string& program) {
  std::stringstream folders(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

class TerminalInTmux : public ::testing::Test {
protected:
  void SetUp() override {
    if (!on_path("tmux")) GTEST_SKIP() << "needs tmux";
    folder_ = harness::temp_file("tmux");
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    if (!socket_.empty()) tmux({"kill-server"});
  }

  std::string tmux(std::vector<std::string> words) {
    words.insert(words.begin(), {"tmux", "-S", socket_, "-f", "/dev/null"});
    std::string out = harness::temp_file("tmux.out");
    child tool(words, {}, {}, out);
    tool.finish();
    return slurp(out);
  }

  // Starts the game in a new tmux session of `cols` x `rows`.
  void start(int cols, int rows, const std::vector<std::string>& options, bool truecolor) {
    // A server of its own for each game: one that was just told to end may
    // still be going.
    socket_ = folder_ + "/socket" + std::to_string(++servers_);
    cols_ = cols;
    rows_ = rows;
    // What draws tmux's symbols is not known: quadrants.
    caps_ = {graphics::symbols, truecolor, platform::term::symbol_set::quadrants};
    std::string script = folder_ + "/run.sh";
    std::ofstream out(script);
    out << "cd '" << folder_ << "'\nstty -g > before\n"
        << (truecolor ? "COLORTERM=truecolor" : "env -u COLORTERM") << " '" GRIDFALL_EXE "'";
    for (const auto& o : options) out << " '" << o << "'";
    out << "\nstatus=$?\nstty -g > after 2> after.err\necho $status > status\nexec sleep 600\n";
    out.close();
    tmux({"new-session", "-d", "-s", "game", "-x", std::to_string(cols), "-y", std::to_string(rows),
          "sh " + script});
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(folder_ + "/before"); }))
        << "the shell did not start";
  }

  void keys(const std::vector<std::string>& names) {
    std::vector<std::string> words = {"send-keys", "-t", "game"};
    words.insert(words.end(), names.begin(), names.end());
    tmux(words);
  }

  terminal_test::screen_model screen() {
    terminal_test::screen_model s(cols_, rows_);
    s.feed(tmux({"capture-pane", "-p", "-e", "-t", "game"}));
    return s;
  }

  std::string text() { return tmux({"capture-pane", "-p", "-t", "game"}); }

  // Waits until the pane shows the shot `file` (taken by the game).
  void expect_showing(const std::string& file) {
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(folder_ + "/" + file); }))
        << file << " was not taken";
    std::optional<std::vector<std::uint8_t>> picture;
    ASSERT_TRUE(eventually(
        [&] { return (picture = terminal_test::shot_picture(folder_ + "/" + file)).has_value(); }));
    auto l = plan_layout(caps_, {cols_, rows_});
    auto wanted = terminal_test::expected_dots(picture->data(), l);
    bool shown = eventually([&] {
      return terminal_test::differences(terminal_test::screen_dots(screen(), l, caps_), wanted,
                                        false) == 0;
    });
    if (!shown)
      terminal_test::differences(terminal_test::screen_dots(screen(), l, caps_), wanted, true);
    EXPECT_TRUE(shown) << file << " is not on the screen";
  }

  std::optional<int> status() {
    if (!eventually([&] { return !slurp(folder_ + "/status").empty(); })) return std::nullopt;
    return std::stoi(slurp(folder_ + "/status"));
  }

  // The terminal's modes are as they were before the game.
  void expect_given_back() {
    EXPECT_EQ(slurp(folder_ + "/after"), slurp(folder_ + "/before"))
        << "termios: " << slurp(folder_ + "/after.err");
    EXPECT_EQ(tmux({"display-message", "-p", "-t", "game", "#{alternate_on} #{cursor_flag}"}),
              "0 1\n")
        << "alternate screen, cursor";
  }

  // The game's process: the shell's child.
  pid_t game_pid() {
    std::string shell = tmux({"display-message", "-p", "-t", "game", "#{pane_pid}"});
    pid_t found = -1;
    eventually([&] {
      DIR* proc = opendir("/proc");
      for (dirent* e; proc && (e = readdir(proc));) {
        std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
        std::string pid, name, state, parent;
        if (stat >> pid >> name >> state >> parent && parent + "\n" == shell &&
            name == "(gridfall)")
          found = std::stoi(pid);
      }
      if (proc) closedir(proc);
      return found > 0;
    });
    return found;
  }

  std::string folder_, socket_;
  int servers_ = 0;
  int cols_ = 0, rows_ = 0;
  capabilities caps_;
};

TEST_F(TerminalInTmux, TheTitleScreenAppearsInTheCgaColours) {
  struct size_case {
    int cols, rows;
    bool truecolor;
  };
  for (const auto& c : {size_case{200, 60, true}, size_case{80, 24, false}}) {
    start(c.cols, c.rows, {"--host", "terminal", "--shot", "wait:1=title.png"}, c.truecolor);
    expect_showing("title.png");
    tmux({"kill-server"});
    std::filesystem::remove(folder_ + "/before");
  }
}

TEST_F(TerminalInTmux, AGamePlayedAndRecordedInTheTerminalReplaysHeadlessToTheSameTrace) {
  start(120, 40,
        {"--host", "terminal", "--record", "game.keys", "--trace", "terminal.jsonl", "--shot",
         "wait:1=title.png"},
        true);
  expect_showing("title.png");
  keys({"Space"});
  keys({"2"});
  // Whole lines of the trace so far (the game is writing it).
  auto frames = [&] {
    std::string trace = slurp(folder_ + "/terminal.jsonl");
    return static_cast<std::size_t>(std::count(trace.begin(), trace.end(), '\n'));
  };
  ASSERT_TRUE(eventually([&] { return frames() >= 20; }));
  keys({"Left", "j", "Up", "Space", "s", "I"});
  ASSERT_TRUE(eventually([&] { return frames() >= 80; }));
  keys({"Right", "Right", "k", "Up", "Space", "F1", "x"}); // a hint page, and a key that closes it
  ASSERT_TRUE(eventually([&] { return frames() >= 140; }));
  keys({"Escape"});
  // The closing screen, drawn over what play left on the screen. Every key
  // is taken by a key wait, so the closing screen's is the one after the
  // keys recorded so far; a headless replay of them shows it.
  std::string recording;
  ASSERT_TRUE(eventually([&] {
    recording = slurp(folder_ + "/game.keys");
    return recording.find(" key esc\n") != std::string::npos;
  }));
  std::size_t waits = 0;
  for (std::size_t at = 0; (at = recording.find(" key ", at)) != std::string::npos; ++at) ++waits;
  std::ofstream(folder_ + "/so-far.keys") << recording;
  child closing({GRIDFALL_EXE, "--host", "headless", "--replay", folder_ + "/so-far.keys", "--shot",
                 "wait:" + std::to_string(waits + 1) + "=" + folder_ + "/closing.png"});
  ASSERT_EQ(closing.finish(), 0);
  expect_showing("closing.png");
  keys({"x"});
  EXPECT_EQ(status(), 0);
  expect_given_back();

  std::string replayed = folder_ + "/headless.jsonl";
  child headless({GRIDFALL_EXE, "--host", "headless", "--replay", folder_ + "/game.keys", "--trace",
                  replayed});
  EXPECT_EQ(headless.finish(), 0);
  std::string played = slurp(folder_ + "/terminal.jsonl");
  EXPECT_GT(harness::read_trace(folder_ + "/terminal.jsonl").size(), 140u);
  EXPECT_TRUE(played == slurp(replayed)) << "the traces differ";
}

TEST_F(TerminalInTmux, EveryWayOutGivesTheTerminalBack) {
  struct way_out {
    const char* what;
    int signal; // 0: Ctrl-C typed
    int status;
  };
  for (const auto& way : {way_out{"SIGTERM", SIGTERM, 143}, way_out{"SIGHUP", SIGHUP, 129},
                          way_out{"SIGINT", SIGINT, 130}, way_out{"Ctrl-C", 0, 130},
                          way_out{"SIGABRT (a failed assertion)", SIGABRT, 134}}) {
    start(100, 40, {"--host", "terminal", "--shot", "wait:1=title.png"}, true);
    expect_showing("title.png");
    if (way.signal) {
      pid_t pid = game_pid();
      ASSERT_GT(pid, 0);
      kill(pid, way.signal);
    } else {
      keys({"C-c"});
    }
    EXPECT_EQ(status(), way.status) << way.what;
    expect_given_back();
    tmux({"kill-server"});
    for (const char* file : {"before", "after", "status", "title.png"})
      std::filesystem::remove(folder_ + "/" + file);
  }
}

TEST_F(TerminalInTmux, ATerminalTooSmallSaysSoAndTheGameWaitsForABiggerOne) {
  start(30, 10, {"--host", "terminal", "--shot", "wait:1=title.png"}, true);
  ASSERT_TRUE(eventually([&] { return text().find("needs a bigger") != std::string::npos; }))
      << text();
  EXPECT_NE(text().find("this one is 30 x 10"), std::string::npos) << text();
  // Once the terminal is big enough, the picture comes.
  tmux({"resize-window", "-t", "game", "-x", "110", "-y", "36"});
  cols_ = 110;
  rows_ = 36;
  expect_showing("title.png");
}

} // namespace
