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
// program of its own that the page drops once it is over), it ends the run
// where it stands (end_stopped_run), and the game's frames are never returned
// to.
[[noreturn]] void stop_run(int status);

// In a program built without exceptions: ends the run that stop_run stopped,
// as the run ends a game that returned, and then never returns. The run's.
[[noreturn]] void end_stopped_run(int status);

} // namespace platform
