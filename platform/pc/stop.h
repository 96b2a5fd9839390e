// How a run is stopped from deep inside the game: thrown from a key wait, a
// pause or a frame mark when the key script is used up, the window was closed
// or a signal came, and caught by the run around the game.
#pragma once

namespace platform {

struct run_stopped {
  int status = 0;
};

} // namespace platform
