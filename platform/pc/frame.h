// The marks that the frame loop leaves at every pass, for the run to follow
// (platform/pc/hooks.h): the beginning of a pass, and its end with the game's
// variables for the trace.
#pragma once

#include <span>

namespace platform {

// A variable of the game, by name, for the trace.
struct field {
  const char* name;
  int value;
};

// The frame loop marks the beginning of every pass ...
void frame_begins();

// ... and its end, after the end test, with the game's variables for the
// trace (asked only while `tracing()` holds) and whether the defeat fired.
bool tracing();
void trace(std::span<const field> fields, bool defeat);
void frame_ends();

} // namespace platform
