// A run's pictures as a video's frames at a steady rate, without an encoder:
// what every video writer shares (video.h's through FFmpeg's libraries, the
// page's through the browser's encoder). The pictures come at the emulated
// PC's moments; each frame is what a display that refreshes at its moment
// shows (refresh.h): the picture that stands then, and every pixel lit since
// the frame before, so that a beam drawn and erased between two frames is
// seen. The frames are scaled to their place in the planes of a frame: the
// luma and the two chroma planes at half the size (4:2:0), scaled sharp, or
// one plane of the CGA colour codes by the nearest pixel (a GIF's).
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/hosts/shared/scale.h"
#include "platform/pc/video.h"

namespace platform {

struct film_frames {
  int rate = 60;        // frames a second
  bool indexed = false; // one plane of colour codes
  // The picture scaled to the frame: the colour codes or the luma at the
  // frame's size and the two chroma bytes at half of it, in the scaler's
  // pixels (the bytes that it mixes), from which they are copied into the
  // planes where they changed. The writer sets the scalers' colours.
  scaled_picture luma, chroma;
  std::vector<std::uint32_t> luma_pixels, chroma_pixels;
  // `held`: the picture as it stands, since `held_from`; `lit`: the last
  // colour lit of each pixel since the last frame, at whose moment the
  // picture was `base`; `shown`: what the last frame shows.
  std::uint8_t held[video_size] = {};
  std::uint8_t lit[video_size] = {};
  std::uint8_t base[video_size] = {};
  std::uint8_t shown[video_size] = {};
  std::chrono::nanoseconds held_from{0};
  bool held_written = false; // a frame shows the held picture
  bool painted = false;      // the planes have been painted whole
  long count = 0;            // the frames made
};

// A frame's planes: Y, U and V, or the colour codes alone, each row `pitch`
// bytes after the one above.
struct frame_planes {
  std::uint8_t* data[3] = {};
  int pitch[3] = {};
};

// Places the picture in frames of `width` x `height` (even numbers), at
// `rate` frames a second, in the planes that `indexed` names.
void place_frames(film_frames& f, int width, int height, int rate, bool indexed);

// The moment of frame `n`.
std::chrono::nanoseconds frame_moment(const film_frames& f, long n);

// Whether the next frame comes before `moment`.
inline bool frame_before(const film_frames& f, std::chrono::nanoseconds moment) {
  return frame_moment(f, f.count) < moment;
}

// Paints the planes of a frame of `height` rows black, bars and all.
void clear_planes(const film_frames& f, const frame_planes& planes, int height);

// Makes the next frame: true when it shows other pixels than the frame
// before (the first always does), and the planes are then to be painted.
bool next_frame(film_frames& f);

// Brings the planes up to the last frame made: what changed is scaled again
// and copied in.
void paint_frame(film_frames& f, const frame_planes& planes);

// The picture (video memory's layout) stands from `moment` on, which is no
// earlier than the last one's (an earlier one counts as that); every frame
// before it is to be made first.
void hold_picture(film_frames& f, const std::uint8_t* picture, std::chrono::nanoseconds moment);

// The four colours in BT.709's Y, Cb and Cr, in the limited range, as the
// luma and chroma scalers' colours (0xCbCr for the chroma).
void bt709_colours(film_frames& f);

} // namespace platform
