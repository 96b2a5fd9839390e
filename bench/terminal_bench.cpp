// What the terminal host sends and how long it takes to make it: one changed
// picture after another, as at every refresh of a game at speed 2 (a frame a
// refresh), with the ship standing and in play (the ship and crosshair
// moving, the beam and torpedoes fired, the cube in the field), in bytes a
// picture and a second; and, as the baseline, the whole picture drawn anew,
// the least that a terminal without any memory of the last picture costs.
//
// What the terminal sends in bulk costs the reader: 80 KB of an escape
// sequence that never ends, beside 80 KB of letters as the baseline.
//
// And the game behind a slow link: the game on a pseudo-terminal whose far
// end reads at 20 KB a second, as a terminal over a slow SSH connection
// does, and answers the status requests once it has read them. In play, what
// waits unread in the pseudo-terminal is measured every millisecond, and
// Esc's effect (the closing screen's first line) is timed from the key to
// the moment that the terminal has read it; the same without a limit is the
// baseline. GRIDFALL_RELAY_EXE names a program to run instead of this one's
// game (another build, to compare).
#include <benchmark/benchmark.h>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bitset>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/own.h"
#include "game/loop.h"
#include "platform/hosts/hosts.h"
#include "platform/hosts/shared/refresh.h"
#include "platform/hosts/terminal/keys.h"
#include "platform/hosts/terminal/layout.h"
#include "platform/hosts/terminal/painter.h"
#include "platform/pc/video.h"
#include "platform/run/run.h"

