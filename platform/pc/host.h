// What the stand-in PC shows its picture on and takes its keys from. A host
// (headless, window, terminal or web) is attached from outside; the run-time
// services call it at every sync point. Nothing here knows which host it is.
#pragma once

#include <cstdlib>

namespace platform {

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
  // The game has ended a frame, and the run has taken its trace line and
  // shots: a host that keeps pictures of the frames (a video) takes one.
  virtual void frame_ends() {}
  // The run is over after `frames` frames: the game has returned or the run
  // was stopped.
  virtual void finished(long frames) { (void)frames; }
  // In a program built without C++ exceptions, once a run that was stopped
  // inside the game has ended (the host told it is finished): gives up the
  // program for good, the game's frames and the host's own below them never
  // returned to. Only the host of such a build needs one of its own.
  [[noreturn]] virtual void park() { std::abort(); }
};

// The host that the PC shows its picture on; null: none (nothing is shown,
// no key comes but from the hooks).
void attach_host(host* shown_on);
host* attached_host();

} // namespace platform
