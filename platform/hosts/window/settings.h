// The window's options and the settings it remembers from one run to the
// next: its size and place, full screen and the scaling. The rows are the
// window's own in the option table (platform/run/options.h); the values stay
// here, where the window reads them when it opens and leaves them as it
// closes, for the settings file.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "platform/hosts/shared/scale.h"
#include "platform/run/options.h"

namespace platform {

struct window_settings {
  int scale = 0; // --scale N; 0: the default window size
  scaling mode = scaling::sharp;
  bool integer_scale = false;
  bool fullscreen = false;
  // The window as the last run left it: its size, 0 for the default (--scale
  // wins), and its place on the desktop.
  int width = 0, height = 0;
  std::optional<std::pair<int, int>> position;
};

// The values as they stand.
window_settings& window_chosen();

// Adds the window's rows, and sets its values back to their defaults.
void declare_window(std::vector<option_row>& rows);

} // namespace platform
