// The signals that ask the program to stop (SIGINT, SIGTERM, SIGHUP). They
// are caught for the whole run, so that it ends at a point where everything
// is whole: the host closed, the terminal or window given back, every output
// ended at a line. The run looks at every frame and key test; a host looks
// while it waits.
#pragma once

#include <chrono>

namespace platform {

void catch_stop_signals();
void release_stop_signals();

// Stops the run (stop_run, status 128 + the signal) when one came.
void stop_if_signalled();

// The stop signal that came, or 0.
int stop_signal();

// How long a run that a stop signal ends may wait on a connection that
// stalls.
inline constexpr auto stall_grace = std::chrono::milliseconds(500);

// The host's connection to something that may stop answering while the
// connection stays open (an X server that is stopped, or behind a stalled
// link), which the host's library waits on in the kernel, signals or not;
// -1 for none. When a stop signal has come and the run has not ended within
// stall_grace, the connection is shut down, so that every wait on it fails at
// once and the run can end with its outputs whole (the host ends it there,
// platform/run/run.h's end_run_now()). The run's end forgets it.
void cut_when_stalled(int fd);

// Whether the connection was shut down so.
bool cut_for_stall();

} // namespace platform
