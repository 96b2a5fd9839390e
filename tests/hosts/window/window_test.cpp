// The window host for real, on SDL's offscreen video driver: the run-time in
// this process with a game of the test's own (or the real one), and key and
// window events put into SDL's queue as the system would put them.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "draw/plotter.h"
#include "game/loop.h"
#include "platform/hosts/hosts.h"
#include "platform/hosts/shared/fit.h"
#include "platform/hosts/window/window.h"
#include "platform/pc/dos.h"
#include "platform/pc/graphics.h"
#include "platform/pc/hooks.h"
#include "platform/pc/host.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/stop.h"
#include "platform/pc/video.h"
#include "platform/run/run.h"
#include "tests/hosts/window/support.h"
#include "tests/support/harness.h"
#include "tests/support/scoped_env.h"

namespace {

using window_test::palette;

// The offscreen driver, with SDL's software renderer: no OpenGL driver is
// loaded into the tests.
const std::vector<std::string> offscreen = {"SDL_VIDEODRIVER=offscreen",
                                            "SDL_RENDER_DRIVER=software"};

// Runs on the offscreen driver in a folder of its own, which is also the home
// folder (F12 writes under it) and holds the configuration.
class WindowHost : public ::testing::Test {
protected:
  void SetUp() override {
    for (const auto& entry : offscreen) {
      auto eq = entry.find('=');
      setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
    }
    folder_ = std::filesystem::path(harness::temp_file("window"));
    // Empty: a process of the same number may have left one (numbers come
    // round again when many processes run).
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    home_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    env_.push_back(std::make_unique<scoped_env>("HOME", folder_.string()));
    env_.push_back(std::make_unique<scoped_env>("XDG_CONFIG_HOME", (folder_ / "config").string()));
    env_.push_back(std::make_unique<scoped_env>("XDG_PICTURES_DIR", std::nullopt));
    // The pictures folder as a desktop has it.
    std::filesystem::create_directories(folder_ / "Pictures");
    std::filesystem::create_directories(folder_ / "config");
    std::ofstream(folder_ / "config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n";
  }
  void TearDown() override {
    env_.clear();
    std::filesystem::current_path(home_);
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_RENDER_DRIVER");
    platform::set_screenshot_clock(nullptr);
  }
  std::filesystem::path folder_, home_;
  std::vector<std::unique_ptr<scoped_env>> env_;
};

// What the test's game does once the window is open.
std::function<void()> body;
bool opened = false;

void test_game() {
  opened = registerbgidriver(CGA_driver) >= 0;
  if (!opened) return;
  std::int16_t driver = 1, mode = 1;
  initgraph(&driver, &mode, "");
  body();
}

int run(std::vector<std::string> words, void (*game)()) {
  words.insert(words.begin(), "gridfall");
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  return platform::run(static_cast<int>(words.size()), argv.data(), game, platform::host_kinds());
}

int run_window(std::vector<std::string> options, std::function<void()> what) {
  body = std::move(what);
  options.insert(options.begin(), {"--host", "window"});
  return run(options, test_game);
}

// Events as the system sends them: a key press, and the text that it types.
void press(SDL_Keycode sym, Uint16 mod = KMOD_NONE, bool repeat = false) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.windowID = platform::window_id();
  e.key.state = SDL_PRESSED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
  e.key.keysym.mod = mod;
  SDL_PushEvent(&e);
}
void type(const char* text) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  e.text.windowID = platform::window_id();
  std::strncpy(e.text.text, text, sizeof e.text.text - 1);
  SDL_PushEvent(&e);
}
void key(SDL_Keycode sym, Uint16 mod = KMOD_NONE, const char* text = nullptr) {
  press(sym, mod);
  if (text) type(text);
}
void window_event(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  e.window.windowID = platform::window_id();
  SDL_PushEvent(&e);
}

// The keys that the host has put into the buffer so far.
std::vector<std::uint16_t> keys_taken() {
  std::vector<std::uint16_t> codes;
  while (dos::bioskey(1) != 0) codes.push_back(dos::bioskey(0));
  return codes;
}

