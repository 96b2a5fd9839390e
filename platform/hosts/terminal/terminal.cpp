// The terminal host. As in the window, the game runs on the emulated PC's
// clock: at every sync point the host sleeps until the real clock has caught
// up, reading the terminal meanwhile, so that keys go into the keyboard
// buffer the moment they come. The display refreshes as a CRT does
// (platform/hosts/shared/refresh.h), at most 60 times a second.
//
// The pictures are paced by the terminal's own answers (pacing.h): a slow
// terminal or link gets fewer pictures, never a backlog.
//
// Input is read a byte at a time, and only while the game's buffer is empty
// (or an answer is awaited): what is typed after the key that ends the game
// stays for the shell.
#include "platform/hosts/terminal/terminal.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>

#include "platform/hosts/shared/paced.h"
#include "platform/hosts/terminal/capabilities.h"
#include "platform/hosts/terminal/keys.h"
#include "platform/hosts/terminal/layout.h"
#include "platform/hosts/terminal/pacing.h"
#include "platform/hosts/terminal/painter.h"
#include "platform/hosts/terminal/paused_line.h"
#include "platform/hosts/terminal/too_small.h"
#include "platform/hosts/terminal/tty.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/keys.h"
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
// How long the terminal is given to answer the requests still owed as it
// is given back: an answer that came later would be the shell's input, and
// echoed at its prompt. The last picture's answer comes within in_flight of
// its reading, and a link's delay after that.
constexpr auto last_answers = std::chrono::seconds(1);

std::vector<std::string> environment() {
  std::vector<std::string> entries;
  for (char** e = environ; *e; ++e) entries.emplace_back(*e);
  return entries;
}

class terminal_host : public paced_host {
public:
  terminal_host(const options& run, capabilities caps, const key_map& keys)
      : paced_host(run), caps_(caps), chosen_keys_(keys) {
    lay_out();
  }

