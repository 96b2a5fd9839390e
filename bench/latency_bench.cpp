// From a key press to the refresh that shows its effect, in a window (SDL's
// offscreen driver) at the emulated PC's pace of speed 2: each frame tests the
// keyboard, draws what a frame of speed 2 draws (467 plotter accesses, about
// 1/60 s on the emulated PC) and, when it took a key, a mark. Keys come from
// another thread at moments that have nothing to do with the frames, as a
// person's do. The time counted runs from the key's arrival to the moment the
// window is sent the first refresh after the frame that drew its mark; the
// frame's own wait for its key test (half a frame on average) is the game's
// rule and is counted too. What an X server then does with the update is not:
// for the time until a player sees it, through X, see x_latency.cpp
// (gridfall_x_latency).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "draw/plotter.h"
#include "platform/hosts/hosts.h"
#include "platform/hosts/window/window.h"
#include "platform/pc/dos.h"
#include "platform/pc/graphics.h"
#include "platform/pc/keyboard.h"
#include "platform/run/run.h"

namespace {

using clock = std::chrono::steady_clock;

std::atomic<clock::rep> pressed{0};
std::mt19937 chance(7);
std::vector<double> latencies; // in ms
int wanted = 0;

Uint32 press(Uint32, void*) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.windowID = platform::window_id();
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = SDLK_UP;
  e.key.keysym.scancode = SDL_SCANCODE_UP;
  pressed = clock::now().time_since_epoch().count();
  SDL_PushEvent(&e);
  // The next press 150 to 250 ms later.
  return 150 + static_cast<Uint32>(chance() % 100);
}

void frames() {
  std::int16_t driver = 1, mode = 1;
  registerbgidriver(CGA_driver);
  initgraph(&driver, &mode, "");
  SDL_InitSubSystem(SDL_INIT_TIMER);
  SDL_TimerID timer = SDL_AddTimer(200, press, nullptr);
  std::int16_t colour = 1;
  std::optional<clock::time_point> drawn, arrived;
  for (long frame = 0; static_cast<int>(latencies.size()) < wanted; ++frame) {
    if (dos::bioskey(1) != 0) {
      dos::bioskey(0);
      arrived = clock::time_point(clock::duration(pressed.load()));
      colour = static_cast<std::int16_t>(colour % 3 + 1);
      for (std::int16_t x = 0; x < 8; ++x) mp(x, 0, colour);
      drawn = clock::now();
    }
    // A frame's drawing: 100 stars moved a row, erased and drawn (467
    // accesses with the mark's).
    for (std::int16_t i = 0; i < 116; ++i) {
      std::int16_t x = static_cast<std::int16_t>(20 + 3 * i % 300), y = frame % 190 + 5;
      mp(x, y, 0);
      mp(x, static_cast<std::int16_t>(y + 1), 3);
    }
    if (drawn && platform::window_costs().last_sent > *drawn) {
      latencies.push_back(
          std::chrono::duration<double, std::milli>(platform::window_costs().last_sent - *arrived)
              .count());
      drawn.reset();
    }
  }
  SDL_RemoveTimer(timer);
}

void latency(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_RENDER_DRIVER", "software", 1);
  wanted = static_cast<int>(state.range(0));
  std::vector<std::string> words = {"gridfall", "--no-config", "--host", "window"};
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  for (auto _ : state) {
    latencies.clear();
    platform::run(static_cast<int>(argv.size()), argv.data(), frames, platform::host_kinds());
  }
  std::sort(latencies.begin(), latencies.end());
  auto at = [&](double q) {
    return latencies[static_cast<std::size_t>(q * (latencies.size() - 1))];
  };
  state.counters["median ms"] = at(0.5);
  state.counters["p90 ms"] = at(0.9);
  state.counters["max ms"] = latencies.back();
  state.counters["median refreshes"] = at(0.5) / (1000.0 / 60);
  state.counters["samples"] = static_cast<double>(latencies.size());
}

} // namespace

BENCHMARK(latency)->Arg(120)->Iterations(1)->Unit(benchmark::kMillisecond);
