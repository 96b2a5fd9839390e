// Where the window goes on the desktop and how large it is: as it opens, from
// its options and the frame that the window manager puts around it, and as
// it is left, for the next run. Every size and place is kept inside the
// usable area of a display (less its panels), frame and all.
#pragma once

#include <SDL.h>

#include <string>

#include "platform/hosts/window/desktop.h"
#include "platform/hosts/window/settings.h"

namespace platform {

// Where the window opens and how large, as the frame's corner and the
// window's size: --scale, else the size that the last run left, else the
// default; none larger than the room that the usable area leaves once the
// frame is around it, a larger one shrunk to the largest that fits (and for
// --scale, said in `note`). Its frame where the last run left it, else in the
// middle, and wholly inside the usable area.
SDL_Rect window_place(const window_options& opts, const frame_extents& frame, std::string& note);

// `left` with the window as it stands: its frame's corner, which puts the
// next window where this one is, and its size, no larger than the room that
// its display leaves for it.
window_options as_left(SDL_Window* window, const frame_extents& frame, window_options left);

} // namespace platform
