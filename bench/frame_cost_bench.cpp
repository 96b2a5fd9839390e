// What a frame of the game costs headless, against the floor of a bare loop
// that makes the same writes into a plain 16 KiB buffer. The game runs
// straight on the stand-in PC (no run, no outputs): the benchmark attaches a
// host that shows nothing and feeds the keys itself. One pass records, frame
// by frame, which bytes were written and how many accesses were made; the bare
// loop then reads and writes those bytes as often, with nothing else around.
// Both are timed over the same frames in the same iteration, and `ratio` is
// game / bare.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "game/loop.h"
#include "platform/pc/dos.h"
#include "platform/pc/hooks.h"
#include "platform/pc/host.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/stop.h"
#include "platform/pc/video.h"

namespace {

using clock_type = std::chrono::steady_clock;

// The keys of the run: the title, speed 0, then the crosshair, a torpedo and
// the beam, so that the frames have the figures of play in them.
struct timed_key {
  long frame;
  std::uint16_t code;
};
constexpr timed_key keys[] = {{0, 0x3920},  {0, 0x0B30},  {50, 0x256B}, {60, 0x1769},
                              {70, 0x3920}, {80, 0x4800}, {140, 0x256B}};
constexpr long first_frame = 100, frames = 2000;

struct drive {
  long frame = 0;
  std::size_t next = 0;
  clock_type::time_point started, ended;
  // Per frame: the bytes written, and the accesses made.
  bool capture = false;
  std::vector<std::vector<std::uint16_t>> touched;
  std::vector<std::uint64_t> accesses;
  std::uint64_t accesses_before = 0;
};
drive d;

void due_keys() {
  while (d.next < std::size(keys) && keys[d.next].frame <= d.frame)
    platform::key_push(keys[d.next++].code);
}

void play() {
  platform::host shows_nothing;
  platform::run_hooks hooks;
  hooks.key_test = due_keys;
  hooks.supply_key = [] {
    due_keys();
    return platform::key_waiting();
  };
  hooks.frame_begins = [] {
    ++d.frame;
    if (d.frame == first_frame) d.started = clock_type::now();
    if (d.frame == first_frame + frames) {
      d.ended = clock_type::now();
      throw platform::run_stopped{};
    }
    if (d.capture) d.accesses_before = platform::video_accesses;
  };
  hooks.frame_ends = [] {
    if (!d.capture || d.frame < first_frame) return;
    std::vector<std::uint16_t> bytes;
    for (int word = 0; word < platform::video_size / 64; ++word) {
      for (auto bits = platform::video_touched[word]; bits != 0; bits &= bits - 1)
        bytes.push_back(static_cast<std::uint16_t>(word * 64 + __builtin_ctzll(bits)));
    }
    d.touched.push_back(std::move(bytes));
    d.accesses.push_back(platform::video_accesses - d.accesses_before);
    platform::video_refreshed();
  };
  platform::video_reset();
  platform::keyboard_reset();
  platform::run_time_reset();
  platform::attach_host(&shows_nothing);
  platform::install_hooks(hooks);
  try {
    gridfall();
  } catch (const platform::run_stopped&) {}
  platform::install_hooks({});
  platform::attach_host(nullptr);
}

double run_game(bool tracking) {
  d = drive{};
  platform::video_tracking = tracking;
  play();
  platform::video_tracking = false;
  return std::chrono::duration<double, std::micro>(d.ended - d.started).count();
}

std::uint8_t bare_buffer[platform::video_size];

double run_bare() {
  auto started = clock_type::now();
  for (std::size_t f = 0; f < d.touched.size(); ++f) {
    const auto& bytes = d.touched[f];
    if (bytes.empty()) continue;
    // Each access of the frame a read and a write of one of its bytes, as the
    // plotter's read-modify-write makes them.
    std::uint64_t writes = d.accesses[f] / 2;
    std::size_t next = 0;
    for (std::uint64_t i = 0; i < writes; ++i) {
      std::uint16_t at = bytes[next];
      if (++next == bytes.size()) next = 0;
      bare_buffer[at] = static_cast<std::uint8_t>((bare_buffer[at] & 0x3F) | (i & 0xC0));
    }
  }
  benchmark::DoNotOptimize(bare_buffer);
  return std::chrono::duration<double, std::micro>(clock_type::now() - started).count();
}

void frame_against_bare_loop(benchmark::State& state) {
  bool tracking = state.range(0) != 0;
  double game_us = 0, bare_us = 0;
  for (auto _ : state) {
    game_us += run_game(tracking);
    d = drive{};
    d.capture = true;
    platform::video_tracking = true;
    play();
    platform::video_tracking = false;
    bare_us += run_bare();
  }
  double n = static_cast<double>(state.iterations()) * frames;
  state.counters["game us/frame"] = game_us / n;
  state.counters["bare us/frame"] = bare_us / n;
  state.counters["ratio"] = game_us / bare_us;
}

} // namespace

// 0: headless, no refresh tracking; 1: with it, as under a display.
BENCHMARK(frame_against_bare_loop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
