#include "platform/hosts/hosts.h"

#include <cstdlib>

#include "platform/hosts/headless.h"
#include "platform/hosts/terminal/terminal.h"
#include "platform/hosts/window/window.h"

namespace platform {

const std::vector<host_kind>& host_kinds() {
  static const std::vector<host_kind> kinds = {
      {"window", open_window, window_option_rows},
      {"terminal", open_terminal, terminal_option_rows},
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
