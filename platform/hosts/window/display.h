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
  // A line shown in full screen, where no title bar is seen: in a bar beside
  // the picture (place_picture); never over the picture, nor in a shot.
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

// Places the picture (scale.h's scale_place) in a window of `width` x
// `height` that shows `note`: where the picture leaves no bar that the note
// can go in (a screen of its own 4 : 3 shape), the picture is placed in the
// window less a row of the note at the bottom, for as long as the note is
// shown, so that the note never covers a part of the picture (the ship
// flies along its bottom). The rows that it makes room with; 0 for none.
int place_picture(scaled_picture& scaled, int width, int height, scaling mode,
                  const std::string& note, std::uint32_t* target = nullptr, std::size_t pitch = 0);

// Where `text` goes in a window that shows the picture so (`strip`, black
// behind the text), and the window pixels of its letters, white: the 8 x 8
// font at the largest whole scale, up to 3, that fits. Across the bar below
// or above the picture when one has a row's room, cut to its end if need be;
// else in the wider bar beside it, in lines broken after a '/' or a space;
// else over the window's bottom rows (place_picture leaves no such window).
// Nothing for no text.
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