  void wait_begins() override { key_wait_ = true; }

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
    const auto held_before = held_total();
    const auto wait_end = until;
    for (;;) {
      look(timeout);
      auto now = clock::now();
      // A pause moves the wait's end on by its length.
      if (wait_end) until = *wait_end + (held_total() - held_before);
      keep(now);
      held = held || where_.too_small;
      if (key_waiting()) key_wait_ = false;
      if (!where_.too_small && !paused()) {
        if (for_key && key_waiting()) break;
        if (until && now >= *until) break;
      }
      auto wake = now + signal_look;
      if (!where_.too_small && (refresh_pending(refresh_) || refresh_.changed.any()))
        wake = std::min(wake, refresh_.next);
      if (until && !where_.too_small && !paused()) wake = std::min(wake, *until);
      if (reading(reader_)) wake = std::min(wake, last_input_ + esc_timeout);
      timeout = static_cast<int>(
          std::max<long>(0, std::chrono::ceil<std::chrono::milliseconds>(wake - now).count()));
    }
    // The machine stood still while the game was held.
    if (held) clock_.idle();
  }

  // Waits up to `timeout` ms for the terminal: reads what it sent, writes
  // what it takes.
  void look(int timeout) {
    // A terminal that has gone away says so whether or not it is read.
    short events = wants_input() ? POLLIN : 0;
    pollfd fds[2] = {{STDIN_FILENO, events, 0}, {terminal_out(), POLLOUT, 0}};
    int n = ::poll(fds, out_.size() > sent_ ? 2 : 1, timeout);
    stop_if_signalled();
    if (n > 0 && (fds[0].revents & POLLIN)) {
      read_input();
    } else if (n > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) {
      stop_run(hung_up);
    }
    if (terminal_stop_asked() || stop_typed_) stop_and_continue();
    if (n > 0 && out_.size() > sent_) flush();
  }

  // Whether to read the terminal now. What it sends is left unread while
  // the game has a key in its buffer that it has not taken, so that the
  // keys typed after the one that ends the game are the shell's; it is read
  // all the same while an answer is awaited (which comes after the keys
  // typed before it), and while the terminal is too small, whose keys are
  // let go.
  bool wants_input() const {
    if (closing_ || where_.too_small || paused() || !pace_.asked.empty() || reading(reader_))
      return true;
    return held_.empty() && !key_waiting();
  }

  // Reads what the terminal sent, a byte at a time, for as long as it is
  // wanted: nothing is taken that would be left over.
  void read_input() {
    for (int bytes = 0; bytes < 256 && wants_input(); ++bytes) {
      char c;
      ssize_t n = ::read(STDIN_FILENO, &c, 1);
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) stop_run(hung_up);
      if (n < 0) return;
      last_input_ = clock::now();
      read_byte(reader_, c, keys_);
      take_keys();
      pollfd more{STDIN_FILENO, POLLIN, 0};
      if (::poll(&more, 1, 0) <= 0 || !(more.revents & POLLIN)) return;
    }
  }

  // The keys and answers read. The keys wait for the game's buffer, but no
  // more of them than it holds: what comes beyond is let go, as the PC lets
  // go of a key typed into a full buffer.
  void take_keys() {
    auto keys = std::move(keys_);
    keys_.clear();
    for (const input& key : keys) {
      if (key.answer) {
        answered(pace_, clock::now());
        continue;
      }
      if (closing_) continue;
      if (key.interrupt) stop_run(interrupted);
      if (key.stop) {
        stop_typed_ = true;
        continue;
      }
      if (where_.too_small) {
        // The game cannot be seen: its keys are let go, but Esc and q quit.
        if (key.code == bios_code(pc_key::esc) || key.code == char_code('q') ||
            key.code == char_code('Q'))
          stop_run(0);
        continue;
      }
      if (key.code) take_key(*key.code);
    }
    keys.clear();
    keys_ = std::move(keys);
    pass_held_key();
  }

  // A key read, by the player's key map: the pause key pauses and goes on,
  // the others wait for the game's buffer, and while the game is paused
  // they are let go.
  void take_key(std::uint16_t code) {
    auto press = press_of_code(code);
    auto effect = press ? chosen_keys_.press(*press, code, key_wait_ && !key_waiting())
                        : key_effect{code, std::nullopt};
    if (effect.host == key_action::pause) {
      pause_game(!paused());
    } else if (effect.code && !paused() &&
               held_.size() < static_cast<std::size_t>(keyboard_capacity)) {
      held_.push_back(*effect.code);
    }
  }

  // Pauses the game or lets it go on, saying so on the line beside the
  // picture.
  void pause_game(bool on) {
    set_paused(on);
    out_ += paused_line(where_, paused_note(chosen_keys_, true), on);
    if (!on && paused_line_over_picture(where_)) {
      painter_->forget(out_);
      refresh_.changed.set();
    }
    flush();
  }

  // A key read goes into the game's buffer once the buffer is empty.
  void pass_held_key() {
    if (!held_.empty() && !key_waiting() && !paused()) {
      deliver(held_.front());
      held_.pop_front();
    }
  }

  // Everything but the keys: a lone Esc, a stop, a new size, the refresh,
  // the picture.
  void keep(clock::time_point now) {
    if (reading(reader_) && now >= last_input_ + esc_timeout) {
      settle_input(reader_, keys_);
      take_keys();
    }
    pass_held_key();
    if (terminal_continued()) raw_mode_again();
    if (terminal_resized()) lay_out();
    refresh_if_due(refresh_, now);
    // A new picture only when the terminal has taken the last one, and has
    // read enough of the ones before.
    if (where_.too_small || out_.size() > sent_ || refresh_.changed.none()) return;
    if (now < next_picture_ || !may_paint(pace_, now)) return;
    out_.clear();
    sent_ = 0;
    refresh_.changed =
        painter_->paint(refresh_.shown, refresh_.changed, out_, picture_limit(pace_));
    if (out_.empty()) return;
    // The terminal answers the request once it has read the picture.
    if (!pace_.silent) {
      out_ += status_request;
      asked(pace_, out_.size(), now);
    }
    // A picture that takes long to make holds the game up: the next one
    // waits three times as long, so that the game keeps its pace and the
    // terminal gets fewer pictures.
    next_picture_ = now + std::max<clock::duration>(3 * (clock::now() - now),
                                                    least_picture_interval(caps_.mode));
    flush();
  }

  // Reads the terminal until it has answered every request sent, or for
  // `longest`, so that no answer comes after the game has let it go; keys
  // typed meanwhile are let go.
  void await_answers(clock::duration longest) {
    // A request not written yet brings no answer.
    if (!pace_.asked.empty() && sent_ < out_.size()) request_unsent(pace_);
    closing_ = true;
    auto until = clock::now() + longest;
    while (!pace_.asked.empty() && clock::now() < until) {
      pollfd fds{STDIN_FILENO, POLLIN, 0};
      int timeout = static_cast<int>(
          std::chrono::ceil<std::chrono::milliseconds>(until - clock::now()).count());
      int n = ::poll(&fds, 1, std::max(timeout, 0));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0 || !(fds.revents & POLLIN)) break;
      char c;
      ssize_t got = ::read(STDIN_FILENO, &c, 1);
      if (got < 0 && errno == EINTR) continue;
      if (got != 1) break;
      read_byte(reader_, c, keys_);
      take_keys();
    }
    closing_ = false;
    reader_ = {};
    keys_.clear();
    forget_requests(pace_);
  }

  // Ctrl-Z or SIGTSTP: the terminal is given back while the program is
  // stopped, then all drawn anew.
  void stop_and_continue() {
    stop_typed_ = false;
    await_answers(std::chrono::milliseconds(250));
    stop_for_job_control();
    out_.clear();
    sent_ = 0;
    lay_out();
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
      if (paused()) out_ += paused_line(where_, paused_note(chosen_keys_, true), true);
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
      stop_run(hung_up);
    }
  }

  // Gives the terminal back.
  void close() {
    if (!open_) return;
    open_ = false;
    await_answers(last_answers);
    painter_.reset();
    release_terminal();
  }

  capabilities caps_;
  const key_map& chosen_keys_;
  bool open_ = true;
  // The game is about to take a key and none has been seen in the buffer
  // since.
  bool key_wait_ = false;
  // How the terminal shows the picture.
  layout where_;
  std::unique_ptr<painter> painter_;
  clock::time_point next_picture_;
  // What is being written to the terminal, and how much of it it has taken.
  std::string out_;
  std::size_t sent_ = 0;
  // The pacing by the terminal's answers.
  answer_pacing pace_;
  // What is read of the terminal, and when the last byte came; the keys and
  // answers of the last byte; keys read that wait for the game's buffer to
  // empty.
  input_reader reader_;
  clock::time_point last_input_;
  std::vector<input> keys_;
  std::deque<std::uint16_t> held_;
  // The game is over or stopping: only answers are looked for.
  bool closing_ = false;
  // Ctrl-Z was typed.
  bool stop_typed_ = false;
};

