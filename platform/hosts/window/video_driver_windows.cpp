// The window on Windows: SDL's own video driver for Windows, on the desktop
// of the session that the program runs in. Only a program without one (a
// service) has no display.
#include "platform/hosts/window/video_driver.h"

#include <windows.h>

#include <SDL.h>

#include "platform/hosts/window/window.h"

namespace platform {

namespace {

// Whether the program's window station is one that the user sees.
bool on_a_desktop() {
  USEROBJECTFLAGS flags{};
  HWINSTA station = ::GetProcessWindowStation();
  if (!station || !::GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, nullptr))
    return true;
  return (flags.dwFlags & WSF_VISIBLE) != 0;
}

} // namespace

bool choose_video_driver(std::string& why) {
  if (on_a_desktop()) return true;
  why = "no desktop (the program runs in a session that shows no windows)";
  return false;
}

std::string no_display(bool) {
  return SDL_GetError();
}

bool window_suits(std::string& why) {
  return choose_video_driver(why);
}

} // namespace platform
