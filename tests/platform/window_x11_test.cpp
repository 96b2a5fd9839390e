// The program in a real window: an X server of the test's own (Xvfb, which
// keeps its screen in a file), keys typed with xdotool as a person would type
// them, the picture read from the screen.
#include <gtest/gtest.h>

#include <poll.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/platform/window_support.h"
#include "tests/support/harness.h"

namespace {

using window_test::child;
using window_test::palette;

bool on_path(const std::string& program) {
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
  std::stringstream folders(path);
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// An X server on a display number that it finds free itself.
struct x_server {
  std::string display, screen_file;
  std::unique_ptr<child> server;

  explicit x_server(const std::string& folder) {
    int fds[2];
    if (pipe(fds) != 0) return;
    server = std::make_unique<child>(std::vector<std::string>{
        "Xvfb", "-displayfd", std::to_string(fds[1]), "-noreset", "-nolisten", "tcp", "-screen",
        "0", "1280x1024x24", "-fbdir", folder});
    close(fds[1]);
    std::string number;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end && number.find('\n') == std::string::npos) {
      pollfd p{fds[0], POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char c;
      if (read(fds[0], &c, 1) != 1) break;
      number += c;
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) return;
    display = ":" + number.substr(0, number.find('\n'));
    screen_file = folder + "/Xvfb_screen0";
  }
  ~x_server() {
    if (server && server->running()) {
      kill(server->pid, SIGTERM);
      server->finish();
    }
  }
};

// The screen as Xvfb keeps it: an XWD file of 32-bit pixels.
struct screen {
  int width = 0, height = 0, line = 0;
  std::string bytes;
  std::size_t start = 0;

  static std::optional<screen> read(const std::string& file) {
    screen s;
    s.bytes = window_test::slurp(file);
    if (s.bytes.size() < 100) return std::nullopt;
    auto word = [&](int at) {
      std::uint32_t v = 0;
      for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(s.bytes[at + i]);
      return v;
    };
    if (word(44) != 32) return std::nullopt; // bits per pixel
    s.width = static_cast<int>(word(16));
    s.height = static_cast<int>(word(20));
    s.line = static_cast<int>(word(48));
    s.start = word(0) + word(76) * 12; // the header, then the colour map
    if (s.bytes.size() < s.start + static_cast<std::size_t>(s.line) * s.height) return std::nullopt;
    return s;
  }
  std::uint32_t at(int x, int y) const {
    const char* p = bytes.data() + start + static_cast<std::size_t>(y) * line + x * 4;
    return static_cast<std::uint32_t>(static_cast<unsigned char>(p[2]) << 16 |
                                      static_cast<unsigned char>(p[1]) << 8 |
                                      static_cast<unsigned char>(p[0]));
  }
};

struct geometry {
  int x = 0, y = 0, width = 0, height = 0;
};

// How many pixels of the window at `where` differ from `picture` (320 x 200)
// shown over the whole window; pixels next to the edge of a picture pixel
// may go either way.
int differences(const screen& s, const geometry& where, const window_test::image& picture) {
  double sx = where.width / 320.0, sy = where.height / 200.0;
  int wrong = 0;
  for (int y = 0; y < where.height; ++y) {
    for (int x = 0; x < where.width; ++x) {
      double px = (x + 0.5) / sx, py = (y + 0.5) / sy;
      double ex = (px - std::floor(px)) * sx, ey = (py - std::floor(py)) * sy;
      if (ex < 1 || ex > sx - 1 || ey < 1 || ey > sy - 1) continue;
      wrong += s.at(where.x + x, where.y + y) !=
               picture.at(static_cast<int>(px), static_cast<int>(py));
    }
  }
  return wrong;
}

class WindowOnX : public ::testing::Test {
protected:
  void SetUp() override {
    if (!on_path("Xvfb") || !on_path("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    folder_ = harness::temp_file("x");
    std::filesystem::create_directories(folder_);
  }
  // Runs xdotool on the test's display and gives what it printed.
  std::string xdotool(const std::string& display, std::vector<std::string> words) {
    words.insert(words.begin(), "xdotool");
    std::string out = harness::temp_file("xdotool.out");
    child tool(words, {"DISPLAY=" + display}, {}, out);
    EXPECT_EQ(tool.finish(), 0) << words[1];
    return window_test::slurp(out);
  }
  std::string folder_;
};

TEST_F(WindowOnX, APersonTypingIntoTheWindowPlaysAndTheRecordingReplays) {
  x_server x(folder_);
  ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
  std::string record = folder_ + "/keys.txt", trace = folder_ + "/live.jsonl";
  std::string title = folder_ + "/title.png", err = folder_ + "/err";
  child game({GRIDFALL_EXE, "--host", "window", "--record", record, "--trace", trace, "--shot",
              "wait:1=" + title},
             {"DISPLAY=" + x.display}, {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, "/dev/null", err,
             folder_);
  ASSERT_GT(game.pid, 0);
  ASSERT_TRUE(window_test::eventually(
      [&] { return std::filesystem::exists(title) || !game.running(); }))
      << window_test::slurp(err);
  ASSERT_TRUE(game.running()) << window_test::slurp(err);

  std::string id = xdotool(x.display, {"search", "--sync", "--onlyvisible", "--name", "^Gridfall$"});
  id = id.substr(0, id.find('\n'));
  ASSERT_FALSE(id.empty());
  std::map<std::string, int> shape;
  std::stringstream lines(xdotool(x.display, {"getwindowgeometry", "--shell", id}));
  for (std::string line; std::getline(lines, line);) {
    auto eq = line.find('=');
    if (eq != std::string::npos) shape[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
  }
  geometry where{shape["X"], shape["Y"], shape["WIDTH"], shape["HEIGHT"]};
  // The default window, 4 : 3.
  EXPECT_EQ(where.width, 960);
  EXPECT_EQ(where.height, 720);

  // The title screen as the window shows it: every pixel of the picture at
  // three times its width and 3.6 times its height, in the CGA colours.
  auto picture = window_test::read_png(title);
  ASSERT_TRUE(picture);
  int wrong = -1;
  bool shown = window_test::eventually([&] {
    auto s = screen::read(x.screen_file);
    if (!s || where.x + where.width > s->width || where.y + where.height > s->height) return false;
    wrong = differences(*s, where, *picture);
    return wrong == 0;
  });
  EXPECT_TRUE(shown) << wrong << " pixels differ";

  // The title key, speed 2, and keys of the game: j, Shift+j, k with Caps
  // Lock, Shift+m, the arrows, Space, s, then Esc and the closing key.
  xdotool(x.display, {"windowfocus", "--sync", id});
  xdotool(x.display, {"key", "--delay", "30", "space", "2", "j", "shift+j", "Caps_Lock", "k",
                      "Caps_Lock", "shift+m", "Left", "Right", "Up", "space", "s", "Escape",
                      "space"});
  EXPECT_EQ(game.finish(), 0) << window_test::slurp(err);

  auto live = harness::read_trace(trace);
  std::vector<long> keys;
  for (const auto& frame : live) {
    long code = frame.at("key");
    if (code != 0x0332 && (keys.empty() || keys.back() != code)) keys.push_back(code);
  }
  EXPECT_EQ(keys, (std::vector<long>{0x246A, 0x244A, 0x254B, 0x324D, 0x4B00, 0x4D00, 0x4800,
                                     0x3920, 0x1F73, 0x011B}));
  auto replayed = harness::run(window_test::slurp(record));
  EXPECT_EQ(replayed.status, 0);
  EXPECT_EQ(replayed.frames, live);
}

} // namespace