// The sets of symbols by name.
constexpr std::pair<std::string_view, symbol_set> symbol_sets[] = {
    {"sextants", symbol_set::sextants},
    {"quadrants", symbol_set::quadrants},
    {"halves", symbol_set::halves}};

std::optional<symbol_set> set_named(std::string_view name) {
  for (auto [set_name, set] : symbol_sets) {
    if (set_name == name) return set;
  }
  return std::nullopt;
}

std::string_view name_of(symbol_set set) {
  for (auto [set_name, each] : symbol_sets) {
    if (each == set) return set_name;
  }
  return "";
}

// --term-symbols, and the line "term-symbols = KIND:SET KIND:SET ..." of the
// sets remembered by kind of terminal. A line of another form (a set alone,
// as an older version wrote it for every terminal) is passed over.
option_row symbols_row(terminal_options& chosen) {
  option_row row{"--term-symbols", "sextants|quadrants|halves|auto",
                 "in a terminal, with symbols: draw with these, remembered for the kind of "
                 "terminal (default, and auto: sextants where the terminal is known to draw "
                 "them, half blocks on the Linux console, quadrants elsewhere)",
                 [&chosen](std::string_view value) -> fault {
                   auto set = set_named(value);
                   if (!set && value != "auto")
                     return "is not a set of symbols (sextants|quadrants|halves|auto)";
                   chosen.symbols_given = true;
                   chosen.symbols = set;
                   return std::nullopt;
                 },
                 "term-symbols"};
  row.load = [&chosen](std::string_view value) -> fault {
    std::map<std::string, symbol_set> read;
    std::size_t at = 0;
    while (at < value.size()) {
      std::size_t end = std::min(value.find(' ', at), value.size());
      std::string_view pair = value.substr(at, end - at);
      at = end + 1;
      if (pair.empty()) continue;
      std::size_t colon = pair.find(':');
      auto set = colon == std::string_view::npos ? std::nullopt : set_named(pair.substr(colon + 1));
      if (set && colon > 0) read[std::string(pair.substr(0, colon))] = *set;
    }
    chosen.remembered = std::move(read);
    return std::nullopt;
  };
  row.save = [&chosen]() -> std::optional<std::string> {
    if (chosen.remembered.empty()) return std::nullopt;
    std::string text;
    for (const auto& [kind, set] : chosen.remembered) {
      if (!text.empty()) text += ' ';
      text.append(kind).append(":").append(name_of(set));
    }
    return text;
  };
  return row;
}

} // namespace

void terminal_rows(terminal_options& chosen, std::vector<option_row>& rows) {
  rows.push_back(choice_row<std::optional<graphics>>(
      "--term-graphics", "in a terminal: draw with these graphics (default: the terminal's best)",
      "a kind of graphics", chosen.graphics,
      {{"kitty", graphics::kitty}, {"sixel", graphics::sixel}, {"symbols", graphics::symbols}}));
  rows.push_back(symbols_row(chosen));
  key_rows(chosen.keys, rows);
}

std::unique_ptr<host> open_terminal(const options& run, terminal_options& chosen,
                                    std::string& why) {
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
  // The symbols asked for now are remembered for this kind of terminal
  // (auto forgets them); else those remembered for it, if any.
  std::vector<std::string> env = environment();
  std::string kind = kind_of_terminal(env);
  std::optional<symbol_set> symbols = chosen.symbols;
  if (chosen.symbols_given && symbols) chosen.remembered[kind] = *symbols;
  if (chosen.symbols_given && !symbols) chosen.remembered.erase(kind);
  if (!chosen.symbols_given && chosen.remembered.count(kind)) symbols = chosen.remembered[kind];
  terminal_size size = terminal_size_now();
  capabilities caps =
      terminal_capabilities(env, chosen.graphics, symbols, size.width > 0 && size.height > 0);
  // From here on the terminal is given back on every way out: a stop
  // signal that comes meanwhile ends the run at its first look, which
  // closes the host.
  if (!take_terminal(leaving_sequence(caps.mode), why)) return nullptr;
  try {
    return std::make_unique<terminal_host>(run, caps, chosen.keys.map);
  } catch (...) {
    release_terminal();
    throw;
  }
}

} // namespace platform
