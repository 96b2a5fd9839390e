// The web host. The game runs on the emulated PC's clock (platform/pc/pace.h)
// as in the window: at every sync point the host sleeps until the real clock
// has caught up. A sleep gives the browser its thread back (Asyncify unwinds
// the game's stack and winds it up again afterwards), so keys, animation
// frames and the page's own work come in meanwhile. The display refreshes as a
// CRT does (platform/hosts/shared/refresh.h), once every animation frame of
// the browser, that is at the display's own rate. A game that waits for its
// next frame's moment sleeps until the first animation frame from then on,
// which wakes it: the game plays its frame and the display shows it at the
// game's next wait, in the one task of the browser's. Other animation frames
// call the refresh themselves (gridfall_refresh) while the game sleeps on, so
// that the game is woken only when its own moment has come or a key is
// there. Only rows that changed are drawn, and an animation frame is asked for
// only while a refresh could show something new or the game waits for one. A
// wait with nothing to show and no moment to wait for sleeps with no timer
// until a key comes: none of the game's code runs meanwhile.
//
// The page (index.html) hands each instance an object, Module.gridfall, with
// the canvas and the stage around it, and two callbacks: opened(watching) and
// finished(frames). The host keeps its own state in that object too: the wait
// in progress, the animation frame asked for, the page's request to stop.
#include "platform/hosts/web/web.h"

#include <emscripten/em_macros.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hosts/shared/fit.h"
#include "platform/hosts/shared/keymap.h"
#include "platform/hosts/shared/paced.h"
#include "platform/hosts/web/keys.h"
#include "platform/hosts/web/pads.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/palette.h"
#include "platform/pc/stop.h"
#include "platform/pc/video.h"
#include "platform/run/run.h"

// The page's side, in JavaScript (library.js beside this file).
extern "C" {
int web_open(int watching);
void web_sleep(double ms, double frame);
void web_wake();
void web_ask_frame();
int web_frame_due();
int web_hidden();
int web_stop_asked();
void web_draw(const void* pixels, int top, int bottom);
void web_blank();
void web_report(int key_waits, int key_tests, int idle, int hidden);
void web_finished(double frames);
int web_stage_width();
int web_stage_height();
void web_place(int x, int y, int w, int h);
void web_pause_key();
void web_keys_refused(const char* why);
[[noreturn]] void web_park();
}

// The page calls it when the stage changes size (a resize, full screen).
extern "C" EMSCRIPTEN_KEEPALIVE void gridfall_layout() {
  auto place = platform::fit_picture(web_stage_width(), web_stage_height(), false);
  web_place(place.x, place.y, place.w, place.h);
}

namespace platform {

namespace {

// The player's own keys, as the page keeps them: lines of the settings
// file's ("key-torpedo = ctrl"), which the key map takes as it takes them
// there (the web build keeps no settings file). Nothing when they are
// right; otherwise what is wrong, a sentence a line, and `chosen` is the
// usual keys.
std::string read_page_keys(std::string_view text, key_choices& chosen) {
  std::vector<option_row> rows;
  key_rows(chosen, rows);
  std::string why;
  auto refuse = [&why](const std::string& what) { why += (why.empty() ? "" : " ") + what + "."; };
  auto trim = [](std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r'))
      t.remove_suffix(1);
    return t;
  };
  for (std::size_t start = 0; start < text.size();) {
    std::size_t stop = std::min(text.find('\n', start), text.size());
    std::string_view line = trim(text.substr(start, stop - start));
    start = stop + 1;
    if (line.empty()) continue;
    auto eq = line.find('=');
    std::string_view name = trim(line.substr(0, eq));
    auto row = std::find_if(rows.begin(), rows.end(), [name](const option_row& r) {
      return !r.setting.empty() && r.setting == name;
    });
    if (eq == std::string_view::npos || row == rows.end()) {
      refuse(std::string(line) + " is not a key's line");
      continue;
    }
    const auto& take = row->load ? row->load : row->set;
    if (auto wrong = take(trim(line.substr(eq + 1)))) refuse(std::string(name) + ": " + *wrong);
  }
  for (const auto& row : rows) {
    if (!row.settle) continue;
    for (const auto& r : row.settle()) refuse(r.setting + ": " + r.why);
  }
  if (!why.empty()) chosen = key_choices{};
  return why;
}

// The page keeps the player's keys in this file, for every game.
constexpr const char* page_keys_file = "/gridfall-keys.conf";

std::string page_keys() {
  std::string text;
  std::FILE* file = std::fopen(page_keys_file, "rb");
  if (!file) return text;
  char part[512];
  for (std::size_t got; (got = std::fread(part, 1, sizeof part, file)) > 0;) text.append(part, got);
  std::fclose(file);
  return text;
}

// The longest that the game runs without giving the browser its thread, when
// the emulated machine is fast enough never to sleep (--cpu max).
constexpr auto yield_every = refresh_period;

// A refresh period in milliseconds, and the longest wait that an animation
// frame ends (a frame a little slower than the display's, as with the cube).
constexpr double refresh_ms = std::chrono::duration<double, std::milli>(refresh_period).count();
constexpr double frame_wait_ms = 1.5 * refresh_ms;

// The present on the pace's clock, read straight from the page's
// performance.now() several times a frame (std::chrono::steady_clock goes
// through libc++'s clock_gettime).
pace::clock::time_point present() {
  return pace::clock::time_point(std::chrono::duration_cast<pace::clock::duration>(
      std::chrono::duration<double, std::milli>(emscripten_get_now())));
}

// The CGA colours as the canvas takes them: R, G, B, A in memory.
constexpr std::uint32_t canvas_colour(int code) {
  const rgb& c = cga_palette[static_cast<std::size_t>(code)];
  return 0xFF000000u | std::uint32_t{c.b} << 16 | std::uint32_t{c.g} << 8 | c.r;
}
// The four pixels of each byte of video memory, left to right.
using four_pixels = std::array<std::uint32_t, 4>;
constexpr std::array<four_pixels, 256> canvas_bytes = [] {
  std::array<four_pixels, 256> bytes{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    for (unsigned i = 0; i < 4; ++i)
      bytes[byte][i] = canvas_colour(static_cast<int>(byte >> (6 - 2 * i) & 3));
  }
  return bytes;
}();

class web_host;
// The host that shows the game now, for the animation frames.
web_host* shown = nullptr;

class web_host : public paced_host {
public:
  explicit web_host(const options& run) : paced_host(run), last_yield_(started_) {
    pixels_.fill(canvas_bytes[0][0]);
    std::string refused = read_page_keys(page_keys(), keys_);
    if (!refused.empty()) web_keys_refused(refused.c_str());
    web_watching(replaying_);
    emscripten_set_keydown_callback("#screen", this, false, key_down);
    emscripten_set_visibilitychange_callback(this, false, visibility_changed);
    shown = this;
    gridfall_layout();
    draw();
  }