// Fills the picture with blocks of 40 x 25 pixels in the four colours.
int block_colour(int x, int y) {
  return (x / 40 + y / 25) % 4;
}
void draw_blocks() {
  for (int y = 0; y < platform::screen_height; ++y) {
    for (int x = 0; x < platform::screen_width; x += 4)
      platform::video_write(platform::video_offset(x, y),
                            static_cast<std::uint8_t>(block_colour(x, y) * 0x55));
  }
}

// Compares the window's picture with the blocks drawn at `scale` times
// 320 x 240 from (left, top), black around them; pixels next to a block's
// edge may go either way.
void expect_blocks(const platform::window_picture& shown, int left, int top, double scale) {
  int wrong = 0;
  for (int y = 0; y < shown.height; ++y) {
    for (int x = 0; x < shown.width; ++x) {
      double sx = (x - left + 0.5) / scale, sy = (y - top + 0.5) / (scale * 1.2);
      bool inside = sx >= 0 && sx < 320 && sy >= 0 && sy < 200;
      double ex = (sx - std::floor(sx / 40) * 40) * scale;
      double ey = (sy - std::floor(sy / 25) * 25) * scale * 1.2;
      bool near_edge = ex < 1.5 || ex > 40 * scale - 1.5 || ey < 1.5 || ey > 30 * scale - 1.5;
      if (near_edge) continue;
      std::uint32_t want =
          inside ? palette[block_colour(static_cast<int>(sx), static_cast<int>(sy))] : 0x000000;
      if (shown.at(x, y) != want && ++wrong <= 5)
        ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << shown.at(x, y)
                      << " instead of " << want;
    }
  }
  EXPECT_EQ(wrong, 0);
}

struct key_case {
  const char* what;
  std::function<void()> events;
  std::vector<std::uint16_t> codes;
};

