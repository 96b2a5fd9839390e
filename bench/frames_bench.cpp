// How fast the game itself runs on this machine: whole headless runs of a
// fixed number of frames, and the plotter on its own.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "bench/own.h"
#include "draw/plotter.h"
#include "game/loop.h"
#include "platform/hosts/hosts.h"
#include "platform/pc/hooks.h"
#include "platform/pc/host.h"
#include "platform/pc/stop.h"
#include "platform/run/run.h"

namespace {

void run_frames(benchmark::State& state, const char* speed) {
  std::string script = bench::own_file("speed-" + std::string(speed) + ".keys");
  std::ofstream(script) << "at 0 key space\nat 0 key " << speed << "\nat 50 key k\nat 60 key i\n"
                        << "at 70 key space\nat 80 key up\nend " << state.range(0) + 1 << "\n";
  std::vector<std::string> words = {"gridfall", "--no-config", "--host",
                                    "headless", "--replay",    script};
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  for (auto _ : state)
    platform::run(static_cast<int>(argv.size()), argv.data(), gridfall, platform::host_kinds());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void speed_0(benchmark::State& state) {
  run_frames(state, "0");
}
void speed_2(benchmark::State& state) {
  run_frames(state, "2");
}

void plotter(benchmark::State& state) {
  std::int16_t x = 0, y = 0;
  for (auto _ : state) {
    mp(x, y, 3);
    x = static_cast<std::int16_t>((x + 7) % 320);
    y = static_cast<std::int16_t>((y + 3) % 200);
  }
  state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(speed_0)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(speed_2)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(plotter);
