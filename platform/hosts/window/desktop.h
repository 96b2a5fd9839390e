// What the window host asks of the X server and of the window manager beyond
// what SDL tells: how to wait for the server, the frame that the window
// manager puts around the window, the part of the screen that windows may
// use, and whether the window is maximised or gone. On another video driver
// each of these does nothing and says so.
#pragma once

#include <SDL.h>

#include <chrono>

namespace platform {

// Sleeps until the X server sends the window something or `until` comes, and
// says which; without waiting, that it does not show the window on X.
enum class x11_woken { not_on_x, by_time, by_server };
x11_woken x11_wait(SDL_Window* window, std::chrono::steady_clock::time_point until);

// The frame that the window manager puts around the window: its title bar
// and borders, in pixels. Before the window is shown the window manager is
// asked what it will be (and its answer waited for, two seconds at most);
// none without a window manager that says.
struct frame_extents {
  int left = 0, right = 0, top = 0, bottom = 0;
};
frame_extents x11_frame(SDL_Window* window);

// Whether `event` (one of SDL's SDL_SYSWMEVENT) says that the window
// manager has set the window's frame anew: when it answers late, or when it
// starts after the window was opened.
bool x11_frame_changed(SDL_Window* window, const SDL_Event& event);

// Whether `event` (one of SDL's SDL_SYSWMEVENT) says that the window has been
// destroyed, which another program can do.
bool x11_destroyed(SDL_Window* window, const SDL_Event& event);

} // namespace platform