TEST_F(WindowHost, KeysReachTheGameAsTheirBiosCodes) {
  // clang-format off
  const std::vector<key_case> cases = {
    {"j",                  [] { key(SDLK_j, 0, "j"); },                          {0x246A}},
    {"Shift j",            [] { key(SDLK_j, KMOD_LSHIFT, "J"); },                {0x244A}},
    {"Caps Lock k",        [] { key(SDLK_k, KMOD_CAPS, "K"); },                  {0x254B}},
    {"Shift Caps Lock k",  [] { key(SDLK_k, KMOD_CAPS | KMOD_RSHIFT, "k"); },    {0x256B}},
    {"m M i I s S",        [] { key(SDLK_m, 0, "m"); key(SDLK_m, KMOD_LSHIFT, "M");
                                key(SDLK_i, 0, "i"); key(SDLK_i, KMOD_LSHIFT, "I");
                                key(SDLK_s, 0, "s"); key(SDLK_s, KMOD_LSHIFT, "S"); },
                                                      {0x326D, 0x324D, 0x1769, 0x1749, 0x1F73, 0x1F53}},
    {"Space",              [] { key(SDLK_SPACE, 0, " "); },                      {0x3920}},
    {"digits",             [] { key(SDLK_0, 0, "0"); key(SDLK_2, 0, "2"); key(SDLK_9, 0, "9"); },
                                                                                 {0x0B30, 0x0332, 0x0A39}},
    {"shifted signs",      [] { key(SDLK_1, KMOD_LSHIFT, "!"); key(SDLK_SLASH, KMOD_LSHIFT, "?"); },
                                                                                 {0x0221, 0x353F}},
    {"Esc Enter Tab Backspace",
                           [] { key(SDLK_ESCAPE); key(SDLK_RETURN); key(SDLK_KP_ENTER); key(SDLK_TAB);
                                key(SDLK_TAB, KMOD_LSHIFT); key(SDLK_BACKSPACE); },
                                              {0x011B, 0x1C0D, 0x1C0D, 0x0F09, 0x0F00, 0x0E08}},
    {"arrows",             [] { key(SDLK_UP); key(SDLK_DOWN); key(SDLK_LEFT); key(SDLK_RIGHT); },
                                                                {0x4800, 0x5000, 0x4B00, 0x4D00}},
    {"the six keys above the arrows",
                           [] { key(SDLK_HOME); key(SDLK_END); key(SDLK_PAGEUP); key(SDLK_PAGEDOWN);
                                key(SDLK_INSERT); key(SDLK_DELETE); },
                                              {0x4700, 0x4F00, 0x4900, 0x5100, 0x5200, 0x5300}},
    {"F1 F10 Shift F1",    [] { key(SDLK_F1); key(SDLK_F10); key(SDLK_F1, KMOD_LSHIFT); },
                                                                        {0x3B00, 0x4400, 0x5400}},
    {"keypad",             [] { key(SDLK_KP_8); key(SDLK_KP_4, KMOD_NUM | KMOD_LSHIFT);
                                key(SDLK_KP_8, KMOD_NUM, "8"); },         {0x4800, 0x4B00, 0x0938}},
    {"Ctrl j",             [] { key(SDLK_j, KMOD_LCTRL); },                      {0x240A}},
    {"Alt j, Alt d",       [] { key(SDLK_j, KMOD_LALT, "j"); key(SDLK_d, KMOD_RALT); },
                                                                                 {0x2400, 0x2000}},
    {"typematic repeat",   [] { key(SDLK_UP); press(SDLK_UP, 0, true); press(SDLK_UP, 0, true); },
                                                                        {0x4800, 0x4800, 0x4800}},
    {"modifiers alone",    [] { key(SDLK_LSHIFT, KMOD_LSHIFT); key(SDLK_RSHIFT); key(SDLK_LCTRL);
                                key(SDLK_RALT); key(SDLK_CAPSLOCK, KMOD_CAPS);
                                key(SDLK_NUMLOCKCLEAR); key(SDLK_LGUI); },  {}},
    {"a character beyond the US keyboard",
                           [] { key(SDLK_e, 0, "\xC3\xA9"); },                  {}},
    {"F11, Alt+Enter and F12 are the window's",
                           [] { key(SDLK_F11); key(SDLK_F11); key(SDLK_RETURN, KMOD_LALT);
                                key(SDLK_RETURN, KMOD_LALT); key(SDLK_F12); }, {}},
  };
  // clang-format on
  std::vector<std::vector<std::uint16_t>> got;
  int status = run_window({}, [&] {
    for (const auto& c : cases) {
      c.events();
      got.push_back(keys_taken());
    }
  });
  ASSERT_TRUE(opened);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(got.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(got[i], cases[i].codes) << cases[i].what;
}

TEST_F(WindowHost, KeysThatComeDuringAPauseWaitInTheBufferInOrder) {
  std::vector<std::uint16_t> got;
  bool during = true;
  int status = run_window({"--cpu", "max"}, [&] {
    key(SDLK_RIGHT);
    key(SDLK_j, 0, "j");
    dos::delay(1);
    // Taken by the pause already: they are in the buffer before any key test.
    during = platform::keys_waiting() == 2;
    got = keys_taken();
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(during);
  EXPECT_EQ(got, (std::vector<std::uint16_t>{0x4D00, 0x246A}));
}

TEST_F(WindowHost, ShowsThePictureInFourColoursOnAFourByThreeScreen) {
  std::optional<platform::window_picture> standard, wide, tall;
  int status = run_window({"--scale", "2"}, [&] {
    draw_blocks();
    dos::bioskey(1);
    standard = platform::window_read_back();
    SDL_Window* window = SDL_GetWindowFromID(platform::window_id());
    SDL_SetWindowSize(window, 800, 480);
    dos::bioskey(1);
    wide = platform::window_read_back();
    SDL_SetWindowSize(window, 640, 600);
    dos::bioskey(1);
    tall = platform::window_read_back();
  });
  EXPECT_EQ(status, 0);
  ASSERT_TRUE(standard && wide && tall);
  // --scale 2: 640 x 480, the 200 rows drawn 2.4 pixels high.
  ASSERT_EQ(standard->width, 640);
  ASSERT_EQ(standard->height, 480);
  expect_blocks(*standard, 0, 0, 2);
  // Black bars beside a picture that keeps its shape ...
  ASSERT_EQ(wide->width, 800);
  ASSERT_EQ(wide->height, 480);
  expect_blocks(*wide, 80, 0, 2);
  // ... and above and below it.
  ASSERT_EQ(tall->width, 640);
  ASSERT_EQ(tall->height, 600);
  expect_blocks(*tall, 0, 60, 2);
}

TEST_F(WindowHost, WindowSizes) {
  struct size_case {
    std::vector<std::string> options;
    int width, height;
  };
  for (const auto& c : std::vector<size_case>{
           {{}, 960, 720}, {{"--scale", "1"}, 320, 240}, {{"--scale", "3"}, 960, 720}}) {
    std::optional<platform::window_picture> shown;
    run_window(c.options, [&] {
      dos::bioskey(1);
      shown = platform::window_read_back();
    });
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->width, c.width) << c.options.size();
    EXPECT_EQ(shown->height, c.height) << c.options.size();
  }
}

// The strokes of letters drawn in white, measured in a window of 1000 x 750
// where a CGA pixel is 3.125 window pixels across and 3.75 down: each run of
// lit CGA pixels along a column or a row, measured along the window column or
// row through its middle as the sum of how lit each window pixel is.
struct stroke {
  int length;   // in CGA pixels
  double shown; // in window pixels, partly lit ones counted by how much
  int soft;     // window pixels that are neither black nor white
  bool across;  // a run along a row
};

std::vector<stroke> strokes(const platform::window_picture& shown, const platform::area& place) {
  std::vector<stroke> found;
  double px = place.w / 320.0, py = place.h / 200.0;
  auto lit = [](std::uint32_t c) { return (c & 0xFF) / 255.0; };
  auto measure = [&](bool across, int line, int from, int to) {
    stroke s{to - from, 0, 0, across};
    double scale = across ? px : py, origin = across ? place.x : place.y;
    int first = static_cast<int>(std::floor(origin + from * scale)) - 1;
    int last = static_cast<int>(std::ceil(origin + to * scale)) + 1;
    int at = static_cast<int>((across ? place.y + (line + 0.5) * py : place.x + (line + 0.5) * px));
    for (int i = first; i < last; ++i) {
      std::uint32_t c = across ? shown.at(i, at) : shown.at(at, i);
      s.shown += lit(c);
      s.soft += c != 0 && c != 0xFFFFFF;
    }
    found.push_back(s);
  };
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320;) {
      if (platform::pixel(x, y) == 0) {
        ++x;
        continue;
      }
      int end = x;
      while (end < 320 && platform::pixel(end, y) != 0) ++end;
      measure(true, y, x, end);
      x = end;
    }
  }
  for (int x = 0; x < 320; ++x) {
    for (int y = 0; y < 200;) {
      if (platform::pixel(x, y) == 0) {
        ++y;
        continue;
      }
      int end = y;
      while (end < 200 && platform::pixel(x, end) != 0) ++end;
      measure(false, x, y, end);
      y = end;
    }
  }
  return found;
}

