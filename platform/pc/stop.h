// How a run is stopped from deep inside the game: from a key wait, a pause or
// a frame mark when the key script is used up, the window was closed or a
// signal came.
#pragma once

namespace platform {

// What a run stopped by stop_run throws through the game's frames, to the run
// around the game, in a program built with C++ exceptions.
struct run_stopped {
  int status = 0;
};

// Stops the run with exit status `status`. Built with C++ exceptions, it
// throws run_stopped. Built without them (the web build, where each game is a
// program of its own that the page drops once it is over), the run's hook
// `stopped` (platform/pc/hooks.h) ends the run where it stands, and the
// game's frames are never returned to; with no run to end it, the program
// aborts.
[[noreturn]] void stop_run(int status);

} // namespace platform
