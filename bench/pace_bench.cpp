// The work of a frame of play, as the emulated PC is charged for it: runs the
// game headless at a speed with the ship standing and counts the video
// accesses of the plotter and of the graphics library per frame, with what
// the pace makes of them. The calibration in platform/pace.h comes from here.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "bench/own.h"
#include "game/loop.h"
#include "platform/hosts/hosts.h"
#include "platform/pc/hooks.h"
#include "platform/pc/host.h"
#include "platform/pc/pace.h"
#include "platform/pc/stop.h"
#include "platform/pc/video.h"
#include "platform/run/run.h"

namespace {

struct work {
  std::uint64_t far, all;
};

// Runs the game from the title screen to the start of frame `end` at speed
// `digit`, with no key during play, and gives the video accesses made.
work run_to(char digit, long end) {
  auto script = bench::own_file("pace.keys");
  std::ofstream(script) << "at 0 key space\nat 0 key " << digit << "\nend " << end << "\n";
  std::vector<std::string> words = {"gridfall", "--no-config", "--host",
                                    "headless", "--replay",    script};
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  std::uint64_t far = platform::video_far_accesses, all = platform::video_accesses;
  platform::run(static_cast<int>(argv.size()), argv.data(), gridfall, platform::host_kinds());
  return {platform::video_far_accesses - far, platform::video_accesses - all};
}

// Frames 101 to 300: the starfield, the ship and the crosshair, no cube yet at
// speeds 2 to 9 (it comes at frame 400). Frames 401 to 600 at speed 2 have
// the cube too.
void frame_of_play(benchmark::State& state, char digit, long from, long to) {
  work w{};
  for (auto _ : state) {
    work a = run_to(digit, from), b = run_to(digit, to);
    w = {b.far - a.far, b.all - a.all};
  }
  double frames = static_cast<double>(to - from);
  double plotter = static_cast<double>(w.far) / frames;
  double library = static_cast<double>(w.all - w.far) / frames;
  double ns = plotter * platform::plotter_access_ns + library * platform::library_access_ns;
  state.counters["plotter accesses"] = plotter;
  state.counters["library accesses"] = library;
  state.counters["emulated ms"] = ns / 1e6;
  state.counters["emulated fps (pause 0)"] = 1e9 / ns;
}

} // namespace

BENCHMARK_CAPTURE(frame_of_play, speed0, '0', 101, 191)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frame_of_play, speed1, '1', 101, 191)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frame_of_play, speed2, '2', 101, 301)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frame_of_play, speed2_cube, '2', 401, 601)->Unit(benchmark::kMillisecond);
