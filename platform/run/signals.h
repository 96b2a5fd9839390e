// The signals that ask the program to stop (SIGINT, SIGTERM, SIGHUP). They
// are caught for the whole run, so that it ends at a point where everything
// is whole: the host closed, the terminal or window given back, every output
// ended at a line. The run looks at every frame and key test; a host looks
// while it waits.
#pragma once

namespace platform {

void catch_stop_signals();
void release_stop_signals();

// Ends the run (run_stopped, status 128 + the signal) when one came.
void stop_if_signalled();

} // namespace platform
