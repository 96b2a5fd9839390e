// How the run watches the stand-in PC from the side: a key script feeds keys,
// a recording notes them, shots are taken on key waits, the clock's seed is
// given, and the trace and the frame count follow the marks that the frame
// loop leaves (platform/pc/frame.h). The run installs them; nothing here
// knows which run it is.
#pragma once

#include <cstdint>
#include <ctime>
#include <span>

#include "platform/pc/frame.h"

namespace platform {

// Each hook may be null; none changes what the game sees, except that
// `supply_key` and `clock` stand for the keyboard and the clock.
struct run_hooks {
  // A key test is about to look at the buffer: due keys may be put in.
  void (*key_test)() = nullptr;
  // A key wait begins (the title, speed, hint and closing screens).
  void (*wait_begins)() = nullptr;
  // A key wait found the buffer empty: put a key into it, or say that none
  // will come from here (false), so that the host is asked.
  bool (*supply_key)() = nullptr;
  // A key left the buffer through a key wait, or was seen by a key test.
  void (*key_taken)(std::uint16_t code) = nullptr;
  void (*key_seen)(std::uint16_t code) = nullptr;
  // What the clock says instead of the calendar time.
  bool (*clock)(std::time_t& now) = nullptr;
  // The frame loop's marks.
  void (*frame_begins)() = nullptr;
  void (*trace)(std::span<const field> fields, bool defeat) = nullptr;
  bool tracing = false;
  void (*frame_ends)() = nullptr;
  // In a program built without C++ exceptions: ends the run that stop_run
  // stopped, where it stands, and never returns (platform/pc/stop.h).
  void (*stopped)(int status) = nullptr;
};
void install_hooks(const run_hooks& hooks);
const run_hooks& hooks();

} // namespace platform
