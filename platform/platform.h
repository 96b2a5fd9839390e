// The door between the game and the machine it runs on: the command line,
// the host, and the marks that the frame loop leaves for the trace and shots.
#pragma once

#include <span>

namespace platform {

// Runs `game` under the options of the command line and returns the exit
// status. The options are the platform's own; the game reads none.
int run(int argc, char** argv, void (*game)());

// The frame loop marks the beginning of every pass ...
void frame_begins();

// ... and its end, after the end test, with the game's variables for the
// trace (asked only while `tracing()` holds) and whether the defeat fired.
struct field {
  const char* name;
  int value;
};
bool tracing();
void trace(std::span<const field> fields, bool defeat);
void frame_ends();

} // namespace platform