namespace {

using namespace platform::term;
using picture = std::vector<std::uint8_t>;

constexpr int first_frame = 420, frames = 40; // the cube comes at frame 400

// The picture at the end of each of the frames, from headless runs.
std::vector<picture> pictures(const std::string& keys) {
  std::vector<picture> all;
  std::string script = bench::own_file("terminal.keys");
  for (int f = first_frame; f < first_frame + frames; ++f) {
    std::ofstream(script) << "seed 5\nat 0 key space\nat 0 key 2\n"
                          << keys << "end " << f + 1 << "\n";
    std::vector<std::string> words = {"gridfall", "--no-config", "--host",
                                      "headless", "--replay",    script};
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    platform::run(static_cast<int>(argv.size()), argv.data(), gridfall, platform::host_kinds());
    all.emplace_back(platform::video_memory, platform::video_memory + platform::video_size);
  }
  return all;
}

const std::vector<picture>& standing() {
  static const auto all = pictures("");
  return all;
}

const std::vector<picture>& in_play() {
  static const auto all = [] {
    // The ship starts left and the crosshair down; then, every fourth frame,
    // the beam, a torpedo or the crosshair left.
    std::string keys = "at " + std::to_string(first_frame - 30) + " key left\nat " +
                       std::to_string(first_frame - 25) + " key m\n";
    for (int f = first_frame - 20; f < first_frame + frames; f += 4) {
      const char* key = (f / 4) % 5 == 0 ? "up" : (f / 4) % 5 == 1 ? "space" : "j";
      keys += "at " + std::to_string(f) + " key " + key + "\n";
    }
    return pictures(keys);
  }();
  return all;
}

std::bitset<platform::screen_height> rows_changed(const picture& a, const picture& b) {
  std::bitset<platform::screen_height> changed;
  for (int y = 0; y < platform::screen_height; ++y) {
    unsigned row = platform::video_offset(0, y);
    changed[static_cast<std::size_t>(y)] = std::memcmp(&a[row], &b[row], 80) != 0;
  }
  return changed;
}

struct terminal_case {
  capabilities caps;
  terminal_size size;
};

// 0: sextants in 24-bit colour at 200 x 60; 1: quadrants in 256 colours at
// 80 x 24; 2: half blocks at 80 x 25 (the Linux console); kitty at 3: 200 x 60
// and 4: 80 x 24, sixel at 5: 200 x 60 and 6: 80 x 24, in cells of 10 x 20
// pixels.
const terminal_case cases[] = {
    {{graphics::symbols, true, symbol_set::sextants}, {200, 60}},
    {{graphics::symbols, false, symbol_set::quadrants}, {80, 24}},
    {{graphics::symbols, false, symbol_set::halves}, {80, 25}},
    {{graphics::kitty, true}, {200, 60, 2000, 1200}},
    {{graphics::kitty, true}, {80, 24, 800, 480}},
    {{graphics::sixel, true}, {200, 60, 2000, 1200}},
    {{graphics::sixel, true}, {80, 24, 800, 480}},
};

// In play at speed 2 the game draws a frame a refresh, 60 a second; a
// picture goes at every refresh, or every few where the mode takes longer
// from one picture to the next.
int frames_a_picture(graphics mode) {
  auto least = least_picture_interval(mode);
  return std::max<int>(
      1, static_cast<int>((least + platform::refresh_period / 2) / platform::refresh_period));
}

void count(benchmark::State& state, std::size_t bytes, graphics mode) {
  double pictures_a_second = 60.0 / frames_a_picture(mode);
  state.counters["bytes_per_picture"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
  state.counters["bytes_per_second"] = benchmark::Counter(
      static_cast<double>(bytes) * pictures_a_second, benchmark::Counter::kAvgIterations);
}

// Each picture after the one before, there and back again.
void changed_pictures(benchmark::State& state, const std::vector<picture>& scene) {
  const auto& c = cases[state.range(0)];
  painter paint(c.caps, plan_layout(c.caps, c.size));
  std::string out;
  paint.forget(out);
  paint.paint(scene[0].data(), std::bitset<platform::screen_height>().set(), out);
  std::size_t bytes = 0, at = 0;
  int each = frames_a_picture(c.caps.mode), step = each;
  for (auto _ : state) {
    std::size_t next = at + static_cast<std::size_t>(step);
    out.clear();
    paint.paint(scene[next].data(), rows_changed(scene[at], scene[next]), out);
    bytes += out.size();
    at = next;
    if (at < static_cast<std::size_t>(each) || at + each >= scene.size()) step = -step;
  }
  count(state, bytes, c.caps.mode);
}

// The baseline: the whole picture, as after a resize.
void whole_picture(benchmark::State& state, const std::vector<picture>& scene) {
  const auto& c = cases[state.range(0)];
  painter paint(c.caps, plan_layout(c.caps, c.size));
  std::string out;
  std::size_t bytes = 0, at = 0;
  for (auto _ : state) {
    out.clear();
    paint.forget(out);
    paint.paint(scene[at].data(), std::bitset<platform::screen_height>().set(), out);
    bytes += out.size();
    at = (at + 1) % scene.size();
  }
  count(state, bytes, c.caps.mode);
}

void standing_changed(benchmark::State& state) {
  changed_pictures(state, standing());
}
void play_changed(benchmark::State& state) {
  changed_pictures(state, in_play());
}
void standing_whole(benchmark::State& state) {
  whole_picture(state, standing());
}
void play_whole(benchmark::State& state) {
  whole_picture(state, in_play());
}

// 80 KB read a byte at a time, as the host reads them: letters (0), or an
// escape sequence's parameters with no end (1).
void input_in_bulk(benchmark::State& state) {
  std::string bytes =
      state.range(0) == 0 ? std::string(80'000, 'j') : "\033[" + std::string(80'000, '1');
  std::vector<input> keys;
  for (auto _ : state) {
    input_reader reader;
    for (char c : bytes) {
      read_byte(reader, c, keys);
      keys.clear();
    }
    benchmark::DoNotOptimize(reader.pending.data());
  }
}

using steady = std::chrono::steady_clock;

// The game of this program (or GRIDFALL_RELAY_EXE) on a new pseudo-terminal
// of 200 x 60 cells in the terminal host: in 24-bit colour symbols (mode 0),
// or, in cells of 10 x 20 pixels, with kitty's graphics (1) or sixel (2).
pid_t start_game(int& master, int mode) {
  winsize size{60, 200, 0, 0};
  if (mode > 0) {
    size.ws_xpixel = 2000;
    size.ws_ypixel = 1200;
  }
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid != 0) return pid;
  setenv("TERM", mode == 1 ? "xterm-kitty" : mode == 2 ? "foot" : "xterm-256color", 1);
  setenv("COLORTERM", "truecolor", 1);
  unsetenv("TMUX");
  std::vector<std::string> words = {"gridfall", "--no-config", "--host", "terminal"};
  // Another build, as it is (whose xterm gets sextants as this one's does not).
  if (const char* other = std::getenv("GRIDFALL_RELAY_EXE")) {
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    execv(other, argv.data());
    _exit(127);
  }
  words.insert(words.end(), {"--term-symbols", "sextants"});
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  _exit(platform::run(static_cast<int>(argv.size()) - 1, argv.data(), gridfall,
                      platform::host_kinds()));
}

// The bytes that a process has written so far.
double written_by(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string name;
  double value = 0;
  while (io >> name >> value) {
    if (name == "wchar:") return value;
  }
  return 0;
}

// The far end of the link: reads what came (at most `room` bytes), answers
// the status requests in it, and once `watching` looks for the closing
// screen: the symbols drawn in the top rows (its first line), or, with
// images, a picture more than twice as large as any before (all of the
// screen changes).
struct far_end {
  int master;
  double read = 0;
  std::string pending;
  int row = 0, top_symbols = 0;
  bool watching = false, big_picture = false;
  bool in_play = false;
  std::size_t picture = 0, largest = 0;

