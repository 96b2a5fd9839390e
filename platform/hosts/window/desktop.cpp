#include "platform/hosts/window/desktop.h"

#include <SDL_syswm.h>

#include <poll.h>

#include <algorithm>

#include "platform/hosts/window/x11.h"

namespace platform {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

Display* display_of(SDL_Window* window, Window* id = nullptr) {
  if (!window || x11_lost()) return nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  if (id) *id = info.info.x11.window;
  return info.info.x11.display;
}

} // namespace

bool x11_wait(SDL_Window* window, std::chrono::steady_clock::time_point until) {
  Display* display = display_of(window);
  if (!display) return false;
  // What Xlib has read already is not waited for.
  XFlush(display);
  if (XEventsQueued(display, QueuedAlready) > 0) return true;
  auto left = std::max(until - std::chrono::steady_clock::now(), std::chrono::nanoseconds(0));
  auto seconds = std::chrono::floor<std::chrono::seconds>(left);
  timespec timeout{static_cast<time_t>(seconds.count()),
                   static_cast<long>(std::chrono::nanoseconds(left - seconds).count())};
  pollfd connection{ConnectionNumber(display), POLLIN, 0};
  ppoll(&connection, 1, &timeout, nullptr);
  return true;
}

#else

bool x11_wait(SDL_Window*, std::chrono::steady_clock::time_point) {
  return false;
}

#endif

} // namespace platform