  ~web_host() override { close(); }

  void wait_begins() override { web_wait_begins(); }

  void text_mode() override {
    if (!open_) return;
    close();
    web_blank();
  }

  void finished(long frames) override {
    close();
    report(false, false);
    web_finished(static_cast<double>(frames));
  }

  // The web build has no C++ exceptions: a run stopped inside the game has
  // been ended where it stood, and the game's stack is unwound one last time,
  // as for a sleep that never ends. The page drops the program, as it drops
  // every game once it is over.
  [[noreturn]] void park() override { web_park(); }

  // An animation frame has come: the display's refresh, while the game
  // sleeps. Another frame is asked for while a refresh could still show
  // something new, and while the game plays and draws (the browser then
  // keeps its frames coming, as for any animation, rather than starting them
  // anew for each); a key wait with nothing left to show is idle.
  void animation_frame() {
    bool changed = refresh(present());
    if (refresh_pending(refresh_) || (changed && !key_wait_))
      web_ask_frame();
    else if (key_wait_)
      report(true, false);
  }

private:
  bool showing() const override { return open_; }

  // The page's report counts the key tests and the key waits.
  void playing(bool now) override { ++(now ? key_tests_ : key_waits_); }

  // Gives the browser its thread meanwhile; the animation frames refresh the
  // display (animation_frame).
  void wait(std::optional<clock::time_point> until, bool for_key) override {
    for (;;) {
      if (web_stop_asked()) stop_run(0);
      if (web_hidden()) {
        sit_out_hidden(until);
        continue;
      }
      auto now = present();
      if (for_key && key_waiting()) return;
      bool due = until && now >= *until;
      // Due already: on at once, unless the browser has waited too long. An
      // animation frame that woke the game is shown at its next wait.
      if (due && now - last_yield_ < yield_every) return;
      if (web_frame_due()) refresh(now);
      bool pending = refresh_pending(refresh_);
      // A moment within a frame or so is kept by the first animation frame
      // from then on, with a timer a frame behind it should no frame come;
      // one further off by a timer alone. A browser's timer takes whole
      // milliseconds and never fires early: it is rounded up.
      double ms = -1, frame = -1;
      if (until && !due) {
        ms = std::chrono::duration<double, std::milli>(*until - now).count();
        if (ms <= frame_wait_ms) {
          frame = ms;
          ms += refresh_ms;
        }
        ms = std::ceil(ms);
      } else if (until) {
        ms = 0;
      }
      if (pending || frame >= 0) web_ask_frame();
      report(for_key && !pending, false);
      key_wait_ = for_key;
      web_sleep(ms, frame);
      key_wait_ = false;
      last_yield_ = present();
      if (due) return;
    }
  }

  // A hidden tab holds the game's clock: nothing moves until the tab is shown
  // again, and the wait in progress goes on for as long as it had left.
  void sit_out_hidden(std::optional<clock::time_point>& until) {
    auto from = present();
    report(false, true);
    while (web_hidden() && !web_stop_asked()) web_sleep(-1, -1);
    auto back = present();
    if (until) *until += back - from;
    last_yield_ = back;
  }