TEST_F(WindowHost, EachScalingDrawsTheStrokesOfALetterAsItPromises) {
  struct mode_case {
    const char* what;
    std::vector<std::string> options;
    platform::area place;
  };
  const std::vector<mode_case> cases = {
      {"sharp", {}, {0, 0, 1000, 750}},
      {"nearest", {"--scale-mode", "nearest"}, {0, 0, 1000, 750}},
      // 3 x 3 is nearer 5 : 6 than 2 x 3; 3 x 4 does not fit.
      {"integer", {"--integer-scale"}, {20, 75, 960, 600}},
  };
  for (const auto& c : cases) {
    std::optional<platform::window_picture> shown;
    run_window(c.options, [&] {
      SDL_SetWindowSize(SDL_GetWindowFromID(platform::window_id()), 1000, 750);
      setcolor(3);
      // The letters at other places against the window's pixels each.
      for (int k = 0; k < 8; ++k)
        outtextxy(static_cast<std::int16_t>(10 + 37 * k), static_cast<std::int16_t>(10 + 23 * k),
                  "EHW");
      dos::bioskey(1);
      shown = platform::window_read_back();
    });
    ASSERT_TRUE(shown) << c.what;
    ASSERT_EQ(shown->width, 1000) << c.what;
    ASSERT_EQ(shown->height, 750) << c.what;
    auto found = strokes(*shown, c.place);
    ASSERT_GT(found.size(), 100u) << c.what;
    double px = c.place.w / 320.0, py = c.place.h / 200.0;
    // How far each stroke is from its length scaled, the largest.
    double off = 0;
    int soft = 0;
    for (const auto& s : found) {
      off = std::max(off, std::abs(s.shown - s.length * (s.across ? px : py)));
      soft = std::max(soft, s.soft);
    }
    if (c.what == std::string("sharp")) {
      // Every stroke as wide as its share, its edges softened by a pixel at most.
      EXPECT_LT(off, 0.05) << c.what;
      EXPECT_LE(soft, 2) << c.what;
    } else if (c.what == std::string("nearest")) {
      // Sharp edges, and strokes of one pixel a window pixel thicker or
      // thinner than others.
      EXPECT_EQ(soft, 0) << c.what;
      EXPECT_GT(off, 0.5) << c.what;
    } else {
      // Every stroke exactly its length times the factor, nothing soft, and
      // black bars around.
      EXPECT_EQ(off, 0) << c.what;
      EXPECT_EQ(soft, 0) << c.what;
      EXPECT_EQ(shown->at(10, 375), 0u) << c.what;
      EXPECT_EQ(shown->at(500, 40), 0u) << c.what;
    }
  }
}

