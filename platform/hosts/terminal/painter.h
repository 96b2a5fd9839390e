// Turns the PC's pictures into what the terminal is sent, in the mode that
// the terminal's capabilities choose (platform/hosts/terminal/capabilities.h)
// at the place that the layout gives (platform/hosts/terminal/layout.h): cells
// of coloured symbols drawn by libchafa's choice, or the PC's pixels as kitty
// or sixel images. It remembers what it sent, so that each picture after the
// first costs only what changed.
#pragma once

#include <bitset>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "platform/hosts/terminal/capabilities.h"
#include "platform/hosts/terminal/layout.h"
#include "platform/pc/video.h"

namespace platform::term {

class painter {
public:
  painter(const capabilities& caps, const layout& where);
  ~painter();
  painter(const painter&) = delete;
  painter& operator=(const painter&) = delete;

  // Appends to `out` what makes the terminal show `picture` (in the video
  // memory's layout), given that only the rows marked in `changed` differ
  // from the last one painted. Once `out` holds `limit` bytes it stops at the
  // next row of cells or image, and gives the rows it left for the next
  // picture; none when it painted all. The first paint after `forget`
  // must have every row marked.
  std::bitset<screen_height> paint(const std::uint8_t* picture,
                                   const std::bitset<screen_height>& changed, std::string& out,
                                   std::size_t limit = std::numeric_limits<std::size_t>::max());

  // The screen was cleared (or may have been): everything is drawn anew,
  // the black bars too. Appends what clears it.
  void forget(std::string& out);

  struct mode;

private:
  capabilities caps_;
  layout at_;
  std::uint8_t codes_[screen_height][screen_width];
  std::unique_ptr<mode> mode_;
};

// The least time from one picture to the next: a sixel image costs the
// terminal far more to read than the same change in symbols or in kitty's
// compressed images (its every band and colour a line of its own), so sixel
// pictures go at most 30 times a second, the others as often as the display
// refreshes.
std::chrono::nanoseconds least_picture_interval(graphics mode);

// Sent before the terminal is given back: takes away whatever the mode left
// on the screen that text does not cover (kitty's images).
std::string_view leaving_sequence(graphics mode);

} // namespace platform::term
