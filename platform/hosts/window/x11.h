// What the window host asks of the X server itself, when SDL shows the window
// on one; on another video driver each of these does nothing and says so.
#pragma once

#include <SDL.h>

namespace platform {

// Watches the window's connection to the X server: when the server goes away,
// Xlib tells us instead of ending the program (and leaving it in SDL's
// teardown, which would wait for ever for the dead server's answer).
// The connection is also the one that a stop signal cuts when the server
// stops answering (platform/run/signals.h).
void x11_watch(SDL_Window* window);

// The window is gone: its connection is watched no more.
void x11_unwatch();

// Another program has destroyed the watched window (the server said so when
// a request named it).
bool x11_window_gone();

// The connection to the X server is lost: nothing more may be asked of SDL's
// video, not even to close the window.
bool x11_lost();

// Makes a round trip to the X server, so that a lost connection is known
// before the window is closed. False when it is lost.
bool x11_alive(SDL_Window* window);

// Whether a window manager looks after the windows (one that says so, as
// window managers do); false when SDL does not show the window on X.
bool x11_window_manager(SDL_Window* window);

// The window's size as the X server has it, which is what is seen; false
// when SDL does not show the window on X.
bool x11_window_size(SDL_Window* window, int& width, int& height);

} // namespace platform
