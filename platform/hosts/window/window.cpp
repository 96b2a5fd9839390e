// The window host. The game runs on the emulated PC's clock (platform/pc/pace.h):
// at every sync point the host sleeps until the real clock has caught up,
// reading the window's events meanwhile, so that keys go into the keyboard
// buffer the moment they come. The display refreshes as a CRT does
// (platform/hosts/shared/refresh.h); the window is drawn again only when that
// picture or the window itself changed.
#include "platform/hosts/window/window.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>

#include "platform/hosts/shared/fit.h"
#include "platform/hosts/shared/paced.h"
#include "platform/hosts/window/controllers.h"
#include "platform/hosts/window/desktop.h"
#include "platform/hosts/window/display.h"
#include "platform/hosts/window/icon.h"
#include "platform/hosts/window/keys.h"
#include "platform/hosts/window/pictures.h"
#include "platform/hosts/window/placement.h"
#include "platform/hosts/window/settings.h"
#include "platform/hosts/window/video_driver.h"
#include "platform/hosts/window/x11.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/stop.h"
#include "platform/pc/video.h"
#include "platform/run/png.h"
#include "platform/run/quote.h"
#include "platform/run/run.h"
#include "platform/run/signals.h"
#include "platform/run/whole_file.h"

namespace platform {

namespace {

// A wait that begins after the game has drawn shows the frame at once, and
// the refreshes after it keep time from then: the frames of speed 2 come
// about as often as the refreshes, some a little sooner or later, and each is
// seen as it ends instead of drifting against a clock of the display's own
// until one of them waits a whole period. Frames that come faster are shown
// this often at most (80 a second).
constexpr auto frame_gap = refresh_period * 3 / 4;
// A refresh that comes due in a wait which ends at most this much later
// waits for it: the game draws its next frame then, and that frame's refresh
// takes both.
constexpr auto due_joins_frame = refresh_period / 4;
// How long the title bar names a saved picture.
constexpr auto title_note = std::chrono::seconds(2);
// How long a wait may begin without reading the server first.
constexpr auto read_again = std::chrono::milliseconds(2);
constexpr const char* title = "Gridfall";

scaling scaling_of(const window_options& chosen) {
  return chosen.integer_scale ? scaling::integer : chosen.mode;
}

void (*pause_watch)() = nullptr;

// The time of day that names the screenshots.
std::time_t (*screenshot_clock)() = [] { return std::time(nullptr); };

class window_host;
window_host* open_window_host = nullptr;
// What the last window that closed had cost.
window_counts closed_costs;

class window_host : public paced_host {
public:
  window_host(const options& run, window_options& chosen, SDL_Window* window,
              std::unique_ptr<display> shown)
      : paced_host(run), chosen_(chosen), window_(window), display_(std::move(shown)) {
    open_window_host = this;
  }

  // The window opens at `place`, its frame's corner and its size.
  void opened_at(const SDL_Rect& place) {
    restored_ = chosen_;
    restored_.width = place.w;
    restored_.height = place.h;
    restored_.position = std::pair{place.x, place.y};
    before_restored_ = restored_;
  }

  ~window_host() override { close(); }

  void wait_begins() override { key_wait_ = true; }

  void text_mode() override {
    if (window_ && !x11_alive(window_)) display_lost();
    close();
  }

  // The window closes as the run ends, leaving what it remembers in its
  // options, before the frames per second are told.
  void finished(long frames) override {
    close();
    paced_host::finished(frames);
  }

  std::optional<window_picture> read_back() {
    if (!window_) return std::nullopt;
    return display_->read_back(refresh_.shown);
  }

  std::uint32_t id() const { return window_ ? SDL_GetWindowID(window_) : 0; }
  window_counts costs() const { return display_ ? display_->counts : window_counts{}; }
  std::string title_shown() const { return window_ ? SDL_GetWindowTitle(window_) : ""; }

