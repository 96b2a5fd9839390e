// How the window host puts the 320 x 200 picture on the window: scaled by the
// host (scale.h) to its place in the window as the window really is, black
// bars around it, and only what changed sent at each refresh.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/hosts/shared/scale.h"
#include "platform/hosts/window/window.h"

namespace platform {

class display {
public:
  virtual ~display() = default;
  // Shows `picture` (in the video memory's layout). `whole`: the window has
  // changed (resized, uncovered, ...), so its size is asked again and
  // everything is drawn anew; else only what differs from the last picture
  // shown is scaled and sent, and nothing when nothing does.
  virtual void show(const std::uint8_t* picture, bool whole) = 0;
  // Shows `picture` whole and reads the window's pixels back.
  virtual std::optional<window_picture> read_back(const std::uint8_t* picture) = 0;
  // The renderer has lost what it keeps on the graphics card.
  virtual void device_reset() {}

  window_counts counts;
  // A line shown in full screen, where no title bar is seen: in the bar below
  // or above the picture when one has room for it, else over the picture's
  // bottom edge; never in the picture that the game draws, nor in a shot.
  // Empty for none; the host shows the window whole after changing it.
  std::string note;

protected:
  // Scales what `picture` changes (all of it when `whole`) and gives the
  // window's rectangles to send, counted; none when nothing changed. The list
  // is the scaler's, good until its next update.
  std::vector<window_rect>& changes(scaled_picture& scaled, const std::uint8_t* picture,
                                    bool whole) {
    std::uint64_t before = scaled.pixels_scaled;
    auto& rects = scale_update(scaled, picture, whole);
    if (!whole) counts.pixels_scaled += scaled.pixels_scaled - before;
    if (rects.empty()) ++counts.idle;
    return rects;
  }
};

// Where `text` goes in a window that shows the picture so (`strip`, black
// behind the text), and the window pixels of its letters, white: the 8 x 8
// font at the largest whole scale, up to 3, that fits. Nothing for no text.
struct note_marks {
  window_rect strip;
  std::vector<window_rect> lit;
};
note_marks mark_note(const scaled_picture& scaled, const std::string& text);

// The window's own surface on X11 and on other systems that give windows one;
// a renderer where they have none (Wayland, KMSDRM) or where SDL_RENDER_DRIVER
// names one ("software" still means the window's surface). No OpenGL is
// loaded unless it is used. Null, with `why`, when neither can be had.
std::unique_ptr<display> make_display(SDL_Window* window, scaling mode, std::string& why);

// The window on an X server, its pixels shared with the server and sent by
// the host; null when SDL does not show it on X or the server cannot share
// them (one on another machine).
std::unique_ptr<display> make_shm_display(SDL_Window* window, scaling mode);

} // namespace platform
