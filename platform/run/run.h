// A run of the program: the command line, the key script, the host and the
// outputs, set up around one call of the game.
#pragma once

#include <span>

#include "platform/run/options.h"

namespace platform {

// Runs `game` on one of `hosts` under the options of the command line and
// returns the exit status. The options are the platform's own; the game reads
// none.
int run(int argc, char** argv, void (*game)(), std::span<const host_kind> hosts);

// The frames that the run in progress has played to their end: a recording
// saved now ends at the frame after them (the web page saves one mid-game).
long frames_done();

} // namespace platform