  std::size_t read_some(std::size_t room) {
    char buffer[65536];
    ssize_t n = ::read(master, buffer, std::min(room, sizeof buffer));
    if (n <= 0) return 0;
    read += static_cast<double>(n);
    pending.append(buffer, static_cast<std::size_t>(n));
    std::size_t at = 0;
    while (at < pending.size()) {
      if (pending[at] != '\033') {
        auto c = static_cast<unsigned char>(pending[at]);
        if (watching && row < 3 && (c >= 0xC0 || c == ' ')) ++top_symbols;
        ++at;
        continue;
      }
      std::size_t end = at + 1;
      if (end < pending.size() && pending[end] == '[') {
        ++end;
        while (end < pending.size() && (pending[end] < 0x40 || pending[end] > 0x7E)) ++end;
      }
      if (end >= pending.size()) break;
      std::string_view sequence(pending.data() + at, end + 1 - at);
      if (sequence == "\033[5n") {
        (void)!::write(master, "\033[0n", 4);
        picture += at;
        if (watching && picture > 2 * largest) big_picture = true;
        if (in_play && !watching) largest = std::max(largest, picture);
        picture = -at;
      }
      if (sequence.back() == 'H') row = std::atoi(sequence.data() + 2) - 1;
      at = end + 1;
    }
    picture += at;
    pending.erase(0, at);
    return static_cast<std::size_t>(n);
  }
};

// The game at speed 2 played for five seconds behind a link of range(0)
// bytes a second (0: none) in mode range(1), then Esc.
void slow_link(benchmark::State& state) {
  double rate = static_cast<double>(state.range(0));
  int mode = static_cast<int>(state.range(1));
  for (auto _ : state) {
    int master = -1;
    pid_t game = start_game(master, mode);
    far_end terminal{master, 0, {}};
    auto start = steady::now(), last = start;
    double allowance = 0;
    // Keys: the title, speed 2, then every 300 ms one that moves the
    // crosshair or fires, as in play.
    const char* play_keys[] = {"j", "\033[A", " ", "k", "m", "\033[B"};
    int typed = 0;
    double unread_sum = 0, unread_max = 0;
    long samples = 0;
    steady::time_point esc_at{}, shown_at{};
    while (steady::now() - start < std::chrono::seconds(12)) {
      auto now = steady::now();
      double seconds = std::chrono::duration<double>(now - start).count();
      allowance =
          rate > 0 ? std::min(allowance + rate * std::chrono::duration<double>(now - last).count(),
                              rate * 0.01)
                   : 1e9;
      last = now;
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, 1) > 0 && (p.revents & POLLIN) && allowance >= 1)
        allowance -= static_cast<double>(terminal.read_some(static_cast<std::size_t>(allowance)));
      else if (p.revents & (POLLHUP | POLLERR))
        break;
      // The keys, as a player types them.
      auto type = [&](const char* keys) { (void)!::write(master, keys, std::strlen(keys)); };
      if (typed == 0 && seconds > 1.0) type(" "), ++typed;
      if (typed == 1 && seconds > 1.5) type("2"), ++typed;
      if (typed >= 2 && typed < 20 && seconds > 2.0 + 0.3 * (typed - 2))
        type(play_keys[typed % 6]), ++typed;
      // In play: what waits unread, written by the game and not read at
      // the far end (the pseudo-terminal's own count stops at its first
      // buffer's 4 KB).
      if (seconds > 3.0 && esc_at == steady::time_point{}) {
        terminal.in_play = true;
        double waiting = written_by(game) - terminal.read;
        unread_sum += waiting;
        unread_max = std::max(unread_max, waiting);
        ++samples;
      }
      if (seconds > 8.0 && esc_at == steady::time_point{}) {
        type("\033");
        esc_at = now;
        terminal.watching = true;
      }
      bool shown = mode == 0 ? terminal.top_symbols > 100 : terminal.big_picture;
      if (terminal.watching && shown && shown_at == steady::time_point{}) {
        shown_at = now;
        type("x");
      }
    }
    kill(game, SIGTERM);
    waitpid(game, nullptr, 0);
    close(master);
    state.counters["unread_bytes_mean"] = samples ? unread_sum / static_cast<double>(samples) : 0;
    state.counters["unread_bytes_max"] = unread_max;
    state.counters["esc_shown_ms"] =
        shown_at == steady::time_point{}
            ? -1
            : std::chrono::duration<double, std::milli>(shown_at - esc_at).count();
  }
}

} // namespace

BENCHMARK(slow_link)
    ->Args({20000, 0})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({0, 2})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(input_in_bulk)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(standing_changed)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);
BENCHMARK(play_changed)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);
BENCHMARK(standing_whole)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);
BENCHMARK(play_whole)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);
