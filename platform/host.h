// A host shows the picture and delivers keys: headless, window or terminal.
// The run-time calls it at every sync point (a keyboard call or a pause).
#pragma once

#include <memory>
#include <string>

namespace platform {

struct options;

struct host {
  virtual ~host() = default;
  // The game tests the keyboard: settle the time, show the picture when a
  // refresh is due and put the keys seen so far into the keyboard buffer.
  virtual void sync() {}
  // The game pauses for `milliseconds`; keys that come meanwhile go into the
  // buffer.
  virtual void pause(unsigned milliseconds) { (void)milliseconds; }
  // The game waits for a key and the buffer is empty: block until one is in
  // it. False when none can come (the run then stops).
  virtual bool wait_key() { return false; }
  // The game has put the display back into text mode.
  virtual void text_mode() {}
  // The run is over: the game has returned or the run was stopped.
  virtual void finished() {}
};

// Each host's opener gives the host, or null with `why` set.
std::unique_ptr<host> open_headless(const options& opts, std::string& why);
std::unique_ptr<host> open_window(const options& opts, std::string& why);
std::unique_ptr<host> open_terminal(const options& opts, std::string& why);

} // namespace platform
