// What the window's refreshes cost: the real game in a window (SDL's
// offscreen driver, so that only our own work is counted) at the emulated
// PC's pace, three seconds at speed 2 with the ship standing and three in
// play (the ship and the crosshair moving, the beam, torpedoes, the shield),
// in each way of scaling. Per refresh that sent what changed: the window
// pixels scaled and the bytes sent to the window (a 960 x 720 window drawn
// whole is 691,200 pixels and 2,764,800 bytes); and the pictures drawn whole
// and the refreshes that found nothing to send.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/own.h"
#include "game/loop.h"
#include "platform/hosts/hosts.h"
#include "platform/hosts/window/window.h"
#include "platform/run/run.h"

namespace {

// 180 frames of speed 2 after the title and speed screens.
const char* standing = "at 0 key space\nat 0 key 2\nend 181\n";
const char* in_play = "at 0 key space\nat 0 key 2\n"
                      "at 5 key left\nat 10 key j\nat 20 key up\nat 30 key space\n"
                      "at 40 key s\nat 60 key k\nat 70 key k\nat 80 key up\nat 90 key right\n"
                      "at 100 key s\nat 110 key i\nat 120 key space\nat 130 key up\n"
                      "at 140 key left\nat 150 key up\nat 160 key space\nend 181\n";

void refreshes(benchmark::State& state, const char* script, std::vector<std::string> mode) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_RENDER_DRIVER", "software", 1);
  auto keys = bench::own_file("refresh.keys");
  std::ofstream(keys) << script;
  std::vector<std::string> words = {"gridfall", "--no-config", "--host",
                                    "window",   "--replay",    keys};
  words.insert(words.end(), mode.begin(), mode.end());
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  platform::window_counts c;
  for (auto _ : state) {
    platform::run(static_cast<int>(argv.size()), argv.data(), gridfall, platform::host_kinds());
    c = platform::window_costs();
  }
  double sent = static_cast<double>(c.sent);
  state.counters["whole pictures"] = static_cast<double>(c.wholes);
  state.counters["refreshes sent"] = sent;
  state.counters["refreshes idle"] = static_cast<double>(c.idle);
  state.counters["pixels scaled/refresh"] = sent > 0 ? c.pixels_scaled / sent : 0;
  state.counters["bytes sent/refresh"] = sent > 0 ? c.bytes_sent / sent : 0;
}

} // namespace

BENCHMARK_CAPTURE(refreshes, standing_sharp, standing, {})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(refreshes, standing_nearest, standing, {"--scale-mode", "nearest"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(refreshes, standing_integer, standing, {"--integer-scale"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(refreshes, standing_crt, standing, {"--scale-mode", "crt"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(refreshes, play_sharp, in_play, {})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(refreshes, play_nearest, in_play, {"--scale-mode", "nearest"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(refreshes, play_integer, in_play, {"--integer-scale"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(refreshes, play_crt, in_play, {"--scale-mode", "crt"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