  // Full screen on or off. Where no window manager makes windows full screen
  // (a bare X server), the window itself is moved and sized to cover the
  // screen, and put back afterwards.
  void fullscreen(bool on) {
    if (on == full_) return;
    if (on) remember_place();
    full_ = on;
    // Full screen is left the way it was entered.
    if (on) own_full_ = own_fullscreen() && !x11_window_manager(window_);
    if (!own_full_) {
      // A maximised window comes back maximised, which SDL leaves to us.
      if (on) maximised_ = SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED;
      SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
      if (!on && maximised_) SDL_MaximizeWindow(window_);
    } else if (on) {
      SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
      SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
      SDL_Rect screen;
      if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &screen) == 0) {
        SDL_SetWindowPosition(window_, screen.x, screen.y);
        SDL_SetWindowSize(window_, screen.w, screen.h);
      }
    } else {
      SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
      SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    }
    whole_ = true;
    pointer();
  }

private:
  bool showing() const override { return window_ != nullptr; }

  // Reads events and keeps the display meanwhile.
  // While the game is paused the wait goes on, and its end moves on by the
  // pause.
  void wait(std::optional<clock::time_point> until, bool for_key) override {
    if (!look_after(until, for_key)) return;
    // The game has drawn what it had to draw before this wait.
    bool drawn = true, slept = false, quiet = false;
    const auto held_before = held_total();
    const auto wait_end = until;
    for (;;) {
      pump(read_now(slept, quiet));
      auto now = clock::now();
      if (wait_end) until = *wait_end + (held_total() - held_before);
      if (paused() && pause_watch) pause_watch();
      refresh(now, std::exchange(drawn, false), until);
      if (key_waiting()) key_wait_ = false; // a wait that has begun has its key
      if (!paused() && for_key && key_waiting()) return;
      if (!paused() && until && now >= *until) return;
      auto wake = now + signal_look;
      if (refresh_pending(refresh_) && !due_joins_frame_at(until))
        wake = std::min(wake, refresh_.next);
      if (until && !paused()) wake = std::min(wake, *until);
      if (auto repeat = controller_next_repeat(pads_)) wake = std::min(wake, *repeat);
      if (note_until_) wake = std::min(wake, *note_until_);
      quiet = sleep_until(wake);
      if (quiet) known_at_ = clock::now();
      slept = true;
    }
  }

  // Sleeps until `wake` or an event. On X, as long as no controller is open
  // (whose events SDL reads from devices of their own), that is one wait on
  // the server's connection, to the microsecond, so that a frame's wait ends
  // on its time; true when it ended so and the server sent nothing. Elsewhere
  // SDL waits whole milliseconds, and the rest of one is slept.
  bool sleep_until(clock::time_point wake) {
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return false;
    if (pads_.empty()) {
      auto woken = x11_wait(window_, wake);
      if (woken != x11_woken::not_on_x) return woken == x11_woken::by_time;
    }
    auto ms = std::chrono::floor<std::chrono::milliseconds>(wake - clock::now()).count();
    if (ms > 0)
      SDL_WaitEventTimeout(nullptr, static_cast<int>(ms));
    else
      std::this_thread::sleep_until(wake);
    return false;
  }

  // Whether this look at the events reads the server's (and all else that
  // SDL reads as it does) first. A wait that begins a moment after the last
  // one ended, as in a game that keeps its pace, has nothing new to read; nor
  // has a sleep on X that the server did not end. Read always with a
  // controller open (SDL reads its devices only then) and after a key (an
  // input method sends the key's text after it), and every so often anyway.
  bool read_now(bool slept, bool quiet) const {
    auto now = clock::now();
    if (!pads_.empty() || key_read_ || now - read_at_ >= signal_look) return true;
    return slept ? !quiet : now - known_at_ >= read_again;
  }

