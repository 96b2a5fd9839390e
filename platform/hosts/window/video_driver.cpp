#include "platform/hosts/window/video_driver.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/hosts/window/probe.h"
#include "platform/hosts/window/window.h"
#include "platform/run/quote.h"
#include "platform/run/run.h"
#include "platform/run/signals.h"

namespace platform {

namespace {

// The value of `variable` as the messages name it: DISPLAY=:1.
std::string named_as(const char* variable) {
  const char* value = std::getenv(variable);
  return std::string(variable) + "=" + printable(value ? value : "");
}

} // namespace

// The video drivers to try, in SDL_VIDEODRIVER's form: the user's, else
// those of the displays that the environment names (X11 first); SDL would
// otherwise fall back to a window that nobody sees. Each display is asked
// first whether it answers at all, and a Wayland one whether it has the
// input seat that SDL needs; one that does not is passed over, said so
// when it would have been tried first, and a Wayland display passed over
// so is tried on X11 when a DISPLAY is named (Xwayland). False, with `why`,
// when no display is left.
bool choose_video_driver(std::string& why) {
  std::vector<std::string> drivers;
  const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (hint) {
    std::string list = hint;
    for (std::size_t at = 0; at <= list.size();) {
      std::size_t comma = std::min(list.find(',', at), list.size());
      if (comma > at) drivers.push_back(list.substr(at, comma - at));
      at = comma + 1;
    }
  } else {
    for (auto [variable, driver] : {std::pair{"DISPLAY", "x11"}, {"WAYLAND_DISPLAY", "wayland"}}) {
      const char* value = std::getenv(variable);
      if (!value || !*value) continue;
      // Wayland finds a display that is not a path in XDG_RUNTIME_DIR.
      const char* runtime = std::getenv("XDG_RUNTIME_DIR");
      if (driver == std::string("wayland") && *value != '/' && !(runtime && *runtime)) continue;
      drivers.push_back(driver);
    }
  }
  if (drivers.empty()) {
    why = "no display (DISPLAY and WAYLAND_DISPLAY name none)";
    return false;
  }
  auto is = [](const std::string& driver, const char* name) {
    return SDL_strcasecmp(driver.c_str(), name) == 0;
  };
  const char* x_display = std::getenv("DISPLAY");
  bool x_named = x_display && *x_display;
  std::vector<std::string> kept, passed;
  for (std::size_t i = 0; i < drivers.size(); ++i) {
    const auto& driver = drivers[i];
    auto answer = display_answer::answers;
    bool seat = true;
    if (is(driver, "x11") && x_named) {
      answer = x11_answers(x_display, display_answer_limit);
    } else if (is(driver, "wayland") && sdl_needs_a_seat()) {
      answer = wayland_answers(display_answer_limit, seat);
    }
    // A stop signal while waiting ends the run as it would have ended it
    // in play; nothing has been opened or written yet.
    if (answer == display_answer::stopped) end_run_now(128 + stop_signal());
    bool x11 = is(driver, "x11");
    if (answer == display_answer::silent) {
      passed.push_back((x11 ? "the X server at " + named_as("DISPLAY")
                            : "the Wayland display at " + named_as("WAYLAND_DISPLAY")) +
                       " did not answer within " +
                       std::to_string(std::chrono::seconds(display_answer_limit).count()) +
                       " seconds");
      continue;
    }
    if (answer == display_answer::answers && !seat) {
      SDL_version linked;
      SDL_GetVersion(&linked);
      passed.push_back("the Wayland display at " + named_as("WAYLAND_DISPLAY") +
                       " has no input seat, without which SDL " + std::to_string(linked.major) +
                       "." + std::to_string(linked.minor) + "." + std::to_string(linked.patch) +
                       " crashes (2.30 does not)");
      bool x11_listed = std::any_of(drivers.begin(), drivers.end(),
                                    [&](const std::string& d) { return is(d, "x11"); });
      if (x_named && !x11_listed) drivers.push_back("x11");
      continue;
    }
    if (kept.empty() && !passed.empty()) {
      for (const auto& reason : passed)
        std::fprintf(stderr, "gridfall: %s: trying %s\n", reason.c_str(),
                     x11                     ? "X11"
                     : is(driver, "wayland") ? "Wayland"
                                             : driver.c_str());
    }
    kept.push_back(driver);
  }
  if (kept.empty()) {
    why.clear();
    for (const auto& reason : passed) why += (why.empty() ? "" : "; ") + reason;
    return false;
  }
  if (hint && passed.empty()) return true;
  std::string list;
  for (const auto& driver : kept) list += (list.empty() ? "" : ",") + driver;
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, list.c_str(), SDL_HINT_OVERRIDE);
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
