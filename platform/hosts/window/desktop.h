// What the window host asks of the X server and of the window manager beyond
// what SDL tells: how to wait for the server, the frame that the window
// manager puts around the window, the part of the screen that windows may
// use, and whether the window is maximised or gone. On another video driver
// each of these does nothing and says so.
#pragma once

#include <SDL.h>

#include <chrono>

namespace platform {

// Sleeps until the X server sends the window something or `until` comes;
// false, without waiting, when SDL does not show the window on X.
bool x11_wait(SDL_Window* window, std::chrono::steady_clock::time_point until);

} // namespace platform
