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
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/hosts/shared/fit.h"
#include "platform/hosts/window/icon.h"
#include "tests/hosts/window/support.h"
#include "tests/hosts/window/x_server.h"
#include "tests/support/harness.h"

namespace {

using window_test::child;
using window_test::palette;

using window_test::on_path;
using window_test::x_server;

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
// may go either way or mix them. A good part is compared.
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
  return compared > where.width * where.height / 4 ? wrong : -1;
}

class WindowOnX : public ::testing::Test {
protected:
  void SetUp() override {
    if (!on_path("Xvfb") || !on_path("xdotool") || !on_path("xwininfo"))
      GTEST_SKIP() << "needs Xvfb, xdotool and xwininfo";
    folder_ = harness::temp_file("x");
    std::filesystem::remove_all(folder_); // as a process of the same number left it
    std::filesystem::create_directories(folder_);
    start_server("1280x1024");
    ASSERT_FALSE(x_->display.empty()) << "Xvfb did not start";
  }
  void TearDown() override {
    manager_.reset();
    x_.reset();
  }

  // Starts the test's X server (the last one gone first: its screen's file
  // is this one's), with a screen of `size`, and types a key on it before
  // anything else runs. The first key that xdotool types on a server changes
  // the server's keyboard to xdotool's own, whose key map the server then
  // sends to every client: a window manager that runs lets go of its keys and
  // takes them again, and a key that comes meanwhile goes to the window
  // instead (Alt+F4 to the game, which does not close). Typed here, that
  // change is over before there is a window manager or a game to see it.
  void start_server(const std::string& size) {
    manager_.reset();
    x_.reset();
    x_ = std::make_unique<x_server>(folder_, size);
    if (!x_->display.empty()) xdotool({"key", "shift"});
  }

  // Runs a tool of X's on the test's display (for at most 20 seconds) and
  // gives what it printed; `ok` gets whether it ended well.
  std::string x_tool(std::vector<std::string> words, bool* ok = nullptr) {
    std::string out = harness::temp_file("x-tool.out");
    child tool(words, {"DISPLAY=" + x_->display}, {}, out);
    bool ended_well = tool.finish(std::chrono::seconds(20)) == 0;
    if (ok) *ok = ended_well;
    return window_test::slurp(out);
  }
  std::string xdotool(std::vector<std::string> words) {
    words.insert(words.begin(), "xdotool");
    bool ok = false;
    std::string out = x_tool(words, &ok);
    EXPECT_TRUE(ok) << words[1];
    return out;
  }

  // Starts the program in a window on the test's display and waits for its
  // title screen; `title` gets the title's picture. With `remembered`, the
  // settings are read and saved, in a configuration folder of the test's.
  std::unique_ptr<child> start(std::vector<std::string> options, std::vector<std::string> env,
                               bool remembered = false) {
    title_ = folder_ + "/title.png";
    err_ = folder_ + "/err";
    std::filesystem::remove(title_);
    // Else no remembered settings: each start is the window as the options
    // make it.
    options.insert(options.begin(),
                   {GRIDFALL_EXE, "--host", "window", "--shot", "wait:1=" + title_});
    if (!remembered) options.push_back("--no-config");
    env.push_back("DISPLAY=" + x_->display);
    env.push_back("XDG_CONFIG_HOME=" + folder_ + "/config");
    env.push_back(window_test::no_leak_check());
    auto game = std::make_unique<child>(
        options, env,
        std::vector<std::string>{"WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_RENDER_DRIVER"},
        "/dev/null", err_, folder_);
    window_test::eventually([&] { return std::filesystem::exists(title_) || !game->running(); },
                            std::chrono::seconds(20));
    return game;
  }

  // The window's id and place on the screen, once it is shown (and, under a
  // window manager, taken on by it); an empty id when it is not.
  std::string find_window(geometry& where) {
    std::string id;
    window_test::eventually(
        [&] {
          id = x_tool({"xdotool", "search", "--onlyvisible", "--name", "^Gridfall$"});
          id = id.substr(0, id.find('\n'));
          return !id.empty();
        },
        std::chrono::seconds(20));
    if (id.empty()) {
      ADD_FAILURE() << "no window shown: " << x_tool({"xwininfo", "-root", "-tree"});
      return id;
    }
    // A window manager has taken the window on when it has put its frame
    // around it (and said so).
    if (manager_ && !window_test::eventually(
                        [&] {
                          return x_tool({"xprop", "-id", id, "_NET_FRAME_EXTENTS"}).find(" = ") !=
                                 std::string::npos;
                        },
                        std::chrono::seconds(20)))
      ADD_FAILURE() << "the window manager did not take the window on: "
                    << x_tool({"xwininfo", "-root", "-tree"});
    where = geometry_of(id);
    return id;
  }

