// What the page asks of the run in progress, beside what the host tells it.
#include <emscripten/em_macros.h>

#include "platform/run/run.h"

// The frames played to their end so far: a recording that the page saves
// mid-game ends at the frame after them, so that its replay stops where the
// game stood.
extern "C" EMSCRIPTEN_KEEPALIVE double gridfall_frames_done() {
  return static_cast<double>(platform::frames_done());
}
