// The window's icon, which the desktop shows for it (in a taskbar, a window
// switcher, the title bar): the ship on the game's black sky, as
// tools/gridfall_icon.cpp draws it at build time for the desktop's icon
// files. The build keeps the 64-pixel one in the program, as its PNG bytes.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>

namespace platform {

extern const std::uint8_t window_icon_png[];
extern const std::size_t window_icon_png_size;

// The icon as a surface of its own, or null when it cannot be had.
SDL_Surface* window_icon();

} // namespace platform
