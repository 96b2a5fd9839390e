// The terminal host. As in the window, the game runs on the emulated PC's
// clock: at every sync point the host sleeps until the real clock has caught
// up, reading the terminal meanwhile, so that keys go into the keyboard
// buffer the moment they come. The display refreshes as a CRT does
// (platform/hosts/shared/refresh.h), at most 60 times a second; a refresh is
// sent only when the terminal has taken all of the last one, so a slow
// terminal or link gets fewer pictures, never a backlog, and the keys stay
// quick.
#include "platform/hosts/terminal/terminal.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/hosts/shared/paced.h"
#include "platform/hosts/terminal/keys.h"
#include "platform/hosts/terminal/picture.h"
#include "platform/hosts/terminal/tty.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/stop.h"
#include "platform/run/signals.h"

extern char** environ;

namespace platform {

namespace {

using namespace term;

// Ctrl-C ends the program as SIGINT would.
constexpr int interrupted = 128 + SIGINT;
// A terminal that has gone away ends it as SIGHUP would.
constexpr int hung_up = 128 + SIGHUP;

std::vector<std::string> environment() {
  std::vector<std::string> entries;
  for (char** e = environ; *e; ++e) entries.emplace_back(*e);
  return entries;
}

// The terminal's graphics, when --term-graphics names them.
std::optional<graphics> forced_graphics;

class terminal_host : public paced_host {
public:
  terminal_host(const options& run, capabilities caps) : paced_host(run), caps_(caps) { lay_out(); }

  ~terminal_host() override { close(); }

  void text_mode() override { close(); }

  // The terminal is given back before the frames per second are told.
  void finished(long frames) override {
    close();
    paced_host::finished(frames);
  }

private:
  bool showing() const override { return open_; }

  // Reads the terminal and keeps the picture meanwhile. While the terminal
  // is too small for the picture, the game waits.
  void wait(std::optional<clock::time_point> until, bool for_key) override {
    if (!look_after(until, for_key, where_.too_small)) return;
    int timeout = 0;
    bool held = false;
    for (;;) {
      look(timeout);
      auto now = clock::now();
      keep(now);
      held = held || where_.too_small;
      if (!where_.too_small) {
        if (for_key && key_waiting()) break;
        if (until && now >= *until) break;
      }
      auto wake = now + signal_look;
      if (!where_.too_small && (refresh_pending(refresh_) || refresh_.changed.any()))
        wake = std::min(wake, refresh_.next);
      if (until && !where_.too_small) wake = std::min(wake, *until);
      if (!input_.empty()) wake = std::min(wake, last_input_ + esc_timeout);
      timeout = static_cast<int>(
          std::max<long>(0, std::chrono::ceil<std::chrono::milliseconds>(wake - now).count()));
    }
    // The machine stood still while the game was held.
    if (held) clock_.idle();
  }

  // Waits up to `timeout` ms for the terminal: reads what it sent, writes
  // what it takes.
  void look(int timeout) {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {terminal_out(), POLLOUT, 0}};
    int n = ::poll(fds, out_.size() > sent_ ? 2 : 1, timeout);
    stop_if_signalled();
    if (n < 0) return; // a signal: the loop looks again
    if (fds[0].revents & POLLIN) {
      read_input();
    } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      throw run_stopped{hung_up};
    }
    if (n > 0 && out_.size() > sent_) flush();
  }

  void read_input() {
    char buffer[4096];
    ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) throw run_stopped{hung_up};
    if (n < 0) return;
    input_.append(buffer, static_cast<std::size_t>(n));
    last_input_ = clock::now();
    decode(false);
  }

  // The keys of the input so far; `settled`: an unfinished sequence waited
  // long enough to be a lone Esc.
  void decode(bool settled) {
    std::size_t at = 0;
    while (at < input_.size()) {
      input key = decode_input(std::string_view(input_).substr(at), settled);
      if (key.used == 0) break;
      at += key.used;
      if (key.interrupt) throw run_stopped{interrupted};
      if (key.code) deliver(*key.code);
    }
    input_.erase(0, at);
  }

  // Everything but the keys: a lone Esc, a new size, the refresh, the
  // picture.
  void keep(clock::time_point now) {
    if (!input_.empty() && now >= last_input_ + esc_timeout) decode(true);
    if (terminal_continued()) raw_mode_again();
    if (terminal_resized()) lay_out();
    refresh_if_due(refresh_, now);
    // A new picture only when the terminal has taken the last one.
    if (where_.too_small || out_.size() > sent_ || refresh_.changed.none()) return;
    if (now < next_picture_) return;
    out_.clear();
    sent_ = 0;
    painter_->paint(refresh_.shown, refresh_.changed, out_);
    refresh_.changed.reset();
    // A picture that takes long to make (a sixel image) holds the game up:
    // the next one waits three times as long, so that the game keeps its
    // pace and the terminal gets fewer pictures.
    next_picture_ = now + 3 * (clock::now() - now);
    flush();
  }

  // Fits the picture to the terminal's size, and draws all of it anew.
  void lay_out() {
    where_ = plan_layout(caps_, terminal_size_now());
    painter_ = std::make_unique<painter>(caps_, where_);
    // What a half-written picture still had to say no longer matters: it is
    // cut short.
    bool cut = sent_ > 0 && sent_ < out_.size();
    out_ = cut ? "\030\033\\" : "";
    sent_ = 0;
    if (where_.too_small) {
      out_ += leaving_sequence(caps_.mode);
      out_ += too_small_screen(where_);
    } else {
      painter_->forget(out_);
      refresh_.changed.set();
    }
  }

  void flush() {
    while (sent_ < out_.size()) {
      ssize_t n = ::write(terminal_out(), out_.data() + sent_, out_.size() - sent_);
      if (n > 0) {
        sent_ += static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) return;
      throw run_stopped{hung_up};
    }
  }

  void close() {
    if (!open_) return;
    open_ = false;
    painter_.reset();
    release_terminal();
  }

  capabilities caps_;
  bool open_ = true;
  // How the terminal shows the picture.
  layout where_;
  std::unique_ptr<painter> painter_;
  clock::time_point next_picture_;
  // What is being written to the terminal, and how much of it it has taken.
  std::string out_;
  std::size_t sent_ = 0;
  // Bytes read that make no whole key yet, and when the last came.
  std::string input_;
  clock::time_point last_input_;
};

} // namespace

void declare_terminal(std::vector<option_row>& rows) {
  forced_graphics.reset();
  rows.push_back(choice_row<std::optional<graphics>>(
      "--term-graphics", "in a terminal: draw with these graphics (default: the terminal's best)",
      "a kind of graphics", forced_graphics,
      {{"kitty", graphics::kitty}, {"sixel", graphics::sixel}, {"symbols", graphics::symbols}}));
}

std::unique_ptr<host> open_terminal(const options& run, std::string& why) {
  if (!::isatty(STDIN_FILENO)) {
    why = "standard input is not a terminal";
    return nullptr;
  }
  if (!::isatty(STDOUT_FILENO)) {
    why = "standard output is not a terminal";
    return nullptr;
  }
  const char* term = std::getenv("TERM");
  if (!term || !*term || std::string_view(term) == "dumb") {
    why = "the terminal cannot place its cursor (TERM is " +
          std::string(term && *term ? term : "not set") + ")";
    return nullptr;
  }
  terminal_size size = terminal_size_now();
  capabilities caps =
      terminal_capabilities(environment(), forced_graphics, size.width > 0 && size.height > 0);
  if (!take_terminal(leaving_sequence(caps.mode), why)) return nullptr;
  return std::make_unique<terminal_host>(run, caps);
}

} // namespace platform
