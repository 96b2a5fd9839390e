// Which of SDL's video drivers the window is shown by, and whether there is
// a display for it: on Linux the X server or the Wayland compositor that the
// environment names (video_driver.cpp), on Windows the desktop
// (video_driver_windows.cpp).
#pragma once

#include <string>

namespace platform {

// Sets SDL's video drivers to those of the displays that there are, unless
// SDL_VIDEODRIVER chooses; false, with why, when there is none.
bool choose_video_driver(std::string& why);

// Why SDL has no video, once it said so: `chosen_here`, when the program
// chose the drivers (choose_video_driver()).
std::string no_display(bool chosen_here);

} // namespace platform
