// What the window host asks of a display before SDL does, where SDL would
// wait for ever or fall over: whether an X server answers at all (Xlib waits
// for its first answer with no limit, so a stopped server would hang the
// start in silence), and whether a Wayland compositor has an input seat
// (SDL before 2.30 crashes inside SDL_Init under one that has none, as a
// headless compositor has). Each question is bounded in time, and a stop
// signal ends the wait.
#pragma once

#include <chrono>
#include <string>

namespace platform {

// How long the start waits for a display's first answer. A server on this
// machine answers within milliseconds, and one at the end of a slow remote
// link within a second or so.
inline constexpr auto display_answer_limit = std::chrono::seconds(5);

enum class display_answer {
  answers,     // it answered (or refused or closed: SDL says what it says)
  silent,      // it took the connection but did not answer within the limit
  unreachable, // nothing takes the connection: SDL says why
  stopped,     // a stop signal came while waiting
};

// The X server that `display` names, in DISPLAY's form ([host]:N[.S]): it is
// sent the opening of a connection, which every server answers at once,
// with a welcome or a refusal.
display_answer x11_answers(const std::string& display, std::chrono::milliseconds limit);

// The Wayland compositor that WAYLAND_DISPLAY and XDG_RUNTIME_DIR name, as
// libwayland finds it: `seat` gets whether it offers wl_seat (keyboards,
// pointers, touch).
display_answer wayland_answers(std::chrono::milliseconds limit, bool& seat);

// Whether SDL's video on Wayland, as linked, crashes without an input seat
// (it does before 2.30).
bool sdl_needs_a_seat();

} // namespace platform