  // xwininfo's corner is the window's own under a window manager's frame too.
  geometry geometry_of(const std::string& id) {
    std::map<std::string, int> shape;
    std::stringstream lines(x_tool({"xwininfo", "-id", id}));
    for (std::string line; std::getline(lines, line);) {
      auto colon = line.find(':');
      if (colon == std::string::npos) continue;
      std::string name = line.substr(0, colon);
      name.erase(0, name.find_first_not_of(' '));
      shape[name] = std::atoi(line.c_str() + colon + 1);
    }
    return {shape["Absolute upper-left X"], shape["Absolute upper-left Y"], shape["Width"],
            shape["Height"]};
  }

  // The frame that the window manager puts around the window: left, right,
  // top and bottom.
  std::vector<int> frame_of(const std::string& id) {
    std::string said = x_tool({"xprop", "-id", id, "_NET_FRAME_EXTENTS"});
    std::vector<int> sides;
    auto at = said.find(" = ");
    if (at == std::string::npos) return sides;
    std::stringstream numbers(said.substr(at + 3));
    for (std::string n; std::getline(numbers, n, ',');) sides.push_back(std::atoi(n.c_str()));
    return sides;
  }

  // Whether the window, its frame around it, is wholly on a screen of
  // `screen_w` x `screen_h`, waiting (up to 20 seconds) for it to come to be:
  // a window manager that answers late sets the frame after the window is
  // shown, and the window is then brought within the screen. `where` and
  // `frame` get the window's place and frame as last seen.
  bool comes_within(const std::string& id, int screen_w, int screen_h, geometry& where,
                    std::vector<int>& frame) {
    return window_test::eventually(
        [&] {
          frame = frame_of(id);
          if (frame.size() != 4) return false;
          where = geometry_of(id);
          return where.x - frame[0] >= 0 && where.y - frame[2] >= 0 &&
                 where.x + where.width + frame[1] <= screen_w &&
                 where.y + where.height + frame[3] <= screen_h;
        },
        std::chrono::seconds(20));
  }

  // Closes the window as a player does under a window manager (Alt+F4, the
  // window focused) and gives how the game ended. A game that has not ended
  // within 20 seconds is killed, and what it said, where the focus is and
  // what the window manager says of the window are told.
  std::optional<int> close_with_alt_f4(const std::string& id, child& game) {
    xdotool({"windowfocus", "--sync", id, "key", "alt+F4"});
    if (window_test::eventually([&] { return !game.running(); }, std::chrono::seconds(20)))
      return game.status;
    ADD_FAILURE() << "the game did not end after Alt+F4; it said: " << window_test::slurp(err_)
                  << "\nthe focus: " << x_tool({"xdotool", "getwindowfocus"})
                  << x_tool({"xprop", "-root", "_NET_ACTIVE_WINDOW"}) << "the window " << id
                  << ":\n"
                  << x_tool({"xprop", "-id", id, "WM_STATE", "_NET_WM_STATE", "_NET_FRAME_EXTENTS"})
                  << "the window manager "
                  << (manager_ && manager_->running() ? "runs" : "has gone");
    return game.finish(std::chrono::seconds(1));
  }