TEST_F(WindowHost, FullscreenOptionAndItsKeys) {
  bool at_start = false, after_f11 = true, after_alt_enter = false;
  run_window({"--fullscreen"}, [&] {
    auto full = [] {
      return (SDL_GetWindowFlags(SDL_GetWindowFromID(platform::window_id())) &
              SDL_WINDOW_FULLSCREEN) != 0;
    };
    at_start = full();
    key(SDLK_F11);
    dos::bioskey(1);
    after_f11 = full();
    key(SDLK_RETURN, KMOD_RALT);
    dos::bioskey(1);
    after_alt_enter = full();
  });
  EXPECT_TRUE(at_start);
  EXPECT_FALSE(after_f11);
  EXPECT_TRUE(after_alt_enter);
}

// The pointer shows over the window while it waits for a key (the title,
// speed, hint and closing screens), and hides in play and in full screen.
TEST_F(WindowHost, ThePointerHidesInPlayAndInFullScreen) {
  std::vector<int> shown;
  run_window({}, [&] {
    auto look = [&] { shown.push_back(SDL_ShowCursor(SDL_QUERY)); };
    look();          // the window as it opens
    dos::bioskey(1); // play
    look();
    key(SDLK_F11);
    dos::bioskey(1);
    look();
    key(SDLK_F11);
    dos::bioskey(1); // play, in a window again
    look();
  });
  EXPECT_EQ(shown, (std::vector<int>{SDL_ENABLE, SDL_DISABLE, SDL_DISABLE, SDL_DISABLE}));
}

TEST_F(WindowHost, EachRefreshShowsWhatWasDrawnSinceTheLastButNotWhatWasErasedBefore) {
  std::optional<platform::window_picture> flash, moved;
  bool refreshed = false;
  run_window({"--scale", "1", "--cpu", "max", "--scale-mode", "nearest"}, [&] {
    // Drawn and erased before the first refresh: the refresh still shows it.
    mp(100, 100, 2);
    mp(100, 100, 0);
    mp(10, 10, 3); // a star that stays
    dos::bioskey(1);
    flash = platform::window_read_back();
    // The star moves one row; the next refresh shows it only where it is now.
    mp(10, 10, 0);
    mp(10, 11, 3);
    refreshed = window_test::eventually(
        [&] {
          dos::delay(1);
          moved = platform::window_read_back();
          return moved && moved->at(10, 13) == palette[3];
        },
        std::chrono::seconds(30));
  });
  ASSERT_TRUE(flash);
  // Row 100 of 200 is row 120 of 240.
  EXPECT_EQ(flash->at(100, 120), palette[2]);
  EXPECT_EQ(flash->at(10, 12), palette[3]);
  ASSERT_TRUE(refreshed);
  EXPECT_EQ(moved->at(100, 120), 0x000000u);
  EXPECT_EQ(moved->at(10, 12), 0x000000u);
}

