// A display that stops answering while its connection stays open: the X
// server stopped with SIGSTOP, as a stalled remote link leaves it. A stop
// signal still ends the run at once, its outputs whole and the recording's
// end written, and nothing of the run's end waits on the display.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/hosts/window/support.h"
#include "tests/hosts/window/x_server.h"
#include "tests/support/harness.h"
#include "tests/support/whole_lines.h"

namespace {

using window_test::child;
using window_test::slurp;

// Whether the program sits in the kernel waiting on its display with no
// limit, as Xlib waits for an answer of the server: poll(fds, n, -1). Where
// the system's calls are not known, it cannot be told, and any moment will do.
bool waiting_without_limit(pid_t pid) {
#if defined(__x86_64__)
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  std::string number, fds, count, timeout;
  in >> number >> fds >> count >> timeout;
  return number == "7" && (timeout == "0xffffffff" || timeout == "0xffffffffffffffff");
#else
  (void)pid;
  return true;
#endif
}

// The lines of a file that hold `with`.
std::size_t lines_with(const std::string& file, const char* with) {
  std::stringstream text(slurp(file));
  std::size_t n = 0;
  for (std::string line; std::getline(text, line);) n += line.find(with) != std::string::npos;
  return n;
}

TEST(StalledDisplay, AStopSignalEndsTheRunAtOnceWithItsOutputsWhole) {
  for (const char* program : {"Xvfb", "xdotool"}) {
    if (!window_test::on_path(program)) GTEST_SKIP() << "needs Xvfb and xdotool";
  }
  struct moment {
    const char* what;
    std::vector<std::string> keys; // typed before the server stops
    std::size_t frames;            // traced before it stops
    int signal;
    // The run waits on the stopped server when the signal comes; else it
    // comes to wait on it as it ends.
    bool waiting;
  };
  const std::vector<moment> moments = {
      {"the title", {}, 0, SIGINT, false},
      {"play at speed 2", {"space", "2", "Left", "j"}, 30, SIGTERM, true},
      {"the pauses of speed 9", {"space", "9", "Right"}, 10, SIGINT, true},
      {"play, a hangup", {"space", "3", "Up"}, 20, SIGHUP, true},
  };
  for (const auto& m : moments) {
    std::string folder = harness::temp_file("stall");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    window_test::x_server x(folder);
    ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
    std::string title = folder + "/title.png", err = folder + "/err",
                record = folder + "/stall.keys", trace = folder + "/stall.jsonl";
    child game({GRIDFALL_EXE, "--host", "window", "--no-config", "--shot", "wait:1=" + title,
                "--record", record, "--trace", trace},
               {"DISPLAY=" + x.display, window_test::no_leak_check()},
               {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_RENDER_DRIVER"}, "/dev/null", err,
               folder);
    ASSERT_TRUE(
        window_test::eventually([&] { return std::filesystem::exists(title) || !game.running(); }));
    ASSERT_TRUE(game.running()) << m.what << ": " << slurp(err);
    if (!m.keys.empty()) {
      std::vector<std::string> typing = {"xdotool", "search",     "--sync",      "--onlyvisible",
                                         "--name",  "^Gridfall$", "windowfocus", "--sync",
                                         "key",     "--delay",    "20"};
      typing.insert(typing.end(), m.keys.begin(), m.keys.end());
      child tool(typing, {"DISPLAY=" + x.display});
      ASSERT_EQ(tool.finish(std::chrono::seconds(30)), 0) << m.what;
    }
    ASSERT_TRUE(window_test::eventually([&] {
      return lines_with(trace, "frame") >= m.frames && lines_with(record, " key ") >= m.keys.size();
    })) << m.what;

    ASSERT_EQ(kill(x.server->pid, SIGSTOP), 0);
    if (m.waiting) {
      EXPECT_TRUE(window_test::eventually([&] { return waiting_without_limit(game.pid); },
                                          std::chrono::seconds(10)))
          << m.what << ": the run never came to wait on the stopped server";
    }
    kill(game.pid, m.signal);
    // Without an answer from the server; a run that waits for one never ends.
    EXPECT_EQ(game.finish(std::chrono::seconds(10)), 128 + m.signal)
        << m.what << ": " << slurp(err);
    EXPECT_TRUE(x.server->running()) << m.what;
    EXPECT_EQ(slurp(err),
              "gridfall: the display did not answer: the run ends without closing the window\n")
        << m.what;
    std::string traced = slurp(trace), recorded = slurp(record);
    if (m.frames > 0) harness::expect_whole_lines(traced, m.what);
    long frames = std::count(traced.begin(), traced.end(), '\n');
    EXPECT_EQ(lines_with(record, " key "), m.keys.size()) << m.what << ": " << recorded;
    EXPECT_TRUE(recorded.ends_with("\nend " + std::to_string(frames + 1) + "\n"))
        << m.what << ": " << recorded;
    kill(x.server->pid, SIGCONT);
  }
}

} // namespace
