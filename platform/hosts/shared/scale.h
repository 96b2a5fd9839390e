// A host's picture: the 320 x 200 CGA picture scaled to its place on the
// host's display (a window, a canvas) in 0xRRGGBB pixels, kept up to date a
// refresh at a time. Only what changed since the last refresh is scaled
// again, each display pixel once, and the rectangles that changed are handed
// on to be sent. Plain C++: the window host shows it with SDL, and any other
// host can show the same pixels its own way.
//
// Three ways to scale, because a CGA pixel is 5 : 6 on its 4 : 3 monitor and
// a display pixel is square (the "window" below is that display):
// - sharp (the default): the 4 : 3 place that fits the window, each CGA
//   pixel covering exactly its share of it. This is the picture scaled up by
//   whole numbers to at least that size and then smoothed down to fit: a
//   window pixel across the edge of two CGA pixels mixes their colours by how
//   much of it each covers, so every row and column of the picture has the
//   same weight and an edge is at most one window pixel soft.
// - integer: whole-number factors across and down, the pair closest to 5 : 6
//   that fits (fit.h), every pixel the same size and fully sharp, with bars
//   as needed.
// - nearest: the 4 : 3 place, each window pixel showing the CGA pixel under
//   its centre, so rows and columns come out one window pixel thicker or
//   thinner than their neighbours.
// - crt: the look of the CGA monitor. Every CGA row takes the same whole
//   number of window rows (as many as fit, bars above and below for the
//   rest), the last of them a scan line between it and the next row, dark
//   but for a little of the glow of the two; across, as sharp, each lit
//   pixel glowing softly into its neighbours. A window under 400 pixels tall
//   has one window row a CGA row, and no room for the lines. The picture is
//   shown as it is at each refresh, as in sharp: nothing of an earlier one
//   lingers.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/hosts/shared/fit.h"
#include "platform/pc/palette.h"
#include "platform/pc/video.h"

namespace platform {

enum class scaling { sharp, integer, nearest, crt };

struct window_rect {
  int x = 0, y = 0, w = 0, h = 0;
};

struct scaled_picture {
  // The window's size and the picture's place in it.
  int width = 0, height = 0;
  scaling mode = scaling::sharp;
  area place;
  // The four colours as the pixels hold them: 0xRRGGBB, unless another host
  // wants three other bytes mixed the same way (a video's Y, U and V).
  std::uint32_t colours[4] = {cga_rgb(0), cga_rgb(1), cga_rgb(2), cga_rgb(3)};
  // The picture at its place, 0xRRGGBB a pixel: `out` a row every
  // `out_pitch` pixels, into `pixels` unless the place was given a target
  // (the window's own pixels, where they are kept that way).
  std::vector<std::uint32_t> pixels;
  std::uint32_t* out = nullptr;
  std::size_t out_pitch = 0;

  // How each window column (row) of the place shows the picture: CGA column
  // (row) `first`, mixed with the next one by `mix` / 256.
  struct axis {
    std::vector<int> first;
    std::vector<std::uint16_t> mix;
    // The window columns (rows) of the place that each CGA column (row)
    // shows in: from `low` to before `high` (empty where it shows in none:
    // `low` the next column that shows a later one, `high` just after the
    // last that shows an earlier one).
    std::vector<int> low, high;
    // In crt, down: how bright each window row is, out of 256; empty
    // elsewhere.
    std::vector<std::uint16_t> gain;
  };
  axis across, down;

  // The picture last scaled, in video memory's layout.
  std::uint8_t drawn[video_size] = {};

  // Room that each update uses again, so that a refresh allocates nothing:
  // two CGA rows scaled across (the two that a window row mixes), the CGA
  // rectangles that changed, those that reach the row above and this one, and
  // the window's rectangles that are handed on.
  struct source_rect {
    int x0, x1, y0, y1;
  };
  std::vector<std::uint32_t> lines;
  std::vector<source_rect> found;
  std::vector<std::size_t> open_above, open_here;
  std::vector<window_rect> changed;

  // What the scaling has cost so far: window pixels computed (across and
  // down both count).
  std::uint64_t pixels_scaled = 0;
};

// Places the picture in a window of `width` x `height`; the next update
// scales it whole. `target`: where the window's pixel (0, 0) is, `pitch`
// pixels a row, for the picture to be scaled straight into the window.
void scale_place(scaled_picture& s, int width, int height, scaling mode,
                 std::uint32_t* target = nullptr, std::size_t pitch = 0);

// Brings the scaled picture up to `picture` (video memory's layout) and gives
// the rectangles of the window, in window coordinates, that changed; `whole`:
// all of the place (the window's pixels outside it are the bars). The list is
// the scaler's own (`changed`), good until the next update.
std::vector<window_rect>& scale_update(scaled_picture& s, const std::uint8_t* picture, bool whole);

// The axis of `source` CGA pixels shown over `shown` window pixels.
scaled_picture::axis scale_axis(int source, int shown, scaling mode);

// In crt: the window rows that each CGA row takes in a window `height`
// pixels tall, and the brightness of each of them out of 256, the scan line
// last.
int crt_rows(int height);
std::vector<std::uint16_t> crt_profile(int rows);

} // namespace platform