  // Makes the refresh when the game has just drawn its frame, or when it is
  // due (unless the wait ends soon after), and shows what changed.
  void refresh(clock::time_point now, bool drawn, std::optional<clock::time_point> until) {
    if (drawn && now - frame_shown_ >= frame_gap && refresh_drawn(refresh_, now))
      frame_shown_ = now;
    else if (!due_joins_frame_at(until))
      refresh_if_due(refresh_, now);
    if (note_until_ && now >= *note_until_) {
      SDL_SetWindowTitle(
          window_, paused() ? (std::string(title) + ": " + paused_note(keys())).c_str() : title);
      note_until_.reset();
    }
    // In full screen the title bar is not seen: the note is shown on the
    // screen instead, as long as the title bar would name it. A paused game
    // says so on the screen, beside the picture or over its edge.
    std::string on_screen = paused() ? paused_note(keys()) : full_ && note_until_ ? note_ : "";
    if (display_->note != on_screen) {
      display_->note = on_screen;
      whole_ = true;
    }
    if (refresh_.changed.any() || whole_) {
      display_->show(refresh_.shown, whole_);
      refresh_.changed.reset();
      whole_ = false;
      if (x11_lost()) display_lost();
    }
  }

  // The refresh that is due next waits for the end of the wait that ends at
  // `until`.
  bool due_joins_frame_at(std::optional<clock::time_point> until) const {
    return until && *until - refresh_.next <= due_joins_frame;
  }

  // Handles the events that SDL holds, after reading the server's
  // (`from_server`).
  void pump(bool from_server) {
    if (from_server) {
      key_read_ = false;
      SDL_PumpEvents();
      read_at_ = known_at_ = clock::now();
    }
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
      handle(event);
    std::vector<std::uint16_t> codes;
    controller_repeats(pads_, in_key_wait(), codes);
    for (auto code : codes) live_key(code);
    if (x11_lost()) display_lost();
    if (x11_window_gone()) window_destroyed();
    stop_if_signalled();
  }

  // Another program has destroyed the window: the run ends.
  [[noreturn]] void window_destroyed() {
    gone_ = true;
    std::fprintf(stderr, "gridfall: the window was destroyed by another program\n");
    stop_run(1);
  }

  // The X server has gone: the run ends, and nothing more is asked of it.
  [[noreturn]] void display_lost() {
    std::fprintf(stderr, "gridfall: the display was lost (the X server closed the connection)\n");
    stop_run(1);
  }

  // The game is played (key tests) or waits for a key (the title, speed,
  // hint and closing screens).
  void playing(bool now) override {
    if (now == playing_) return;
    playing_ = now;
    pointer();
  }

  // The mouse pointer is hidden in full screen and over the window while the
  // game is played.
  void pointer() { SDL_ShowCursor(full_ || playing_ ? SDL_DISABLE : SDL_ENABLE); }

  // Says `what` in the title bar for a while.
  void note(const std::string& what) {
    SDL_SetWindowTitle(window_, (std::string(title) + ": " + what).c_str());
    note_ = what;
    note_until_ = clock::now() + title_note;
  }

  // Whether the host makes the full screen itself: on X with no window
  // manager, which SDL takes as done when nothing happens.
  bool own_fullscreen() const {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && SDL_strcasecmp(driver, "x11") == 0;
  }

