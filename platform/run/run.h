// A run of the program: the command line, the key script, the host and the
// outputs, set up around one call of the game.
#pragma once

#include <span>

#include "platform/run/options.h"

namespace platform {

// What films a run for --video: the host that the run opened, with the video
// beside it, or null, with `why`, when the video's file cannot be made.
// `replay`: the keys come from a key script. The hosts' (film_run in
// platform/hosts/shared/filmed.h), handed to the run as the hosts are.
using host_filmer = std::unique_ptr<host> (*)(std::unique_ptr<host> shown, const options& run,
                                              bool replay, std::string& why);

// Runs `game` on one of `hosts` under the options of the command line and
// returns the exit status. The options are the platform's own; the game reads
// none. Without `film`, --video is refused.
int run(int argc, char** argv, void (*game)(), std::span<const host_kind> hosts,
        host_filmer film = nullptr);

// An output that a host writes for the run (the video) could not be written
// to its end; the fault has been told. The run ends with status 1.
void output_failed();

// Ends the run and the program at once with `status`, from where a host
// cannot go back to its caller (its display's library, inside a call on a
// connection that broke): the outputs are ended as the run ends them, and
// nothing else is run, neither the host's teardown nor the program's.
[[noreturn]] void end_run_now(int status);

// The frames that the run in progress has played to their end: a recording
// saved now ends at the frame after them (the web page saves one mid-game).
long frames_done();

} // namespace platform
