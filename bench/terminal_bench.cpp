// What the terminal host sends and how long it takes to make it: one changed
// picture after another, as at every refresh of a game at speed 2 (a frame a
// refresh), with the ship standing and in play (the ship and crosshair
// moving, the beam and torpedoes fired, the cube in the field); and, as the
// baseline, the whole picture drawn anew.
#include <benchmark/benchmark.h>

#include <bitset>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "game/loop.h"
#include "platform/hosts/hosts.h"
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
  std::string script = "/tmp/gridfall-terminal-bench.txt";
  for (int f = first_frame; f < first_frame + frames; ++f) {
    std::ofstream(script) << "seed 5\nat 0 key space\nat 0 key 2\n"
                          << keys << "end " << f + 1 << "\n";
    std::vector<std::string> words = {"gridfall", "--host", "headless", "--replay", script};
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    platform::run(static_cast<int>(argv.size()), argv.data(), gridfall, platform::host_kinds());
    all.emplace_back(platform::video_memory, platform::video_memory + platform::video_size);
  }
  std::remove(script.c_str());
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

// In play at speed 2 the game draws a frame a refresh, 60 a second.
constexpr double refreshes_per_second = 60;

void count(benchmark::State& state, std::size_t bytes) {
  state.counters["bytes_per_refresh"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
  state.counters["bytes_per_second"] = benchmark::Counter(
      static_cast<double>(bytes) * refreshes_per_second, benchmark::Counter::kAvgIterations);
}

// Each picture after the one before, there and back again.
void changed_pictures(benchmark::State& state, const std::vector<picture>& scene) {
  const auto& c = cases[state.range(0)];
  painter paint(c.caps, plan_layout(c.caps, c.size));
  std::string out;
  paint.forget(out);
  paint.paint(scene[0].data(), std::bitset<platform::screen_height>().set(), out);
  std::size_t bytes = 0, at = 0;
  int step = 1;
  for (auto _ : state) {
    std::size_t next = at + static_cast<std::size_t>(step);
    out.clear();
    paint.paint(scene[next].data(), rows_changed(scene[at], scene[next]), out);
    bytes += out.size();
    at = next;
    if (at == 0 || at + 1 == scene.size()) step = -step;
  }
  count(state, bytes);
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
  count(state, bytes);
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

} // namespace

BENCHMARK(standing_changed)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);
BENCHMARK(play_changed)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);
BENCHMARK(standing_whole)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);
BENCHMARK(play_whole)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);