  void handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
      stop_run(0);
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) stop_run(0);
      // A game in play pauses when the window loses the focus, unless the
      // player would rather it went on; a replay watched plays on, and so do
      // the screens that wait for a key (whose wait begins with a key test).
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && chosen_.pause_unfocused && playing_ &&
          !key_wait_ && !replaying_ && !paused())
        pause_game(true);
      // Shown, uncovered, resized, ...: the window's size is asked again and
      // all of it drawn anew. Focus and the pointer's comings and goings
      // change nothing on it.
      track_restored(event.window.event);
      switch (event.window.event) {
      case SDL_WINDOWEVENT_ENTER:
      case SDL_WINDOWEVENT_LEAVE:
      case SDL_WINDOWEVENT_FOCUS_GAINED:
      case SDL_WINDOWEVENT_FOCUS_LOST:
      case SDL_WINDOWEVENT_TAKE_FOCUS:
      case SDL_WINDOWEVENT_MOVED:
        break;
      default:
        whole_ = true;
      }
      break;
    case SDL_RENDER_DEVICE_RESET:
      display_->device_reset();
      whole_ = true;
      break;
    case SDL_RENDER_TARGETS_RESET:
      whole_ = true;
      break;
    case SDL_KEYDOWN:
      key_read_ = true;
      key_down(event.key);
      break;
    case SDL_SYSWMEVENT:
      if (x11_destroyed(window_, event)) window_destroyed();
      if (x11_frame_changed(window_, event)) keep_on_screen();
      break;
    case SDL_TEXTINPUT:
      // Alt with a letter has given its key already, and so has a key that
      // was taken as it was pressed; the system may still type the letter.
      if (std::exchange(alt_letter_, false)) break;
      for (std::uint16_t code : text_codes(event.text.text)) {
        auto press = press_of_code(code);
        if (!press) continue;
        act(keys().press(*press, code, in_key_wait()), key_repeated_);
      }
      break;
    default: {
      std::vector<std::uint16_t> codes;
      std::vector<key_action> actions;
      if (controller_event(pads_, event, in_key_wait(), keys(), codes, actions)) {
        for (auto code : codes) live_key(code);
        for (auto action : actions) host_action(action);
      }
      break;
    }
    }
  }

  // A key press, by the player's key map: the host's own keys never reach
  // the game. A key that types a character comes with its text, and is
  // taken there, unless Ctrl or Alt is held.
  void key_down(const SDL_KeyboardEvent& key) {
    SDL_Keycode sym = key.keysym.sym;
    bool alt = key.keysym.mod & KMOD_ALT, ctrl = key.keysym.mod & KMOD_CTRL;
    key_repeated_ = key.repeat != 0;
    auto code = key_press_code(sym, key.keysym.mod);
    auto named = key_of_sym(sym);
    if (!named && code) {
      if (auto pressed = press_of_code(*code)) named = pressed->key;
    }
    bool typed = sym >= 0x20 && sym < 0x7F;
    if (!named || (typed && !code && !ctrl && !alt)) return;
    key_press press{*named, ctrl, alt};
    auto effect = keys().press(press, code, in_key_wait());
    // The system may still type the letter of Alt with a letter.
    alt_letter_ = alt && typed && code;
    act(effect, key_repeated_);
  }

  // What a key does: a code for the game, or one of the host's actions,
  // which a held key's repeats do not do again.
  void act(const key_effect& effect, bool repeat) {
    if (effect.host) {
      if (!repeat) host_action(*effect.host);
      return;
    }
    if (effect.code) live_key(*effect.code);
  }

  void host_action(key_action action) {
    switch (action) {
    case key_action::fullscreen:
      toggle_fullscreen();
      break;
    case key_action::picture:
      screenshot();
      break;
    case key_action::pause:
      pause_game(!paused());
      break;
    default:
      break;
    }
  }

  // Pauses the game or lets it go on, and says so in the title bar and on
  // the screen.
  void pause_game(bool on) {
    set_paused(on);
    if (on) {
      SDL_SetWindowTitle(window_, (std::string(title) + ": " + paused_note(keys())).c_str());
      note_until_.reset();
    } else {
      SDL_SetWindowTitle(window_, title);
    }
  }

  const key_map& keys() const { return chosen_.keys.map; }

  // A key for the keyboard buffer; one that goes in ends a key wait.
  void live_key(std::uint16_t code) {
    if (deliver(code)) key_wait_ = false;
  }

  // The game waits for a key and none has come yet.
  bool in_key_wait() const { return key_wait_ && !key_waiting(); }

  void toggle_fullscreen() { fullscreen(!full_); }

  // The shown picture as a PNG in the pictures folder (or the current one),
  // named after the moment, never over a file that is there.
  void screenshot() {
    std::time_t now = screenshot_clock();
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "gridfall-%Y%m%d-%H%M%S", &local);
    auto folder = screenshot_folder();
    std::string name = (folder / (std::string(stamp) + ".png")).string();
    std::string why = "999 pictures of this second are there already";
    auto png = encode_png(refresh_.shown, why);
    // The file appears whole under the first free name, or not at all.
    auto written = new_file::failed;
    for (int n = 1; png && n < 1000; ++n) {
      name = stamp;
      if (n > 1) name += '-' + std::to_string(n);
      name = (folder / (name + ".png")).string();
      written = write_new_file(name, *png, why);
      if (written != new_file::taken) break;
    }
    if (written == new_file::written) {
      std::fprintf(stderr, "gridfall: saved %s\n", quoted_file(name).c_str());
      note("saved " + name);
    } else {
      std::fprintf(stderr, "gridfall: cannot write %s: %s\n", quoted_file(name).c_str(),
                   why.c_str());
      note("cannot write " + name);
    }
  }

  // The window manager has set the window's frame after the window opened
  // (it answered the question late, or it started after the game): a
  // window that no longer fits the room that the usable area leaves around
  // the frame is brought within it, as it would have opened.
  void keep_on_screen() {
    if (full_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED)) return;
    auto frame = x11_frame(window_);
    window_options now = as_left(window_, frame, chosen_);
    now.scale = 0;
    std::string unused;
    SDL_Rect place = window_place(now, frame, unused);
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    if (place.w == width && place.h == height && place.x == now.position->first &&
        place.y == now.position->second)
      return;
    SDL_SetWindowSize(window_, place.w, place.h);
    // The place is the frame's corner; a window that the window manager has
    // taken on is moved by its own corner.
    SDL_SetWindowPosition(window_, place.x + frame.left, place.y + frame.top);
  }

  bool maximised() const { return SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED; }

  // Keeps the size and place that the window has while it is neither
  // maximised nor full screen, the one that it goes back to. The window
  // manager may send the maximised size before it says that the window is
  // maximised: a size that is the maximised one is then put back to the one
  // before.
  void track_restored(Uint8 what) {
    if (full_) return;
    if (what == SDL_WINDOWEVENT_MAXIMIZED) {
      int width = 0, height = 0;
      SDL_GetWindowSize(window_, &width, &height);
      if (restored_.width == width && restored_.height == height) restored_ = before_restored_;
      return;
    }
    if ((what != SDL_WINDOWEVENT_SIZE_CHANGED && what != SDL_WINDOWEVENT_MOVED &&
         what != SDL_WINDOWEVENT_RESTORED) ||
        maximised())
      return;
    auto now = as_left(window_, x11_frame(window_), chosen_);
    if (now.width == restored_.width && now.height == restored_.height &&
        now.position == restored_.position)
      return;
    if (now.width != restored_.width || now.height != restored_.height)
      before_restored_ = restored_;
    restored_ = now;
  }

  // The window's size and place while it is not full screen: a maximised
  // window's is the one that it goes back to.
  void remember_place() {
    if (full_) return;
    if (maximised()) {
      chosen_.width = restored_.width;
      chosen_.height = restored_.height;
      chosen_.position = restored_.position;
    } else {
      chosen_ = as_left(window_, x11_frame(window_), chosen_);
    }
  }

  // The options for the next run: the window as it is left.
  void keep_settings() {
    if (!full_) maximised_ = maximised();
    remember_place();
    chosen_.fullscreen = full_;
    chosen_.maximised = maximised_;
  }

  // Closes the window: the text input, the renderer and its texture, the
  // window, then SDL, each while what it belongs to is still there. A display
  // that is lost, or a window that another program has destroyed, is let go
  // of without a word to it: closing a window asks the server and waits for
  // its answer, which would never come.
  void close() {
    if (!window_) return;
    if (open_window_host == this) open_window_host = nullptr;
    closed_costs = costs();
    if (gone_ || !x11_alive(window_)) {
      (void)display_.release();
      window_ = nullptr;
      return;
    }
    keep_settings();
    close_controllers(pads_);
    SDL_StopTextInput();
    display_.reset();
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
    x11_unwatch();
  }

  // The window's options, where it leaves its size, place and full screen.
  window_options& chosen_;
  SDL_Window* window_;
  std::unique_ptr<display> display_;
  // The window has changed, so all of it is drawn anew.
  bool whole_ = true;
  // The last key press was taken as it was pressed (Alt with a letter, a
  // key of the key map's), so its text is not a key; and it was a held
  // key's repeat.
  bool alt_letter_ = false, key_repeated_ = false;
  // The game is about to take a key and none has been seen in the buffer
  // since: when it finds none, it waits for one.
  bool key_wait_ = false;
  controllers pads_;
  // Full screen, the window's place before it, and whether a game is played.
  bool full_ = false, playing_ = false;
  // The full screen is the window made as large as the screen.
  bool own_full_ = false;
  SDL_Rect windowed_{};
  // Another program has destroyed the window.
  bool gone_ = false;
  // The window was maximised as it went full screen (as it closed).
  bool maximised_ = false;
  // The size and place that a maximised window goes back to, and the size
  // it had before them.
  window_options restored_, before_restored_;
  // When the server's events were last read, when it was last known to have
  // sent nothing more, and whether a key came since the last read.
  clock::time_point read_at_{}, known_at_{};
  bool key_read_ = false;
  // When the last frame was shown as the game drew it.
  clock::time_point frame_shown_{};
  // When the title bar stops naming the saved picture.
  std::optional<clock::time_point> note_until_;
  std::string note_;
};

} // namespace

