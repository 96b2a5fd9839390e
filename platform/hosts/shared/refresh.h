// The display's refresh, as a CRT's beam makes it, for every host that shows
// the picture: 60 times a second, whatever the frame rate, the display takes
// the picture as it stands and every pixel that was drawn since the last
// refresh, so that a beam drawn and erased between two refreshes is seen. A
// pixel that was lit at the last refresh and has been erased since is not
// shown again, so a moving figure leaves no trail longer than its motion
// since the last refresh. A host may also refresh as soon as the game has
// drawn a frame, and the refreshes then keep time from that one.
#pragma once

#include <bitset>
#include <chrono>
#include <cstdint>

#include "platform/pc/video.h"

namespace platform {

inline constexpr auto refresh_period = std::chrono::nanoseconds(1'000'000'000 / 60);

struct screen_refresh {
  using clock = std::chrono::steady_clock;
  // What the display shows, in the video memory's layout.
  std::uint8_t shown[video_size];
  // The picture as it stood at the last refresh.
  std::uint8_t base[video_size];
  // Rows of `shown` that changed since the host last drew them; the host
  // clears the bits it has drawn.
  std::bitset<screen_height> changed;
  // `shown` is `base`: nothing drawn since is on the display.
  bool settled = true;
  clock::time_point next;
};

// Starts refreshing at `now`: the display shows black (every row changed)
// and video memory keeps track of what the refreshes need.
void refresh_start(screen_refresh& r, screen_refresh::clock::time_point now);

// Whether a refresh could show something other than what is shown.
bool refresh_pending(const screen_refresh& r);

// Makes the refresh when one is due at `now`; true when `shown` changed.
bool refresh_if_due(screen_refresh& r, screen_refresh::clock::time_point now);

// For a host whose game has just drawn a frame: when something was drawn
// since the last refresh, the refresh is made now, and the next one is due a
// period after this one, so that the frame is seen at once rather than after
// the rest of a period (the host chooses how often it asks). True when
// `shown` changed.
bool refresh_drawn(screen_refresh& r, screen_refresh::clock::time_point now);

} // namespace platform
