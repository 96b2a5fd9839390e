/*
 * Turns pictures that arrive at uneven moments into video frames at a fixed rate. After
 * place_frames has sized the scalers, hold_picture gathers what the game drew, next_frame composes
 * one frame from it, and paint_frame copies that frame's changed rectangles into the planes. They
 * share film_frames, so next_frame has to run before paint_frame; unless the frames are indexed,
 * bt709_colours must also have supplied the levels.
 */
#include "platform/hosts/shared/frames.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/hosts/shared/refresh.h"
#include "platform/pc/palette.h"

namespace platform {

namespace {

// What a refresh shows of one byte: the picture as it stands, and over its
// background every pixel lit since the last refresh (where the lit picture
// differs from the one at that refresh).
std::uint8_t compose(std::uint8_t now, std::uint8_t since, std::uint8_t base) {
  std::uint8_t shown_now = lit_mask(now);
  // The XOR with the base leaves out pixels that were already lit at the last refresh and then
  // erased; only newly drawn ones outlive their erasure. With now 0, since 0xC0 and base 0 the
  // pixel shows; with base 0xC0 it does not.
  std::uint8_t drawn = lit_mask(since ^ base) & static_cast<std::uint8_t>(~shown_now);
  return static_cast<std::uint8_t>((now & shown_now) | (since & drawn));
}

// Copies byte `shift` / 8 of the scaler's pixels in the rectangles that
// changed into a plane.
void copy_changed(const std::vector<window_rect>& changed, const std::vector<std::uint32_t>& from,
                  int width, int shift, std::uint8_t* plane, int pitch) {
  for (const auto& r : changed) {
    for (int y = r.y; y < r.y + r.h; ++y) {
      const std::uint32_t* in = from.data() + static_cast<std::size_t>(y) * width;
      std::uint8_t* out = plane + static_cast<std::ptrdiff_t>(y) * pitch;
      for (int x = r.x; x < r.x + r.w; ++x) out[x] = static_cast<std::uint8_t>(in[x] >> shift);
    }
  }
}

} // namespace

void place_frames(film_frames& f, int width, int height, int rate, bool indexed) {
  f.rate = rate;
  f.indexed = indexed;
  auto place = [](scaled_picture& s, std::vector<std::uint32_t>& pixels, int w, int h,
                  scaling mode) {
    // Sized before the scaler gets the pointer; resizing the vector later would leave the scaler
    // with a stale one.
    pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    scale_place(s, w, h, mode, pixels.data(), static_cast<std::size_t>(w));
  };
  if (indexed) {
    // The nearest CGA pixel's, so that the four colours are the only ones.
    place(f.luma, f.luma_pixels, width, height, scaling::nearest);
    // Each colour is its own number, so the low byte copied into the plane is the palette index.
    for (int c = 0; c < 4; ++c) f.luma.colours[c] = static_cast<std::uint32_t>(c);
  } else {
    place(f.luma, f.luma_pixels, width, height, scaling::sharp);
    place(f.chroma, f.chroma_pixels, width / 2, height / 2, scaling::sharp);
  }
}

std::chrono::nanoseconds frame_moment(const film_frames& f, long n) {
  // Widened before multiplying, and counted from frame 0 so that rounding never builds up: at rate
  // 30, frame 1 falls at 33,333,333 ns. The rate must not be 0.
  return std::chrono::nanoseconds(static_cast<std::int64_t>(n) * 1'000'000'000 / f.rate);
}

void clear_planes(const film_frames& f, const frame_planes& planes, int height) {
  std::uint32_t black_luma = f.luma.colours[0], black_chroma = f.chroma.colours[0];
  for (int p = 0; p < (f.indexed ? 1 : 3); ++p) {
    int rows = p == 0 ? height : height / 2;
    int value = p == 0 ? static_cast<int>(black_luma & 0xFF)
                       : static_cast<int>(black_chroma >> (p == 1 ? 8 : 0) & 0xFF);
    // Fills whole rows by pitch, padding included.
    std::memset(planes.data[p], value,
                static_cast<std::size_t>(planes.pitch[p]) * static_cast<std::size_t>(rows));
  }
}

bool next_frame(film_frames& f) {
  std::uint8_t next[video_size];
  for (int i = 0; i < video_size; ++i) next[i] = compose(f.held[i], f.lit[i], f.base[i]);
  // Restarting both from the held picture makes a brief flash show in one frame only.
  std::memcpy(f.base, f.held, video_size);
  std::memcpy(f.lit, f.held, video_size);
  f.held_written = true;
  // The first frame counts as changed whatever it holds.
  bool changed = f.count++ == 0 || std::memcmp(next, f.shown, video_size) != 0;
  if (changed) std::memcpy(f.shown, next, video_size);
  return changed;
}

void paint_frame(film_frames& f, const frame_planes& planes) {
  bool whole = !f.painted;
  f.painted = true;
  // Only changed rectangles are copied, so the planes must still hold the previous painted frame.
  copy_changed(scale_update(f.luma, f.shown, whole), f.luma_pixels, f.luma.width, 0, planes.data[0],
               planes.pitch[0]);
  if (f.indexed) return;
  auto& changed = scale_update(f.chroma, f.shown, whole);
  copy_changed(changed, f.chroma_pixels, f.chroma.width, 8, planes.data[1], planes.pitch[1]);
  copy_changed(changed, f.chroma_pixels, f.chroma.width, 0, planes.data[2], planes.pitch[2]);
}

void hold_picture(film_frames& f, const std::uint8_t* picture, std::chrono::nanoseconds moment) {
  if (std::memcmp(f.held, picture, video_size) != 0) {
    // Gathered per picture, so something drawn and erased between two frames is not lost.
    for (int i = 0; i < video_size; ++i) f.lit[i] = lit_after(f.lit[i], picture[i]);
    std::memcpy(f.held, picture, video_size);
    f.held_written = false;
  }
  f.held_from = std::max(moment, f.held_from);
}

void bt709_colours(film_frames& f) {
  for (int c = 0; c < 4; ++c) {
    std::uint32_t rgb = cga_rgb(c);
    double r = (rgb >> 16 & 0xFF) / 255.0, g = (rgb >> 8 & 0xFF) / 255.0, b = (rgb & 0xFF) / 255.0;
    double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    auto level = [](double v) { return static_cast<std::uint32_t>(std::lround(v)); };
    // Video range: white has y = 1 and gives 16 + 219 = 235, black gives 16, and both have 128 in
    // each chroma byte.
    f.luma.colours[c] = level(16 + 219 * y);
    f.chroma.colours[c] =
        level(128 + 224 * (b - y) / 1.8556) << 8 | level(128 + 224 * (r - y) / 1.5748);
  }
}

} // namespace platform
