// How the window host puts the 320 x 200 picture on the window: in the PC's
// 4 : 3 shape (320 x 240), as large as the window allows (by whole times
// with integer scaling), sharp pixels, black bars around it.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/hosts/window/window.h"

namespace platform {

class display {
public:
  virtual ~display() = default;
  // Shows `picture` (in the video memory's layout). `whole`: the window has
  // changed (resized, uncovered, ...), so everything is drawn anew; else only
  // what differs from the last picture shown.
  virtual void show(const std::uint8_t* picture, bool whole) = 0;
  // Shows `picture` whole and reads the window's pixels back.
  virtual std::optional<window_picture> read_back(const std::uint8_t* picture) = 0;
  // The renderer has lost what it keeps on the graphics card.
  virtual void device_reset() {}
};

// A graphics card's renderer when the machine has one, else the window's own
// surface drawn by the host; SDL_RENDER_DRIVER still chooses ("software": the
// window's surface). Null, with `why`, when neither can be had.
std::unique_ptr<display> make_display(SDL_Window* window, bool integer_scale, std::string& why);

} // namespace platform
