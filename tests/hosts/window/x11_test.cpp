// The program in a real window: an X server of the test's own (Xvfb, which
// keeps its screen in a file), keys typed with xdotool as a person would type
// them, the picture read from the screen.
#include <gtest/gtest.h>

#include <poll.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/hosts/window/support.h"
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
// shown over the whole window; pixels across the edge of two picture pixels
// may go either way or mix them. Most are compared.
int differences(const screen& s, const geometry& where, const window_test::image& picture) {
  double sx = where.width / 320.0, sy = where.height / 200.0;
  int wrong = 0, compared = 0;
  for (int y = 0; y < where.height; ++y) {
    for (int x = 0; x < where.width; ++x) {
      double px = (x + 0.5) / sx, py = (y + 0.5) / sy;
      double ex = (px - std::floor(px)) * sx, ey = (py - std::floor(py)) * sy;
      const double e = 0.5 - 1e-6; // the pixel has an edge strictly inside
      if (ex < e || ex > sx - e || ey < e || ey > sy - e) continue;
      ++compared;
      wrong +=
          s.at(where.x + x, where.y + y) != picture.at(static_cast<int>(px), static_cast<int>(py));
    }
  }
  return compared > where.width * where.height / 2 ? wrong : -1;
}

class WindowOnX : public ::testing::Test {
protected:
  void SetUp() override {
    if (!on_path("Xvfb") || !on_path("xdotool") || !on_path("xwininfo"))
      GTEST_SKIP() << "needs Xvfb, xdotool and xwininfo";
    folder_ = harness::temp_file("x");
    std::filesystem::remove_all(folder_); // as a process of the same number left it
    std::filesystem::create_directories(folder_);
    x_ = std::make_unique<x_server>(folder_);
    ASSERT_FALSE(x_->display.empty()) << "Xvfb did not start";
  }
  void TearDown() override {
    manager_.reset();
    x_.reset();
  }

  // Runs xdotool on the test's display and gives what it printed.
  std::string xdotool(std::vector<std::string> words) {
    words.insert(words.begin(), "xdotool");
    std::string out = harness::temp_file("xdotool.out");
    child tool(words, {"DISPLAY=" + x_->display}, {}, out);
    EXPECT_EQ(tool.finish(), 0) << words[1];
    return window_test::slurp(out);
  }

  // Starts the program in a window on the test's display and waits for its
  // title screen; `title` gets the title's picture.
  std::unique_ptr<child> start(std::vector<std::string> options, std::vector<std::string> env) {
    title_ = folder_ + "/title.png";
    err_ = folder_ + "/err";
    std::filesystem::remove(title_);
    // No remembered settings: each start is the window as the options make it.
    options.insert(options.begin(),
                   {GRIDFALL_EXE, "--host", "window", "--no-config", "--shot", "wait:1=" + title_});
    env.push_back("DISPLAY=" + x_->display);
    env.push_back(window_test::no_leak_check());
    auto game = std::make_unique<child>(
        options, env,
        std::vector<std::string>{"WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_RENDER_DRIVER"},
        "/dev/null", err_, folder_);
    window_test::eventually([&] { return std::filesystem::exists(title_) || !game->running(); });
    return game;
  }

  // The window's id and place on the screen.
  std::string find_window(geometry& where) {
    std::string id = xdotool({"search", "--sync", "--onlyvisible", "--name", "^Gridfall$"});
    id = id.substr(0, id.find('\n'));
    // xwininfo's corner is the window's own under a window manager's frame
    // too.
    std::string out = harness::temp_file("xwininfo.out");
    child tool({"xwininfo", "-id", id}, {"DISPLAY=" + x_->display}, {}, out);
    EXPECT_EQ(tool.finish(), 0);
    std::map<std::string, int> shape;
    std::stringstream lines(window_test::slurp(out));
    for (std::string line; std::getline(lines, line);) {
      auto colon = line.find(':');
      if (colon == std::string::npos) continue;
      std::string name = line.substr(0, colon);
      name.erase(0, name.find_first_not_of(' '));
      shape[name] = std::atoi(line.c_str() + colon + 1);
    }
    where = {shape["Absolute upper-left X"], shape["Absolute upper-left Y"], shape["Width"],
             shape["Height"]};
    return id;
  }