  // Starts a window manager on the test's display, when there is one.
  bool start_window_manager() {
    if (!on_path("openbox") || !on_path("xprop")) return false;
    manager_ = std::make_unique<child>(std::vector<std::string>{"openbox"},
                                       std::vector<std::string>{"DISPLAY=" + x_->display});
    // It is running once it names its window on the root window.
    return window_test::eventually(
        [&] {
          return x_tool({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") !=
                 std::string::npos;
        },
        std::chrono::seconds(20));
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
    bool shown = window_test::eventually(
        [&] {
          auto s = screen::read(x_->screen_file);
          if (!s || where.x + where.width > s->width || where.y + where.height > s->height)
            return false;
          wrong = differences(*s, where, *picture);
          return wrong == 0;
        },
        std::chrono::seconds(20));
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
  auto same = [](const geometry& a, const geometry& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
  };
  auto text = [](const geometry& g) {
    return std::to_string(g.x) + "," + std::to_string(g.y) + " " + std::to_string(g.width) + "x" +
           std::to_string(g.height);
  };
  auto maximised = [&](const std::string& id) {
    return x_tool({"xprop", "-id", id, "_NET_WM_STATE"}).find("_NET_WM_STATE_MAXIMIZED_HORZ") !=
           std::string::npos;
  };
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
    // Full screen and back, with either key; under the window manager, from
    // a maximised window too, which comes back maximised.
    std::vector<const char*> toggles = {"F11", "alt+Return"};
    if (managed) toggles.push_back("F11");
    for (std::size_t t = 0; t < toggles.size(); ++t) {
      const char* toggle = toggles[t];
      bool from_maximised = t == 2;
      if (from_maximised) {
        // A double click on the title bar, as a player maximises it.
        auto frame = frame_of(id);
        ASSERT_EQ(frame.size(), 4u);
        xdotool({"mousemove", std::to_string(before.x + before.width / 2),
                 std::to_string(before.y - frame[2] / 2), "click", "--repeat", "2", "--delay", "80",
                 "1"});
        ASSERT_TRUE(
            window_test::eventually([&] { return maximised(id); }, std::chrono::seconds(20)));
        EXPECT_TRUE(window_test::eventually(
            [&] {
              geometry now = geometry_of(id);
              return now.width > before.width && !same(now, before) &&
                     same(now, geometry_of(id)); // settled
            },
            std::chrono::seconds(20)));
        before = geometry_of(id);
        xdotool({"windowfocus", "--sync", id});
      }
      xdotool({"key", toggle});
      geometry full;
      EXPECT_TRUE(window_test::eventually(
          [&] {
            full = geometry_of(id);
            return full.x == 0 && full.y == 0 && full.width == 1280 && full.height == 1024;
          },
          std::chrono::seconds(20)))
          << managed << toggle << ": " << text(full);
      // 1280 x 960 with bars of 32 rows above and below.
      expect_title_shown({0, 32, 1280, 960});
      xdotool({"key", toggle});
      geometry after;
      EXPECT_TRUE(window_test::eventually(
          [&] {
            after = geometry_of(id);
            return same(after, before);
          },
          std::chrono::seconds(20)))
          << managed << toggle << ": " << text(after) << " instead of " << text(before);
      if (from_maximised) {
        EXPECT_TRUE(maximised(id)) << "the window is no longer maximised";
      }
      // In a window of another shape than 4 : 3, the picture has bars.
      auto place = platform::fit_picture(before.width, before.height, false);
      expect_title_shown({before.x + place.x, before.y + place.y, place.w, place.h});
    }
    kill(game->pid, SIGTERM);
    EXPECT_EQ(game->finish(), 128 + SIGTERM);

    // Started full screen.
    game = start({"--fullscreen"}, {});
    ASSERT_TRUE(game->running()) << window_test::slurp(err_);
    geometry full;
    id = find_window(full);
    ASSERT_FALSE(id.empty());
    EXPECT_TRUE(window_test::eventually(
        [&] {
          full = geometry_of(id);
          return full.width == 1280 && full.height == 1024;
        },
        std::chrono::seconds(20)))
        << managed;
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
    if (!x_) start_server("1280x1024");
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

// What the settings file says its line `name` is.
std::string saved_setting(const std::string& file, const std::string& name) {
  std::stringstream lines(window_test::slurp(file));
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(name + " = ", 0) == 0) return line.substr(name.size() + 3);
  }
  return "";
}

// Under a window manager, whose frame goes around the window: the settings
// put the frame where the last window's was, so fifty starts and closes
// (each closed by the window manager, as a player closes it) leave the
// window where it was.
TEST_F(WindowOnX, UnderAWindowManagerFiftyStartsAndClosesLeaveTheWindowWhereItWas) {
  if (!start_window_manager()) GTEST_SKIP() << "needs openbox and xprop";
  std::string settings = folder_ + "/config/gridfall/gridfall.conf";
  std::filesystem::create_directories(folder_ + "/config/gridfall");
  std::ofstream(settings) << "window-position = 100,100\n";
  std::optional<geometry> first;
  for (int run = 0; run < 50; ++run) {
    auto game = start({}, {}, true);
    ASSERT_TRUE(game->running()) << run << ": " << window_test::slurp(err_);
    geometry where;
    std::string id = find_window(where);
    ASSERT_FALSE(id.empty()) << run;
    auto frame = frame_of(id);
    ASSERT_EQ(frame.size(), 4u) << run;
    // The frame's corner where the file puts it, the window inside it.
    EXPECT_EQ(where.x - frame[0], 100) << run;
    EXPECT_EQ(where.y - frame[2], 100) << run;
    if (!first) first = where;
    EXPECT_EQ(where.x, first->x) << run;
    EXPECT_EQ(where.y, first->y) << run;
    EXPECT_EQ(where.width, 960) << run;
    EXPECT_EQ(where.height, 720) << run;
    ASSERT_EQ(close_with_alt_f4(id, *game), 0) << run;
    ASSERT_EQ(saved_setting(settings, "window-position"), "100,100") << run;
    ASSERT_EQ(saved_setting(settings, "window-size"), "960x720") << run;
  }
}

// A window closed while maximised is remembered so, with the size and place
// that it had before: the next one opens maximised and goes back to them when
// the player un-maximises it (a double click on the title bar, each time).
TEST_F(WindowOnX, UnderAWindowManagerAMaximisedWindowComesBackMaximisedAndGoesBackToItsSize) {
  if (!start_window_manager()) GTEST_SKIP() << "needs openbox and xprop";
  std::string settings = folder_ + "/config/gridfall/gridfall.conf";
  std::filesystem::create_directories(folder_ + "/config/gridfall");
  std::ofstream(settings) << "window-size = 700x500\nwindow-position = 100,100\n";
  auto maximised = [&](const std::string& id) {
    return x_tool({"xprop", "-id", id, "_NET_WM_STATE"}).find("_NET_WM_STATE_MAXIMIZED_HORZ") !=
           std::string::npos;
  };
  auto double_click_title = [&](const std::string& id) {
    geometry where = geometry_of(id);
    auto frame = frame_of(id);
    ASSERT_EQ(frame.size(), 4u);
    xdotool({"mousemove", std::to_string(where.x + where.width / 2),
             std::to_string(where.y - frame[2] / 2), "click", "--repeat", "2", "--delay", "80",
             "1"});
  };
  // Maximised, and closed so; then opened maximised, un-maximised and closed.
  for (bool opens_maximised : {false, true}) {
    auto game = start({}, {}, true);
    ASSERT_TRUE(game->running()) << window_test::slurp(err_);
    geometry where;
    std::string id = find_window(where);
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(maximised(id), opens_maximised);
    if (opens_maximised) {
      EXPECT_EQ(where.width, 1280) << "the window manager's maximised size";
    } else {
      EXPECT_EQ(where.width, 700);
      EXPECT_EQ(where.height, 500);
    }
    double_click_title(id);
    EXPECT_TRUE(window_test::eventually([&] { return maximised(id) != opens_maximised; },
                                        std::chrono::seconds(20)));
    if (opens_maximised) {
      EXPECT_TRUE(window_test::eventually(
          [&] {
            where = geometry_of(id);
            return where.width == 700 && where.height == 500;
          },
          std::chrono::seconds(20)))
          << where.width << "x" << where.height;
      auto frame = frame_of(id);
      ASSERT_EQ(frame.size(), 4u);
      EXPECT_EQ(where.x - frame[0], 100);
      EXPECT_EQ(where.y - frame[2], 100);
    }
    ASSERT_EQ(close_with_alt_f4(id, *game), 0);
    // Written only when it holds.
    EXPECT_EQ(saved_setting(settings, "maximised"), opens_maximised ? "" : "yes");
    EXPECT_EQ(saved_setting(settings, "window-size"), "700x500");
    EXPECT_EQ(saved_setting(settings, "window-position"), "100,100");
  }
}

// No window opens, nor is saved, larger than the room that the screen leaves
// once the window manager's frame is around it, and every window opens
// wholly on the screen: a --scale too large opens the largest window that
// fits and says so, a size or place that the settings remember from a
// larger screen is brought within this one, and the default window on a
// small screen shows all of the picture with its title bar on the screen.
TEST_F(WindowOnX, UnderAWindowManagerNoWindowIsLargerThanTheScreen) {
  struct size_case {
    const char* what;
    std::string screen;
    int screen_w, screen_h;
    std::vector<std::string> options;
    std::string remembered; // the settings file before the start
  };
  const std::vector<size_case> cases = {
      {"--scale 5", "1280x1024", 1280, 1024, {"--scale", "5"}, ""},
      {"--scale 16", "1280x1024", 1280, 1024, {"--scale", "16"}, ""},
      {"a size and place from a larger screen",
       "1280x1024",
       1280,
       1024,
       {},
       "window-size = 2000x1500\nwindow-position = 1000,900\n"},
      {"the default window on 800 x 600", "800x600", 800, 600, {}, ""},
  };
  for (const auto& c : cases) {
    start_server(c.screen);
    ASSERT_FALSE(x_->display.empty()) << c.what;
    if (!start_window_manager()) GTEST_SKIP() << "needs openbox and xprop";
    std::string settings = folder_ + "/config/gridfall/gridfall.conf";
    std::filesystem::create_directories(folder_ + "/config/gridfall");
    std::ofstream(settings) << c.remembered;
    auto game = start(c.options, {}, true);
    ASSERT_TRUE(game->running()) << c.what << ": " << window_test::slurp(err_);
    geometry where;
    std::string id = find_window(where);
    ASSERT_FALSE(id.empty()) << c.what;
    std::vector<int> frame;
    comes_within(id, c.screen_w, c.screen_h, where, frame);
    ASSERT_EQ(frame.size(), 4u) << c.what;
    int room_w = c.screen_w - frame[0] - frame[1], room_h = c.screen_h - frame[2] - frame[3];
    EXPECT_LE(where.width, room_w) << c.what;
    EXPECT_LE(where.height, room_h) << c.what;
    // The frame, title bar and all, on the screen.
    EXPECT_GE(where.x - frame[0], 0) << c.what;
    EXPECT_GE(where.y - frame[2], 0) << c.what;
    EXPECT_LE(where.x + where.width + frame[1], c.screen_w) << c.what;
    EXPECT_LE(where.y + where.height + frame[3], c.screen_h) << c.what;
    auto place = platform::fit_picture(where.width, where.height, false);
    expect_title_shown({where.x + place.x, where.y + place.y, place.w, place.h});
    if (c.options.empty()) {
      EXPECT_EQ(window_test::slurp(err_), "") << c.what;
    } else {
      // The largest 4 : 3 window that fits, and one line that says so.
      EXPECT_EQ(where.height, std::min(room_h, room_w * 3 / 4)) << c.what;
      EXPECT_EQ(window_test::slurp(err_), "gridfall: " + c.options[0] + " " + c.options[1] + " (" +
                                              std::to_string(320 * std::stoi(c.options[1])) + "x" +
                                              std::to_string(240 * std::stoi(c.options[1])) +
                                              ") is larger than the screen: the window is " +
                                              std::to_string(where.width) + "x" +
                                              std::to_string(where.height) + "\n")
          << c.what;
    }
    ASSERT_EQ(close_with_alt_f4(id, *game), 0) << c.what;
    // What is saved opens the same window next time.
    EXPECT_EQ(saved_setting(settings, "window-size"),
              std::to_string(where.width) + "x" + std::to_string(where.height))
        << c.what;
    EXPECT_EQ(saved_setting(settings, "window-position"),
              std::to_string(where.x - frame[0]) + "," + std::to_string(where.y - frame[2]))
        << c.what;
  }
}

// A window manager that starts after the game (as one that answers the
// game's question too late does) puts its frame around a window that was
// made for none: the window is brought within the room that the frame
// leaves, its title bar on the screen.
TEST_F(WindowOnX, AWindowManagerThatComesLaterFindsTheWindowWithinTheScreen) {
  start_server("800x600");
  ASSERT_FALSE(x_->display.empty());
  if (!on_path("openbox") || !on_path("xprop")) GTEST_SKIP() << "needs openbox and xprop";
  auto game = start({}, {});
  ASSERT_TRUE(game->running()) << window_test::slurp(err_);
  geometry before;
  std::string id = find_window(before);
  ASSERT_FALSE(id.empty());
  // With no frame to leave room for, the window takes all of this screen.
  EXPECT_EQ(before.width, 800);
  EXPECT_EQ(before.height, 600);
  ASSERT_TRUE(start_window_manager());
  geometry where;
  std::vector<int> frame;
  EXPECT_TRUE(comes_within(id, 800, 600, where, frame))
      << where.x << "," << where.y << " " << where.width << "x" << where.height;
  ASSERT_EQ(frame.size(), 4u);
  EXPECT_LT(where.height, 600);
  EXPECT_EQ(close_with_alt_f4(id, *game), 0);
}

// F12 with the pictures folder that xdg-user-dirs names: the picture goes
// under it (Gridfall made in it), and the title bar names it whole.
TEST_F(WindowOnX, UnderAWindowManagerF12SavesUnderThePicturesFolderAndNamesIt) {
  if (!start_window_manager()) GTEST_SKIP() << "needs openbox and xprop";
  std::string home = folder_ + "/home";
  std::filesystem::create_directories(home + "/Pictures");
  std::filesystem::create_directories(home + "/.config");
  std::ofstream(home + "/.config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n";
  auto game = start({}, {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config"});
  ASSERT_TRUE(game->running()) << window_test::slurp(err_);
  geometry where;
  std::string id = find_window(where);
  ASSERT_FALSE(id.empty());
  xdotool({"windowfocus", "--sync", id, "key", "F12"});
  std::string folder = home + "/Pictures/Gridfall", title;
  std::vector<std::string> saved;
  EXPECT_TRUE(window_test::eventually(
      [&] {
        saved.clear();
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
          saved.push_back(entry.path().string());
        title = x_tool({"xprop", "-id", id, "WM_NAME"});
        return saved.size() == 1 && title.find(saved[0]) != std::string::npos;
      },
      std::chrono::seconds(20)))
      << title;
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(title, "WM_NAME(STRING) = \"Gridfall: saved " + saved[0] + "\"\n");
  EXPECT_TRUE(window_test::read_png(saved[0]).has_value());
  kill(game->pid, SIGTERM);
  EXPECT_EQ(game->finish(), 128 + SIGTERM);
}

// The window's icon, which taskbars show, is the ship that the build draws:
// _NET_WM_ICON holds it, pixel for pixel as the PNG that the program keeps,
// the ship's white on the black sky and the corners cut round.
TEST_F(WindowOnX, TheWindowHasTheShipAsItsIcon) {
  auto game = start({}, {});
  ASSERT_TRUE(game->running()) << window_test::slurp(err_);
  geometry where;
  std::string id = find_window(where);
  ASSERT_FALSE(id.empty());
  std::string said = x_tool({"xprop", "-id", id, "-notype", "32c", "_NET_WM_ICON"});
  std::vector<std::uint32_t> words;
  std::stringstream numbers(said.substr(said.find('=') + 1));
  for (std::string n; std::getline(numbers, n, ',');)
    words.push_back(static_cast<std::uint32_t>(std::stoul(n)));
  ASSERT_GE(words.size(), 2u) << said;
  EXPECT_EQ(words[0], 64u);
  EXPECT_EQ(words[1], 64u);
  ASSERT_EQ(words.size(), 2u + words[0] * words[1]);
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&png, platform::window_icon_png,
                                               platform::window_icon_png_size));
  png.format = PNG_FORMAT_ARGB;
  std::vector<std::uint8_t> argb(PNG_IMAGE_SIZE(png));
  ASSERT_TRUE(png_image_finish_read(&png, nullptr, argb.data(), 0, nullptr));
  ASSERT_EQ(argb.size(), 4 * (words.size() - 2));
  std::size_t differ = 0, white = 0;
  for (std::size_t i = 0; i + 2 < words.size(); ++i) {
    const std::uint8_t* p = &argb[4 * i];
    auto pixel = static_cast<std::uint32_t>(p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3]);
    differ += words[2 + i] != pixel;
    white += pixel == 0xFFFFFFFF;
  }
  EXPECT_EQ(differ, 0u);
  EXPECT_GT(white, 64u) << "the ship's white";
  EXPECT_EQ(words[2], 0u) << "a corner cut round";
  EXPECT_EQ(words[2 + 64 * 32 + 32] >> 24, 0xFFu) << "the sky is opaque";
  kill(game->pid, SIGTERM);
  EXPECT_EQ(game->finish(), 128 + SIGTERM);
}

// Another program destroys the window (xdotool windowclose), at the title
// and in play, with a window manager and without: the run ends with status
// 1 and one line.
TEST_F(WindowOnX, AWindowThatAnotherProgramDestroysEndsTheRunWithOneLine) {
  for (bool managed : {false, true}) {
    if (managed && !start_window_manager()) {
      std::cout << "no openbox here: a destroyed window under a window manager not tried\n";
      continue;
    }
    for (bool in_play : {false, true}) {
      auto game = start({}, {});
      ASSERT_TRUE(game->running()) << window_test::slurp(err_);
      geometry where;
      std::string id = find_window(where);
      ASSERT_FALSE(id.empty());
      if (in_play) xdotool({"windowfocus", "--sync", id, "key", "--delay", "30", "space", "2"});
      xdotool({"windowclose", id});
      EXPECT_EQ(game->finish(std::chrono::seconds(20)), 1) << managed << in_play;
      EXPECT_EQ(window_test::slurp(err_), "gridfall: the window was destroyed by another program\n")
          << managed << in_play;
    }
  }
}

} // namespace
