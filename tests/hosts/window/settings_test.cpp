// What the window keeps from one run to the next, and where its screenshots
// go.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/hosts/hosts.h"
#include "platform/hosts/window/settings.h"
#include "platform/hosts/window/window.h"
#include "platform/pc/dos.h"
#include "platform/run/settings.h"
#include "tests/hosts/window/in_window.h"
#include "tests/hosts/window/support.h"

namespace {

namespace fs = std::filesystem;

class SettingsInWindow : public in_window::Test {
protected:
  fs::path file() const { return config / "gridfall" / "gridfall.conf"; }
  void write(const std::string& text) {
    fs::create_directories(file().parent_path());
    std::ofstream(file()) << text;
  }
  // What the file says, as the window and the run read it.
  struct remembered : platform::window_options {
    double cpu = 0;
  };
  remembered saved() {
    platform::options run;
    remembered read;
    auto rows = platform::make_option_table(run, {}).rows;
    platform::window_rows(read, rows);
    std::vector<std::string> faults;
    platform::read_settings(file(), rows, faults);
    EXPECT_EQ(faults, std::vector<std::string>{});
    read.cpu = run.cpu;
    return read;
  }
};

SDL_Window* shown() {
  return SDL_GetWindowFromID(platform::window_id());
}

struct seen {
  int width = 0, height = 0;
  bool fullscreen = false;
};
seen look() {
  dos::bioskey(1);
  seen s;
  SDL_GetWindowSize(shown(), &s.width, &s.height);
  s.fullscreen = SDL_GetWindowFlags(shown()) & SDL_WINDOW_FULLSCREEN;
  return s;
}

void press(SDL_Keycode sym) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.windowID = platform::window_id();
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
  SDL_PushEvent(&e);
}

TEST_F(SettingsInWindow, TheWindowIsSavedOnCloseAndComesBackAsItWasLeft) {
  ASSERT_EQ(in_window::run_window({"--cpu", "3", "--integer-scale"},
                                  [] { SDL_SetWindowSize(shown(), 700, 500); }),
            0);
  auto first = saved();
  EXPECT_EQ(first.width, 700);
  EXPECT_EQ(first.height, 500);
  EXPECT_TRUE(first.position.has_value());
  EXPECT_EQ(first.cpu, 3);
  EXPECT_TRUE(first.integer_scale);
  EXPECT_FALSE(first.fullscreen);

  // The next run opens so, and leaves full screen: the windowed size stays.
  seen second;
  ASSERT_EQ(in_window::run_window({},
                                  [&] {
                                    second = look();
                                    press(SDLK_F11);
                                    look();
                                  }),
            0);
  EXPECT_EQ(second.width, 700);
  EXPECT_EQ(second.height, 500);
  auto after = saved();
  EXPECT_TRUE(after.fullscreen);
  EXPECT_EQ(after.width, 700);
  EXPECT_EQ(after.height, 500);
  EXPECT_EQ(after.cpu, 3);
  EXPECT_TRUE(after.integer_scale);
  seen third;
  ASSERT_EQ(in_window::run_window({}, [&] { third = look(); }), 0);
  EXPECT_TRUE(third.fullscreen);
}

TEST_F(SettingsInWindow, TheCommandLineWinsOverTheFile) {
  write("window-size = 800x600\nfullscreen = yes\ninteger-scale = yes\ncpu = 3\n");
  seen s;
  ASSERT_EQ(
      in_window::run_window({"--scale", "1", "--windowed", "--no-integer-scale", "--cpu", "max"},
                            [&] { s = look(); }),
      0);
  EXPECT_EQ(s.width, 320);
  EXPECT_EQ(s.height, 240);
  EXPECT_FALSE(s.fullscreen);
  auto after = saved();
  EXPECT_EQ(after.width, 320);
  EXPECT_FALSE(after.fullscreen);
  EXPECT_FALSE(after.integer_scale);
  EXPECT_EQ(after.cpu, 0);
}

// Each table of options has records of its own for the hosts: two windows
// opened one after the other in one process, from two command lines, open as
// each says and each leave their size in their own options.
TEST_F(SettingsInWindow, TwoTablesOpenWindowsOfTheirOwnOptions) {
  auto take = [](platform::option_table& table, const platform::options& run,
                 std::vector<std::string> words) {
    words.insert(words.begin(), "gridfall");
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    std::string error;
    auto given =
        platform::read_command_line(static_cast<int>(argv.size()), argv.data(), table.rows, error);
    ASSERT_TRUE(given) << error;
    ASSERT_TRUE(platform::take_options(*given, run, error)) << error;
  };
  platform::options run_a, run_b;
  auto a = platform::make_option_table(run_a, platform::host_kinds());
  auto b = platform::make_option_table(run_b, platform::host_kinds());
  take(a, run_a, {"--scale", "1"});
  take(b, run_b, {"--scale", "2", "--integer-scale"});
  std::size_t window = 0;
  while (platform::host_kinds()[window].name != "window") ++window;
  for (auto [table, run, width] : {std::tuple{&a, &run_a, 320}, {&b, &run_b, 640}}) {
    std::string why;
    auto opened = table->openers[window](*run, why);
    ASSERT_TRUE(opened) << why;
    int w = 0, h = 0;
    SDL_GetWindowSize(shown(), &w, &h);
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, width * 3 / 4);
  }
  auto text_a = platform::settings_text(a.rows), text_b = platform::settings_text(b.rows);
  EXPECT_NE(text_a.find("\nwindow-size = 320x240\n"), std::string::npos) << text_a;
  EXPECT_NE(text_a.find("\ninteger-scale = no\n"), std::string::npos) << text_a;
  EXPECT_NE(text_b.find("\nwindow-size = 640x480\n"), std::string::npos) << text_b;
  EXPECT_NE(text_b.find("\ninteger-scale = yes\n"), std::string::npos) << text_b;
}

TEST_F(SettingsInWindow, NoConfigAndReplaysLeaveTheFileAlone) {
  const std::string text = "window-size = 800x600\ncpu = 3\n";
  write(text);
  seen s;
  ASSERT_EQ(in_window::run_window({"--no-config"}, [&] { s = look(); }), 0);
  EXPECT_EQ(s.width, 960) << "the default, not the file's";
  EXPECT_EQ(window_test::slurp(file()), text);

  std::string keys = harness::temp_file("keys.txt");
  std::ofstream(keys) << "at 0 key space\n";
  ASSERT_EQ(in_window::run_window({"--replay", keys, "--scale", "1"}, [&] { s = look(); }), 0);
  EXPECT_EQ(window_test::slurp(file()), text);
}

TEST_F(SettingsInWindow, F12SavesIntoThePicturesFolder) {
  fs::path pictures = folder / "Pictures";
  fs::create_directories(pictures);
  std::ofstream(config / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"" << pictures.string() << "\"\n";
  ASSERT_EQ(in_window::run_window({},
                                  [] {
                                    press(SDLK_F12);
                                    dos::bioskey(1);
                                  }),
            0);
  int shots = 0;
  for (const auto& entry : fs::directory_iterator(pictures / "Gridfall")) {
    EXPECT_EQ(entry.path().extension(), ".png");
    EXPECT_TRUE(window_test::read_png(entry.path().string()).has_value());
    ++shots;
  }
  EXPECT_EQ(shots, 1);
  for (const auto& entry : fs::directory_iterator(folder))
    EXPECT_NE(entry.path().extension(), ".png") << "nothing in the current folder";
}

} // namespace