std::unique_ptr<host> open_window(const options& run, window_options& chosen, std::string& why) {
  // The run looks after SIGINT, SIGTERM and SIGHUP, to close the window first.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  auto fail = [&](const std::string& what) {
    why = "cannot open a window: " + what;
    x11_unwatch();
    SDL_Quit();
    return nullptr;
  };
  bool ours = !SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (!choose_video_driver(why)) return fail(why);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return fail(no_display(ours));
  // Without controllers the game is played from the keyboard all the same.
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  // Made hidden, so that it comes up full screen when asked to, and where
  // and as large as it should be once the window manager has said what its
  // frame will be.
  std::string unused;
  SDL_Rect place = window_place(chosen, {}, unused);
  SDL_Window* window = SDL_CreateWindow(title, place.x, place.y, place.w, place.h,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (!window) return fail(std::string("no window: ") + SDL_GetError());
  // Watched from here on: a server that stops answering while the window
  // opens lets a stop signal end the run, as in play.
  x11_watch(window);
  std::string note;
  SDL_Rect framed = window_place(chosen, x11_frame(window), note);
  if (!note.empty()) std::fprintf(stderr, "gridfall: %s\n", note.c_str());
  if (framed.w != place.w || framed.h != place.h) SDL_SetWindowSize(window, framed.w, framed.h);
  if (framed.x != place.x || framed.y != place.y) SDL_SetWindowPosition(window, framed.x, framed.y);
  // Another program may destroy the window: X says so in an event of its own.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  SDL_SetWindowMinimumSize(window, logical_width, logical_height);
  // The ship, for the taskbar and the title bar (on X, _NET_WM_ICON).
  if (SDL_Surface* icon = window_icon()) {
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
  }
  auto shown = make_display(window, scaling_of(chosen), why);
  if (!shown) {
    SDL_DestroyWindow(window);
    return fail(why);
  }
  auto host = std::make_unique<window_host>(run, chosen, window, std::move(shown));
  host->opened_at(framed);
  // Maximised before it shows, the window manager takes its size as the one
  // to go back to. A window of --scale's size is not.
  if (chosen.maximised && chosen.scale == 0) SDL_MaximizeWindow(window);
  if (chosen.fullscreen) host->fullscreen(true);
  SDL_ShowWindow(window);
  SDL_StartTextInput();
  return host;
}

std::optional<window_picture> window_read_back() {
  if (!open_window_host) return std::nullopt;
  return open_window_host->read_back();
}

std::uint32_t window_id() {
  return open_window_host ? open_window_host->id() : 0;
}

window_counts window_costs() {
  return open_window_host ? open_window_host->costs() : closed_costs;
}

void set_pause_watch(void (*watch)()) {
  pause_watch = watch;
}

void set_screenshot_clock(std::time_t (*clock)()) {
  screenshot_clock = clock ? clock : [] { return std::time(nullptr); };
}

std::string window_title() {
  return open_window_host ? open_window_host->title_shown() : "";
}

} // namespace platform
