// The program on a pseudo-terminal of the test's own that never reads what
// the program writes, as a link that takes nothing would: the game must go
// on and its keys must still work.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "tests/hosts/window/support.h"
#include "tests/support/harness.h"

namespace {

using window_test::eventually;
using window_test::slurp;

TEST(TerminalOnAPty, ATerminalThatTakesNothingHoldsUpNeitherTheGameNorItsKeys) {
  std::string trace = harness::temp_file("pty.jsonl");
  winsize size{60, 200, 0, 0};
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv("TERM", "xterm-256color", 1);
    setenv("COLORTERM", "truecolor", 1);
    execl(GRIDFALL_EXE, GRIDFALL_EXE, "--host", "terminal", "--cpu", "max", "--trace",
          trace.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  auto write_keys = [&](std::string_view keys) {
    ASSERT_EQ(write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  };
  auto frames = [&] {
    std::string text = slurp(trace);
    return std::count(text.begin(), text.end(), '\n');
  };
  // Keys once the game has the terminal in raw mode.
  ASSERT_TRUE(eventually([&] {
    termios modes{};
    return tcgetattr(master, &modes) == 0 && !(modes.c_lflag & ICANON);
  }));
  // The title and speed 3: 10 ms a frame, a picture of stars every refresh,
  // far more than the terminal's buffer holds.
  write_keys(" 3");
  EXPECT_TRUE(eventually([&] { return frames() >= 300; }));
  // Esc ends the game, a key the closing screen.
  write_keys("\x1bx");
  int raw = 0;
  bool ended = eventually([&] { return waitpid(pid, &raw, WNOHANG) == pid; });
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &raw, 0);
  }
  close(master);
  ASSERT_TRUE(ended) << "the program did not end";
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << raw;
}

TEST(TerminalOnAPty, ATerminalOfTheLargestSizeCostsNoMoreMemoryThanAnother) {
  // 65,535 cells square, the most a terminal can say, in symbols.
  winsize size{65535, 65535, 0, 0};
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv("TERM", "xterm-256color", 1);
    execl(GRIDFALL_EXE, GRIDFALL_EXE, "--host", "terminal", "--no-config",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  fcntl(master, F_SETFL, O_NONBLOCK);
  // The title's picture, with the request after it.
  std::string seen;
  bool pictured = eventually([&] {
    char buffer[65536];
    for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) {
      seen.append(buffer, static_cast<std::size_t>(n));
      if (seen.find("\x1b[5n") != std::string::npos) return true;
      seen.erase(0, seen.size() > 8 ? seen.size() - 8 : 0);
    }
    return false;
  });
  std::size_t peak = 0;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string word; status >> word;) {
    if (word == "VmHWM:") status >> peak;
  }
  kill(pid, SIGTERM);
  int raw = 0;
  waitpid(pid, &raw, 0);
  close(master);
  ASSERT_TRUE(pictured) << "no picture";
  EXPECT_LT(peak * 1024, 64u << 20) << "at its peak";
  EXPECT_TRUE(WIFSIGNALED(raw) || (WIFEXITED(raw) && WEXITSTATUS(raw) == 143)) << raw;
}

} // namespace