// The shot's clock stands still, so the two presses fall in one second.
std::time_t at_noon() {
  return 1'700'000'000;
}

TEST_F(WindowHost, F12SavesThePictureAndNeverOverwrites) {
  platform::set_screenshot_clock(at_noon);
  std::vector<std::uint16_t> got;
  std::string before, after;
  run_window({}, [&] {
    draw_blocks();
    dos::bioskey(1); // the first refresh
    before = platform::window_title();
    key(SDLK_F12);
    key(SDLK_F12);
    got = keys_taken();
    after = platform::window_title();
  });
  EXPECT_TRUE(got.empty());
  // Under the pictures folder; the title bar names the whole path (for two
  // seconds).
  std::filesystem::path shots = folder_ / "Pictures" / "Gridfall";
  char stamp[32];
  std::tm local{};
  std::time_t noon = at_noon();
  localtime_r(&noon, &local);
  std::strftime(stamp, sizeof stamp, "gridfall-%Y%m%d-%H%M%S", &local);
  EXPECT_EQ(before, "Gridfall");
  EXPECT_EQ(after, "Gridfall: saved " + (shots / (std::string(stamp) + "-2.png")).string());
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(shots))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names,
            (std::vector<std::string>{std::string(stamp) + "-2.png", std::string(stamp) + ".png"}));
  for (const auto& name : names) {
    auto png = window_test::read_png((shots / name).string());
    ASSERT_TRUE(png) << name;
    ASSERT_EQ(png->width, 320);
    ASSERT_EQ(png->height, 200);
    int wrong = 0;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) wrong += png->at(x, y) != palette[block_colour(x, y)];
    }
    EXPECT_EQ(wrong, 0) << name;
  }
  for (const auto& entry : std::filesystem::directory_iterator(folder_))
    EXPECT_NE(entry.path().extension(), ".png") << "nothing in the current folder";
}

// In full screen no title bar is seen: the screen says where the picture
// went, never over the picture, and the picture saved has none of it. The
// offscreen display is 4 : 3, so there are no bars: the picture makes room
// for the line below it while it shows, and its bottom row, where the ship
// flies, is still seen.
TEST_F(WindowHost, F12InFullScreenSaysSoOnTheScreenAndNotInThePicture) {
  platform::set_screenshot_clock(at_noon);
  std::optional<platform::window_picture> before, after, later;
  run_window({"--fullscreen"}, [&] {
    for (std::int16_t x = 0; x < 320; ++x) mp(x, 199, 1);
    dos::bioskey(1);
    before = platform::window_read_back();
    key(SDLK_F12);
    dos::bioskey(1);
    after = platform::window_read_back();
  });
  ASSERT_TRUE(before && after);
  ASSERT_EQ(before->width, after->width);
  ASSERT_EQ(before->height, after->height);
  const std::uint32_t cyan = window_test::palette[1];
  auto cyan_rows = [&](const platform::window_picture& p, int from, int to) {
    int rows = 0;
    for (int y = from; y < to; ++y) {
      bool any = false;
      for (int x = 0; x < p.width; ++x) any |= p.at(x, y) == cyan;
      rows += any;
    }
    return rows;
  };
  int lit_below = 0;
  for (int y = after->height - 10; y < after->height; ++y) {
    for (int x = 0; x < after->width; ++x) lit_below += after->at(x, y) == 0xFFFFFF;
  }
  EXPECT_GT(lit_below, 100);
  EXPECT_EQ(cyan_rows(*after, after->height - 10, after->height), 0) << "no picture under the note";
  EXPECT_GT(cyan_rows(*before, 0, before->height), 0);
  EXPECT_GE(cyan_rows(*after, 0, after->height - 10), cyan_rows(*before, 0, before->height) - 1)
      << "the picture's bottom row is seen whole";
  std::filesystem::path shots = folder_ / "Pictures" / "Gridfall";
  for (const auto& entry : std::filesystem::directory_iterator(shots)) {
    auto png = window_test::read_png(entry.path().string());
    ASSERT_TRUE(png);
    EXPECT_EQ(std::count(png->pixels.begin(), png->pixels.end(), 0u),
              static_cast<long>(png->pixels.size()) - 320)
        << "the picture as the game left it: black but for its bottom row";
  }
}

