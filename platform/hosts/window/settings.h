// The window's options and the settings it remembers from one run to the
// next: its size and place, maximised or not, full screen, the scaling, the
// pause when the window loses the focus and the player's keys. The rows are the
// window's own in the option table (platform/run/options.h), bound to a
// record that the run holds and hands to the window as it opens; the window
// leaves its size, place and full screen there as it closes, for the run to
// save.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "platform/hosts/shared/keymap.h"
#include "platform/hosts/shared/scale.h"
#include "platform/run/options.h"

namespace platform {

struct window_options {
  int scale = 0; // --scale N; 0: the default window size
  scaling mode = scaling::sharp;
  bool integer_scale = false;
  bool fullscreen = false;
  // The window as the last run left it: its size, 0 for the default (--scale
  // wins), and its place on the desktop; when it was left maximised, the
  // size and place that it had before, to which it goes back.
  int width = 0, height = 0;
  std::optional<std::pair<int, int>> position;
  bool maximised = false;
  // A game in play pauses when the window loses the focus.
  bool pause_unfocused = true;
  // The player's keys and buttons.
  key_choices keys;
};

// Adds the window's rows to `rows`, bound to `chosen`.
void window_rows(window_options& chosen, std::vector<option_row>& rows);

} // namespace platform
