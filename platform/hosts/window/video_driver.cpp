#include "platform/hosts/window/video_driver.h"

#include <SDL.h>

#include <cstdlib>

#include "platform/hosts/window/window.h"
#include "platform/run/quote.h"

namespace platform {

// A window on the display that the environment names; SDL would otherwise
// fall back to a window that nobody sees. SDL_VIDEODRIVER still chooses.
bool choose_video_driver(std::string& why) {
  if (SDL_GetHint(SDL_HINT_VIDEODRIVER)) return true;
  std::string drivers;
  for (auto [variable, driver] : {std::pair{"DISPLAY", "x11"}, {"WAYLAND_DISPLAY", "wayland"}}) {
    const char* value = std::getenv(variable);
    if (!value || !*value) continue;
    // Wayland finds a display that is not a path in XDG_RUNTIME_DIR.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (driver == std::string("wayland") && *value != '/' && !(runtime && *runtime)) continue;
    drivers += std::string(drivers.empty() ? "" : ",") + driver;
  }
  if (drivers.empty()) {
    why = "no display (DISPLAY and WAYLAND_DISPLAY name none)";
    return false;
  }
  SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  return true;
}

// Why SDL has no video: when the program chose the drivers from the
// environment, no display answers where it says; else SDL's word, with the
// displays that the environment names.
std::string no_display(bool chosen_here) {
  std::string named;
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(variable);
    if (!value || !*value) continue;
    named += std::string(named.empty() ? "" : ", ") + variable + "=" + printable(value);
  }
  if (chosen_here) return "no display answers at " + named;
  return std::string(SDL_GetError()) + " (" + (named.empty() ? "no display named" : named) + ")";
}

bool window_suits(std::string& why) {
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return true;
  }
  why = "no display (DISPLAY and WAYLAND_DISPLAY name none)";
  return false;
}

} // namespace platform
