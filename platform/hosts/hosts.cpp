#include "platform/hosts/hosts.h"

#include <cstdlib>

#include "platform/hosts/headless.h"
#ifdef __EMSCRIPTEN__
#include "platform/hosts/web/web.h"
#elif defined(_WIN32)
#include "platform/hosts/window/settings.h"
#include "platform/hosts/window/window.h"
#else
#include "platform/hosts/terminal/terminal.h"
#include "platform/hosts/window/settings.h"
#include "platform/hosts/window/window.h"
#endif

namespace platform {

namespace {

#ifdef __EMSCRIPTEN__
// A page is all that the web build has.
std::unique_ptr<host> open_auto(const options& opts, std::string& why) {
  return open_web(opts, why);
}

constexpr host_kind kinds[] = {
    {"auto", open_auto, nullptr},         {"web", open_web, nullptr},
    {"window", nullptr, nullptr},         {"terminal", nullptr, nullptr},
    {"headless", open_headless, nullptr},
};
#elif defined(_WIN32)
// Windows has the window, and no terminal (libchafa needs GLib).
std::unique_ptr<host> open_auto(const options& opts, std::string& why) {
  return open_window(opts, why);
}

constexpr host_kind kinds[] = {
    {"auto", open_auto, nullptr},
    {"window", open_window, declare_window},
    {"terminal", nullptr, nullptr},
    {"headless", open_headless, nullptr},
};
#else
bool named(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

// The window when a display is named, else the terminal; when neither can
// be had, both reasons.
std::unique_ptr<host> open_auto(const options& opts, std::string& why) {
  std::string window_why = "no display (DISPLAY and WAYLAND_DISPLAY name none)";
  if (named("DISPLAY") || named("WAYLAND_DISPLAY")) {
    if (auto opened = open_window(opts, window_why)) return opened;
  }
  auto opened = open_terminal(opts, why);
  if (!opened) why = window_why + "; " + why;
  return opened;
}

constexpr host_kind kinds[] = {
    {"auto", open_auto, nullptr},
    {"window", open_window, declare_window},
    {"terminal", open_terminal, declare_terminal},
    {"headless", open_headless, nullptr},
};
#endif

} // namespace

std::span<const host_kind> host_kinds() {
  return kinds;
}

} // namespace platform