TEST_F(WindowHost, ClosingTheWindowEndsTheRunAtOnceWithStatusZero) {
  struct close_case {
    const char* what;
    std::function<void()> close;
    std::function<void()> wait;
  };
  const std::vector<close_case> cases = {
      {"close button during a key wait", [] { window_event(SDL_WINDOWEVENT_CLOSE); },
       [] { dos::getch(); }},
      {"quit during a long pause",
       [] {
         SDL_Event e{};
         e.type = SDL_QUIT;
         SDL_PushEvent(&e);
       },
       [] { dos::delay(600000); }},
      {"close button at a key test", [] { window_event(SDL_WINDOWEVENT_CLOSE); },
       [] { dos::bioskey(1); }},
  };
  for (const auto& c : cases) {
    bool went_on = false;
    int status = run_window({}, [&] {
      c.close();
      c.wait();
      went_on = true;
    });
    EXPECT_EQ(status, 0) << c.what;
    EXPECT_FALSE(went_on) << c.what;
    EXPECT_EQ(platform::window_id(), 0u) << c.what;
  }
}

TEST_F(WindowHost, TextModeClosesTheWindow) {
  std::uint32_t before = 0, after = 1;
  bool wait_after = true;
  int status = run_window({}, [&] {
    before = platform::window_id();
    dos::textmode(3);
    after = platform::window_id();
    wait_after = dos::bioskey(1) != 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_NE(before, 0u);
  EXPECT_EQ(after, 0u);
  EXPECT_FALSE(wait_after);
}

// The real game, its keys typed into the window before it starts.
TEST_F(WindowHost, ALiveRunRecordsWhatReplaysToTheSameTrace) {
  std::string record = harness::temp_file("live.keys"), trace = harness::temp_file("live.jsonl");
  SDL_Init(SDL_INIT_EVENTS); // the host's own start keeps the queue
  key(SDLK_SPACE, 0, " ");   // the title screen
  key(SDLK_2, 0, "2");       // the speed
  key(SDLK_j, KMOD_LSHIFT, "J");
  key(SDLK_LEFT);
  key(SDLK_F12); // not the game's
  key(SDLK_k, 0, "k");
  key(SDLK_ESCAPE);
  key(SDLK_SPACE, 0, " "); // the closing screen
  int status = run({"--host", "window", "--record", record, "--trace", trace}, gridfall);
  EXPECT_EQ(status, 0);
  auto live = harness::read_trace(trace);
  ASSERT_EQ(live.size(), 4u);
  EXPECT_EQ(live[0].at("key"), 0x244A);
  EXPECT_EQ(live[0].at("dcx"), -1);
  EXPECT_EQ(live[1].at("key"), 0x4B00);
  EXPECT_EQ(live[1].at("deltax"), -1);
  EXPECT_EQ(live[2].at("key"), 0x256B);
  EXPECT_EQ(live[3].at("key"), 0x011B);
  auto replayed = harness::run(window_test::slurp(record));
  EXPECT_EQ(replayed.status, 0);
  EXPECT_EQ(replayed.frames, live);
}

// A replay watched in a window plays its own keys and lets the live ones go.
TEST_F(WindowHost, AReplayInAWindowGoesAsItDoesHeadless) {
  std::string script = "seed 5\nat 0 key space\nat 0 key 2\nat 3 key right\nat 6 key J\n"
                       "at 9 key up\nat 12 key space\nend 30\n";
  std::string keys = harness::temp_file("watch.keys"), trace = harness::temp_file("watch.jsonl");
  std::ofstream(keys) << script;
  SDL_Init(SDL_INIT_EVENTS);
  key(SDLK_LEFT);
  key(SDLK_k, 0, "k");
  int status = run({"--host", "window", "--replay", keys, "--trace", trace}, gridfall);
  EXPECT_EQ(status, 0);
  auto watched = harness::read_trace(trace);
  EXPECT_EQ(watched.size(), 29u);
  EXPECT_EQ(watched, harness::run(script).frames);
}

// The program itself, signalled while its window waits for a key.
TEST_F(WindowHost, SignalsEndTheProgramWithTheirUsualStatus) {
  for (int signal : {SIGTERM, SIGINT}) {
    std::string title = harness::temp_file("title.png"), err = harness::temp_file("err");
    window_test::child game({GRIDFALL_EXE, "--host", "window", "--shot", "wait:1=" + title},
                            offscreen, {}, "/dev/null", err);
    ASSERT_GT(game.pid, 0);
    ASSERT_TRUE(window_test::eventually([&] {
      return std::filesystem::exists(title) || !game.running();
    })) << window_test::slurp(err);
    ASSERT_TRUE(game.running()) << window_test::slurp(err);
    kill(game.pid, signal);
    EXPECT_EQ(game.finish(), 128 + signal) << window_test::slurp(err);
  }
}

// Quitting as a player quits (the title, a speed, Esc, the closing screen's
// key), many times over: status 0 every time.
TEST_F(WindowHost, QuitsWithStatusZeroEveryTime) {
  std::string keys = harness::temp_file("quit.keys");
  std::ofstream(keys) << "at 0 key space\nat 0 key 2\nat 4 key esc\nat 4 key space\n";
  std::map<int, int> statuses;
  constexpr int runs = 200, together = 8;
  for (int done = 0; done < runs; done += together) {
    std::vector<std::unique_ptr<window_test::child>> games;
    for (int i = 0; i < together; ++i) {
      auto env = offscreen;
      env.push_back(window_test::no_leak_check());
      games.push_back(std::make_unique<window_test::child>(
          std::vector<std::string>{GRIDFALL_EXE, "--host", "window", "--replay", keys}, env));
    }
    for (auto& game : games) ++statuses[game->finish().value_or(-1)];
  }
  EXPECT_EQ(statuses, (std::map<int, int>{{0, runs}}));
}

TEST_F(WindowHost, FastReplayReportsItsFrames) {
  std::string keys = harness::temp_file("fast.keys"), err = harness::temp_file("err");
  std::ofstream(keys) << "at 0 key space\nat 0 key 2\nend 301\n";
  window_test::child game({GRIDFALL_EXE, "--host", "window", "--replay", keys, "--fast"}, offscreen,
                          {}, "/dev/null", err);
  EXPECT_EQ(game.finish(), 0);
  std::string report = window_test::slurp(err);
  EXPECT_EQ(report.rfind("gridfall: 300 frames in ", 0), 0u) << report;
  EXPECT_NE(report.find(" frames per second\n"), std::string::npos) << report;
}

TEST_F(WindowHost, NoWindowToBeHadIsStatusOneWithOneLine) {
  // No display named, or one named that is not there: SDL's windows that
  // nobody sees are no way out. The line says which display did not answer.
  struct no_window {
    std::vector<std::string> set;
    std::string said;
  };
  for (const auto& c : std::vector<no_window>{
           {{}, "no display (DISPLAY and WAYLAND_DISPLAY name none)"},
           {{"DISPLAY=:4242"}, "no display answers at DISPLAY=:4242"},
           {{"WAYLAND_DISPLAY=nowhere"}, "no display (DISPLAY and WAYLAND_DISPLAY name none)"},
           {{"DISPLAY=:4242", "WAYLAND_DISPLAY=/nowhere"},
            "no display answers at DISPLAY=:4242, WAYLAND_DISPLAY=/nowhere"},
           {{"SDL_VIDEODRIVER=x11"}, "x11 not available (no display named)"}}) {
    std::string err = harness::temp_file("err");
    auto env = c.set;
    env.push_back(window_test::no_leak_check());
    window_test::child game({GRIDFALL_EXE, "--host", "window"}, env,
                            {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR"},
                            "/dev/null", err);
    EXPECT_EQ(game.finish(), 1);
    EXPECT_EQ(window_test::slurp(err), "gridfall: cannot open a window: " + c.said + "\n");
  }
}

} // namespace
