// What the stand-in PC is plugged into. A host shows its picture and brings
// its keys; the run watches from the side through hooks (a key script feeds
// keys, a recording notes them, shots are taken on key waits) and through the
// marks that the frame loop leaves at every pass. Nothing here knows which
// host or which run it is: both are attached from outside.
#pragma once

#include <cstdint>
#include <ctime>
#include <span>

namespace platform {

// A host shows the picture and delivers keys: headless, window, terminal or
// web. The run-time services call it at every sync point.
struct host {
  virtual ~host() = default;
  // The game tests the keyboard: settle the time, show the picture when a
  // refresh is due and put the keys seen so far into the keyboard buffer.
  virtual void sync() {}
  // The game is about to take a key (bioskey(0) or getch). With the buffer
  // empty it waits for one (the title, speed, hint and closing screens), and
  // the next key to come ends the wait, whatever it is.
  virtual void wait_begins() {}
  // The game pauses for `milliseconds`; keys that come meanwhile go into the
  // buffer.
  virtual void pause(unsigned milliseconds) { (void)milliseconds; }
  // The game waits for a key and the buffer is empty: block until one is in
  // it. False when none can come (the run then stops).
  virtual bool wait_key() { return false; }
  // The game has put the display back into text mode.
  virtual void text_mode() {}
  // The run is over after `frames` frames: the game has returned or the run
  // was stopped.
  virtual void finished(long frames) { (void)frames; }
};

// The host that the PC shows its picture on; null: none (nothing is shown,
// no key comes but from the hooks).
void attach_host(host* shown_on);
host* attached_host();

// A variable of the game, by name, for the trace.
struct field {
  const char* name;
  int value;
};

// The run's hooks. Each may be null; none changes what the game sees, except
// that `supply_key` and `clock` stand for the keyboard and the clock.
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
  // The frame loop's marks (see below).
  void (*frame_begins)() = nullptr;
  void (*trace)(std::span<const field> fields, bool defeat) = nullptr;
  bool tracing = false;
  void (*frame_ends)() = nullptr;
};
void install_hooks(const run_hooks& hooks);
const run_hooks& hooks();

// The frame loop marks the beginning of every pass ...
void frame_begins();

// ... and its end, after the end test, with the game's variables for the
// trace (asked only while `tracing()` holds) and whether the defeat fired.
bool tracing();
void trace(std::span<const field> fields, bool defeat);
void frame_ends();

// Thrown from a key wait, a pause or a frame mark when the run must stop: the
// key script is used up, or the window was closed.
struct run_stopped {
  int status = 0;
};

} // namespace platform
