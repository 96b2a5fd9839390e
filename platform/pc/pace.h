// The pace of the PC the game was made for. The game has no clock of its own:
// a frame lasts as long as its drawing takes plus its pause. A modern
// processor draws a frame in microseconds, so the hosts that show the game to
// a person run it on an emulated PC instead: every access to video memory
// costs that machine time, so do the pauses, and at every sync point (a
// keyboard call or a pause) the host sleeps until the real clock has caught
// up with the emulated one.
#pragma once

#include <chrono>
#include <cstdint>

namespace platform {

// What one access to video memory costs the default machine, a PC/XT-class
// 8088 with a CGA card, in nanoseconds.
//
// The plotter: the speed table was made so that speed 2 (no pause, 100 stars)
// runs at about 60 frames a second on such a machine. A frame of speed 2 with
// the ship standing makes 467 plotter accesses on average and no library
// access (bench/pace_bench.cpp, "speed2": the stars erased and drawn, the ship
// and the crosshair drawn, two accesses a pixel), so one access costs
// 1/60 s / 467 = 35.7 us. That stands for the whole frame's work on the 8088,
// the game's own arithmetic around each pixel included. Speeds 0 and 1 (25
// and 50 stars, 192 and 279 accesses) then run at about 146 and 100 frames a
// second.
inline constexpr double plotter_access_ns = 35'700;
//
// The graphics library: its routines are machine code that moves whole bytes,
// where ours read and write each pixel (two accesses a pixel, eight a byte).
// A period library clears the CGA screen in about 25 ms and copies a byte of
// an image in about 10 us; per access of ours that is about 1.2 us. The cube's
// move every fifth frame (two 49 x 49 images, 9604 accesses) then costs about
// 12 ms, and clearing the screen 20 ms.
inline constexpr double library_access_ns = 1'200;

class pace {
public:
  using clock = std::chrono::steady_clock;

  // `cpu` is the emulated machine's speed as a factor of the default one; 0
  // drops the emulation, so that only the real work and the pauses take time.
  // A virtual pace keeps no real time at all: everything is due at once, and
  // only the emulated machine's own time goes on (moment()).
  pace(double cpu, bool virtual_clock);

  // Charges the work done on video memory since the last charge and gives the
  // real moment at which the emulated machine has done it.
  clock::time_point work();
  // Charges the work, then a pause of `milliseconds`; gives its end.
  clock::time_point pause(unsigned milliseconds);
  // The game has waited for a key until now: the machine was idle meanwhile,
  // so its clock takes up from the present.
  void idle();
  // The player has held the game for `held` of real time: the machine was
  // held with it, so none of that time is its own, and it neither falls
  // behind nor catches up for it afterwards.
  void hold(std::chrono::nanoseconds held);

  bool is_virtual() const { return virtual_; }

  // Where the emulated machine stands, as the time since the pace began: the
  // work charged and the pauses, the same on the virtual clock as on the
  // paced one; on the paced clock also the time it stood idle in key waits
  // and any time it fell behind the real clock, never the time it was held
  // (hold).
  std::chrono::nanoseconds moment() const { return due_ - start_; }

  // The emulated time that the given accesses cost at speed factor `cpu`.
  static std::chrono::nanoseconds cost(std::uint64_t plotter, std::uint64_t library, double cpu);

private:
  // How far the emulated machine may fall behind the real clock and still
  // catch up (jitter of the sleeps); beyond that the lost time is let go.
  std::chrono::nanoseconds slack_;
  double cpu_;
  bool virtual_;
  clock::time_point start_, due_;
  std::uint64_t far_seen_, all_seen_;
};

} // namespace platform