  // An animation frame is one refresh of the display; true when it changed.
  bool refresh(clock::time_point now) {
    refresh_.next = now;
    bool changed = refresh_if_due(refresh_, now);
    draw();
    return changed;
  }

  // Puts the rows that changed on the canvas: the rows from the first changed
  // to the last, in one piece. Only the pieces of eight bytes (32 pixels)
  // that differ from what the canvas was last given are decoded again: in
  // play a row changes by a star or two.
  void draw() {
    if (refresh_.changed.none()) return;
    int top = screen_height, bottom = 0;
    for (int y = 0; y < screen_height; ++y) {
      if (!refresh_.changed.test(static_cast<std::size_t>(y))) continue;
      top = std::min(top, y);
      bottom = y + 1;
      unsigned from = video_offset(0, y);
      auto* row = &pixels_[static_cast<std::size_t>(y * screen_width)];
      for (unsigned piece = 0; piece < screen_width / 32; ++piece) {
        unsigned at = from + 8 * piece;
        std::uint64_t now = 0, was = 0;
        std::memcpy(&now, refresh_.shown + at, 8);
        std::memcpy(&was, drawn_ + at, 8);
        if (now == was) continue;
        std::memcpy(drawn_ + at, &now, 8);
        for (unsigned i = 0; i < 8; ++i)
          std::copy_n(canvas_bytes[refresh_.shown[at + i]].begin(), 4, row + 4 * (8 * piece + i));
      }
    }
    refresh_.changed.reset();
    web_draw(pixels_.data(), top, bottom);
  }

  void report(bool idle, bool hidden) {
    web_report(static_cast<int>(key_waits_), static_cast<int>(key_tests_), idle, hidden);
  }

  static EM_BOOL key_down(int, const EmscriptenKeyboardEvent* event, void* self) {
    return static_cast<web_host*>(self)->press(*event);
  }

  // A key press, by the player's key map: a key that stands for one of the
  // game's keys gives that key's code, the pause key pauses (the page's own
  // keys, F11 and F12, are the page's before they come here). A character
  // typed with AltGr is taken as it is.
  bool press(const EmscriptenKeyboardEvent& event) {
    key_mods mods{event.shiftKey != 0, event.ctrlKey != 0, event.altKey != 0};
    auto pressed = web_key_press(event.key, event.code, mods, event.metaKey != 0);
    auto name = web_key_name(event.code);
    auto key = name ? key_of_name(*name) : std::nullopt;
    if (!key || event.metaKey || (mods.ctrl && mods.alt)) {
      if (!pressed) return false;
      web_deliver(pressed->code);
      return pressed->taken;
    }
    std::optional<std::uint16_t> own;
    if (pressed) own = pressed->code;
    auto effect = keys_.map.press({*key, mods.ctrl, mods.alt}, own, web_in_key_wait());
    if (effect.host == key_action::pause) {
      if (!event.repeat) web_pause_key();
      return true;
    }
    // A usual key of the game's that the player gave away does nothing, and
    // the browser does not scroll for it either.
    if (!effect.code) return pressed && pressed->taken;
    web_deliver(*effect.code);
    return effect.code != own || !pressed || pressed->taken;
  }

  static EM_BOOL visibility_changed(int, const EmscriptenVisibilityChangeEvent*, void*) {
    web_wake();
    return false;
  }

  void close() {
    if (!open_) return;
    open_ = false;
    if (shown == this) shown = nullptr;
    emscripten_html5_remove_all_event_listeners();
  }

  bool open_ = true;
  key_choices keys_;
  // The game sleeps in a key wait.
  bool key_wait_ = false;
  clock::time_point last_yield_;
  long key_waits_ = 0, key_tests_ = 0;
  // The display's RGBA picture for the canvas, and the video memory that it
  // shows.
  std::array<std::uint32_t, screen_width * screen_height> pixels_{};
  std::uint8_t drawn_[video_size] = {};
};

} // namespace

} // namespace platform

// The page asks whether the player's keys `text` (key-ACTION lines) are
// right: nothing when they are, otherwise why not.
extern "C" EMSCRIPTEN_KEEPALIVE const char* gridfall_check_keys(const char* text) {
  static std::string why;
  platform::key_choices chosen;
  why = platform::read_page_keys(text, chosen);
  return why.c_str();
}

// The map's name of a browser's physical key ("KeyA" is "a"), or nothing.
extern "C" EMSCRIPTEN_KEEPALIVE const char* gridfall_key_name(const char* code) {
  static std::string name;
  auto named = platform::web_key_name(code);
  name = named ? std::string(*named) : "";
  return name.c_str();
}

// The page calls it at the animation frame that the host asked for.
extern "C" EMSCRIPTEN_KEEPALIVE void gridfall_refresh() {
  if (platform::shown) platform::shown->animation_frame();
}

namespace platform {

std::unique_ptr<host> open_web(const options& run, std::string& why) {
  if (!web_open(run.replay.has_value())) {
    why = "no page to show the game on (the page gives Module.gridfall with a canvas)";
    return nullptr;
  }
  return std::make_unique<web_host>(run);
}

} // namespace platform