  // Starts a window manager on the test's display, when there is one.
  bool start_window_manager() {
    if (!on_path("openbox")) return false;
    manager_ = std::make_unique<child>(std::vector<std::string>{"openbox"},
                                       std::vector<std::string>{"DISPLAY=" + x_->display});
    // It is running once it names its window on the root window.
    return window_test::eventually([&] {
      std::string out = harness::temp_file("xprop.out");
      child tool({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, {"DISPLAY=" + x_->display}, {},
                 out);
      tool.finish();
      return window_test::slurp(out).find("window id") != std::string::npos;
    });
  }

  // Whether the screen comes to show the title's picture over the whole
  // window: three times its width and 3.6 times its height, in the CGA
  // colours.
  void expect_title_shown(const geometry& where) {
    // The pointer in the screen's corner, where it covers none of a window
    // that is not full screen (and a full screen hides it).
    xdotool({"mousemove", "0", "0"});
    auto picture = window_test::read_png(title_);
    ASSERT_TRUE(picture);
    int wrong = -1;
    bool shown = window_test::eventually([&] {
      auto s = screen::read(x_->screen_file);
      if (!s || where.x + where.width > s->width || where.y + where.height > s->height)
        return false;
      wrong = differences(*s, where, *picture);
      return wrong == 0;
    });
    if (shown) return;
    // The screen as it was, to look at.
    std::string kept = folder_ + "/screen-" + std::to_string(++kept_) + ".xwd";
    std::filesystem::copy_file(x_->screen_file, kept,
                               std::filesystem::copy_options::overwrite_existing);
    ADD_FAILURE() << wrong << " pixels differ from the title at " << where.x << "," << where.y
                  << " " << where.width << "x" << where.height << " (the screen: " << kept << ")";
  }

  std::string folder_, title_, err_;
  std::unique_ptr<x_server> x_;
  std::unique_ptr<child> manager_;
  int kept_ = 0;
};

TEST_F(WindowOnX, APersonTypingIntoTheWindowPlaysAndTheRecordingReplays) {
  std::string record = folder_ + "/keys.txt", trace = folder_ + "/live.jsonl";
  auto game = start({"--record", record, "--trace", trace}, {});
  ASSERT_TRUE(game->running()) << window_test::slurp(err_);
  geometry where;
  std::string id = find_window(where);
  ASSERT_FALSE(id.empty());
  // The default window, 4 : 3.
  EXPECT_EQ(where.width, 960);
  EXPECT_EQ(where.height, 720);
  expect_title_shown(where);

  // The title key, speed 2, and keys of the game: j, Shift+j, k with Caps
  // Lock, Shift+m, the arrows, Space, s, then Esc and the closing key.
  xdotool({"windowfocus", "--sync", id});
  xdotool({"key", "--delay", "30", "space", "2", "j", "shift+j", "Caps_Lock", "k", "Caps_Lock",
           "shift+m", "Left", "Right", "Up", "space", "s", "Escape", "space"});
  EXPECT_EQ(game->finish(), 0) << window_test::slurp(err_);

  auto live = harness::read_trace(trace);
  std::vector<long> keys;
  for (const auto& frame : live) {
    long code = frame.at("key");
    if (code != 0x0332 && (keys.empty() || keys.back() != code)) keys.push_back(code);
  }
  EXPECT_EQ(keys, (std::vector<long>{0x246A, 0x244A, 0x254B, 0x324D, 0x4B00, 0x4D00, 0x4800, 0x3920,
                                     0x1F73, 0x011B}));
  auto replayed = harness::run(window_test::slurp(record));
  EXPECT_EQ(replayed.status, 0);
  EXPECT_EQ(replayed.frames, live);
}

// What a graphics card's renderer does (here OpenGL in software) shows the
// same picture; SIGTERM ends it.
TEST_F(WindowOnX, TheRendererOfAGraphicsCardShowsTheSamePicture) {
  auto game = start({"--scale", "2"}, {"SDL_RENDER_DRIVER=opengl"});
  if (!game->running() && window_test::slurp(err_).find("no renderer") != std::string::npos)
    GTEST_SKIP() << "no OpenGL here: " << window_test::slurp(err_);
  ASSERT_TRUE(game->running()) << window_test::slurp(err_);
  geometry where;
  ASSERT_FALSE(find_window(where).empty());
  EXPECT_EQ(where.width, 640);
  EXPECT_EQ(where.height, 480);
  expect_title_shown(where);
  kill(game->pid, SIGTERM);
  EXPECT_EQ(game->finish(), 128 + SIGTERM);
}

// Full screen covers the screen, with a window manager or without one (where
// the window itself is made as large as the screen), the picture fitted to it
// as it really is; the same key again gives the window back where and as it
// was.
TEST_F(WindowOnX, FullScreenFitsTheScreenAndTheKeyAgainGivesTheWindowBack) {
  for (bool managed : {false, true}) {
    if (managed && !start_window_manager()) {
      std::cout << "no openbox here: full screen with a window manager not tried\n";
      continue;
    }
    auto game = start({}, {});
    ASSERT_TRUE(game->running()) << window_test::slurp(err_);
    geometry before;
    std::string id = find_window(before);
    ASSERT_FALSE(id.empty());
    xdotool({"windowfocus", "--sync", id});
    for (const char* toggle : {"F11", "alt+Return"}) {
      xdotool({"key", toggle});
      geometry full;
      EXPECT_TRUE(window_test::eventually([&] {
        find_window(full);
        return full.x == 0 && full.y == 0 && full.width == 1280 && full.height == 1024;
      })) << managed
          << toggle << ": " << full.x << "," << full.y << " " << full.width << "x" << full.height;
      // 1280 x 960 with bars of 32 rows above and below.
      expect_title_shown({0, 32, 1280, 960});
      xdotool({"key", toggle});
      geometry after;
      EXPECT_TRUE(window_test::eventually([&] {
        find_window(after);
        return after.x == before.x && after.y == before.y && after.width == before.width &&
               after.height == before.height;
      })) << managed
          << toggle << ": " << after.x << "," << after.y << " " << after.width << "x"
          << after.height;
      expect_title_shown(before);
    }
    kill(game->pid, SIGTERM);
    EXPECT_EQ(game->finish(), 128 + SIGTERM);

    // Started full screen.
    game = start({"--fullscreen"}, {});
    ASSERT_TRUE(game->running()) << window_test::slurp(err_);
    geometry full;
    EXPECT_TRUE(window_test::eventually([&] {
      find_window(full);
      return full.width == 1280 && full.height == 1024;
    })) << managed;
    expect_title_shown({0, 32, 1280, 960});
    kill(game->pid, SIGTERM);
    EXPECT_EQ(game->finish(), 128 + SIGTERM);
  }
}

// Quitting, the way a player quits (the title, a speed, Esc, the closing
// screen's key), ends with status 0 every time: the window, SDL and the X
// connection are closed in order, and nothing is left to talk to them.
TEST_F(WindowOnX, QuitsWithStatusZeroEveryTime) {
  std::string keys = folder_ + "/quit.keys";
  std::ofstream(keys) << "at 0 key space\nat 0 key 2\nat 4 key esc\nat 4 key space\n";
  std::map<int, int> statuses;
  constexpr int runs = 200, together = 8;
  for (int done = 0; done < runs; done += together) {
    std::vector<std::unique_ptr<child>> games;
    for (int i = 0; i < together; ++i) {
      games.push_back(std::make_unique<child>(
          std::vector<std::string>{GRIDFALL_EXE, "--host", "window", "--replay", keys},
          std::vector<std::string>{"DISPLAY=" + x_->display, window_test::no_leak_check()},
          std::vector<std::string>{"WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_RENDER_DRIVER"},
          "/dev/null", folder_ + "/quit-" + std::to_string(i) + ".err"));
    }
    for (int i = 0; i < together; ++i) {
      int status = games[i]->finish().value_or(-1);
      ++statuses[status];
      // What a run that did not end well said, to find out why.
      if (status != 0)
        ADD_FAILURE() << "quit " << done + i << ": status " << status << ": "
                      << window_test::slurp(folder_ + "/quit-" + std::to_string(i) + ".err");
    }
  }
  EXPECT_EQ(statuses, (std::map<int, int>{{0, runs}}));
}

// The X server goes away while the game waits for a key, while it plays and
// while it pauses: the run ends at once with status 1 and one line, every key
// recorded and every trace line whole.
TEST_F(WindowOnX, ALostDisplayEndsTheRunWithStatusOneAndKeepsWhatWasWritten) {
  struct moment {
    const char* what;
    std::vector<std::string> keys; // typed before the server goes
    std::size_t frames;            // traced before it goes
  };
  const std::vector<moment> moments = {
      {"the title", {}, 0},
      {"play at speed 2", {"space", "2", "Left", "j"}, 30},
      {"the pauses of speed 9", {"space", "9", "Right"}, 10},
  };
  for (const auto& m : moments) {
    if (!x_) x_ = std::make_unique<x_server>(folder_);
    ASSERT_FALSE(x_->display.empty());
    std::string record = folder_ + "/lost.keys", trace = folder_ + "/lost.jsonl";
    auto game = start({"--record", record, "--trace", trace}, {});
    ASSERT_TRUE(game->running()) << window_test::slurp(err_);
    geometry where;
    std::string id = find_window(where);
    if (!m.keys.empty()) {
      std::vector<std::string> typing = {"windowfocus", "--sync", id, "key", "--delay", "20"};
      typing.insert(typing.end(), m.keys.begin(), m.keys.end());
      xdotool(typing);
    }
    // Lines as they reach the files (the trace is written a block at a time).
    auto lines = [](const std::string& file, const char* with) {
      std::stringstream text(window_test::slurp(file));
      std::size_t n = 0;
      for (std::string line; std::getline(text, line);) n += line.find(with) != std::string::npos;
      return n;
    };
    EXPECT_TRUE(window_test::eventually([&] {
      return lines(trace, "frame") >= m.frames && lines(record, " key ") >= m.keys.size();
    })) << m.what;
    kill(x_->server->pid, SIGKILL);
    x_->server->finish();
    x_.reset();
    EXPECT_EQ(game->finish(), 1) << m.what;
    std::string message = window_test::slurp(err_);
    EXPECT_EQ(message, "gridfall: the display was lost (the X server closed the connection)\n")
        << m.what;
    std::string recorded = window_test::slurp(record), traced = window_test::slurp(trace);
    EXPECT_TRUE(recorded.empty() || recorded.back() == '\n') << m.what;
    EXPECT_TRUE(traced.empty() || traced.back() == '\n') << m.what;
    EXPECT_EQ(lines(record, " key "), m.keys.size()) << m.what << ": " << recorded;
    EXPECT_GE(harness::read_trace(trace).size(), m.frames) << m.what;
  }
}

} // namespace
