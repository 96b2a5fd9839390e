#include "platform/hosts/hosts.h"

#include <cstdlib>

#include "platform/hosts/headless.h"
#ifdef __EMSCRIPTEN__
#include "platform/hosts/web/web.h"
#else
#include "platform/hosts/window/window.h"
#endif

namespace platform {

const std::vector<host_kind>& host_kinds() {
  static const std::vector<host_kind> kinds = {
#ifdef __EMSCRIPTEN__
      {"web", open_web, nullptr},
      {"window", nullptr, nullptr},
#else
      {"window", open_window, window_option_rows},
#endif
      {"terminal", nullptr, nullptr},
      {"headless", open_headless, nullptr},
  };
  return kinds;
}

namespace {

std::unique_ptr<host> open_kind(std::string_view name, const options& opts, std::string& why) {
  for (const auto& kind : host_kinds()) {
    if (kind.name != name) continue;
    if (kind.open) return kind.open(opts, why);
    why = "the " + std::string(name) + " host is not built yet";
    return nullptr;
  }
  why = "there is no " + std::string(name) + " host";
  return nullptr;
}

bool named(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

} // namespace

std::unique_ptr<host> open_host(const options& opts, std::string& why) {
  if (opts.host != "auto") return open_kind(opts.host, opts, why);
#ifdef __EMSCRIPTEN__
  return open_kind("web", opts, why); // a page is all that the web build has
#endif
  std::string window_why;
  std::unique_ptr<host> opened;
  if (named("DISPLAY") || named("WAYLAND_DISPLAY")) opened = open_kind("window", opts, window_why);
  if (!opened) opened = open_kind("terminal", opts, why);
  if (!opened && !window_why.empty()) why = window_why + "; " + why;
  if (!opened && window_why.empty())
    why = "no display (DISPLAY and WAYLAND_DISPLAY name none); " + why;
  return opened;
}

} // namespace platform
