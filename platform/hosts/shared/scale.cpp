#include "platform/hosts/shared/scale.h"

#include <algorithm>
#include <cstring>

#include "platform/pc/palette.h"

namespace platform {

namespace {

// Two colours mixed, `w` / 256 of the second: the red and blue bytes in one
// multiplication, the green in another (neither overflows into the next).
std::uint32_t mix(std::uint32_t a, std::uint32_t b, unsigned w) {
  if (w == 0) return a;
  unsigned v = 256 - w;
  std::uint32_t rb = ((a & 0xFF00FF) * v + (b & 0xFF00FF) * w) >> 8 & 0xFF00FF;
  std::uint32_t g = ((a & 0x00FF00) * v + (b & 0x00FF00) * w) >> 8 & 0x00FF00;
  return rb | g;
}

// A colour at `g` / 256 of its brightness.
std::uint32_t dim(std::uint32_t c, unsigned g) {
  return ((c & 0xFF00FF) * g >> 8 & 0xFF00FF) | ((c & 0x00FF00) * g >> 8 & 0x00FF00);
}

// How much of its neighbours' light a window pixel takes in crt, out of 256.
constexpr unsigned crt_glow = 64;

// CGA row `r` of `picture` scaled across into the window columns [x0, x1) of
// `line` (a row of the place). The pixels are read where the game drew them:
// that picture is small and was just written, where a copy of it scaled
// across would be large and cold by the next refresh.
void scale_across(scaled_picture& s, const std::uint8_t* picture, int r, int x0, int x1,
                  std::uint32_t* line) {
  const std::uint8_t* bytes = picture + video_offset(0, r);
  const std::uint32_t* colours = s.colours;
  auto colour = [bytes, colours](int x) {
    return colours[bytes[x >> 2] >> (2 * (3 - (x & 3))) & 3];
  };
  for (int x = x0; x < x1; ++x) {
    int first = s.across.first[x];
    unsigned w = s.across.mix[x];
    line[x] = w == 0 ? colour(first) : mix(colour(first), colour(first + 1), w);
  }
  s.pixels_scaled += static_cast<std::uint64_t>(x1 - x0);
}

// Scales the place's rectangle [x0, x1) x [y0, y1) from `picture`: each
// window row is a CGA row scaled across, or two of them mixed down. The two
// rows last scaled across are kept, as the next window rows mostly show them
// again.
void scale_rect(scaled_picture& s, const std::uint8_t* picture, int x0, int x1, int y0, int y1) {
  std::uint32_t* a = s.lines.data();
  std::uint32_t* b = a + s.place.w;
  int row_a = -1, row_b = -1;
  for (int y = y0; y < y1; ++y) {
    int first = s.down.first[y];
    unsigned w = s.down.mix[y];
    if (row_a != first) {
      if (row_b == first) {
        std::swap(a, b);
        std::swap(row_a, row_b);
      } else {
        scale_across(s, picture, first, x0, x1, a);
        row_a = first;
      }
    }
    std::uint32_t* out = s.out + static_cast<std::size_t>(y) * s.out_pitch;
    if (w == 0) {
      std::memcpy(out + x0, a + x0, static_cast<std::size_t>(x1 - x0) * 4);
    } else {
      if (row_b != first + 1) {
        scale_across(s, picture, first + 1, x0, x1, b);
        row_b = first + 1;
      }
      for (int x = x0; x < x1; ++x) out[x] = mix(a[x], b[x], w);
    }
  }
  s.pixels_scaled += static_cast<std::uint64_t>(x1 - x0) * static_cast<std::uint64_t>(y1 - y0);
}

// The place's rectangle [x0, x1) x [y0, y1) in crt: each window row is a CGA
// row scaled across, or, for a scan line, the two around it mixed; then each
// pixel takes a little of the light of its neighbours across, and the row
// its brightness. The rows are scaled across one pixel wider on each side,
// for the glow at the rectangle's edges.
void crt_rect(scaled_picture& s, const std::uint8_t* picture, int x0, int x1, int y0, int y1) {
  int w = s.place.w;
  std::uint32_t* a = s.lines.data();
  std::uint32_t* b = a + w;
  std::uint32_t* row = b + w;
  int lx0 = std::max(0, x0 - 1), lx1 = std::min(w, x1 + 1);
  int row_a = -1, row_b = -1;
  for (int y = y0; y < y1; ++y) {
    int first = s.down.first[y];
    unsigned m = s.down.mix[y], g = s.down.gain[y];
    if (row_a != first) {
      if (row_b == first) {
        std::swap(a, b);
        std::swap(row_a, row_b);
      } else {
        scale_across(s, picture, first, lx0, lx1, a);
        row_a = first;
      }
    }
    const std::uint32_t* c = a;
    if (m != 0) {
      if (row_b != first + 1) {
        scale_across(s, picture, first + 1, lx0, lx1, b);
        row_b = first + 1;
      }
      for (int x = lx0; x < lx1; ++x) row[x] = mix(a[x], b[x], m);
      c = row;
    }
    std::uint32_t* out = s.out + static_cast<std::size_t>(y) * s.out_pitch;
    for (int x = x0; x < x1; ++x) {
      std::uint32_t left = c[std::max(x - 1, lx0)], right = c[std::min(x + 1, lx1 - 1)];
      std::uint32_t v = mix(c[x], mix(left, right, 128), crt_glow);
      out[x] = g >= 256 ? v : dim(v, g);
    }
  }
  s.pixels_scaled += static_cast<std::uint64_t>(x1 - x0) * static_cast<std::uint64_t>(y1 - y0);
}

// The down axis of crt: `rows` window rows a CGA row.
scaled_picture::axis crt_axis(int rows) {
  scaled_picture::axis a;
  auto profile = crt_profile(rows);
  int shown = screen_height * rows;
  a.first.resize(static_cast<std::size_t>(shown));
  a.mix.assign(static_cast<std::size_t>(shown), 0);
  a.gain.resize(static_cast<std::size_t>(shown));
  for (int i = 0; i < shown; ++i) {
    int j = i / rows, t = i % rows;
    a.first[i] = j;
    a.gain[i] = profile[static_cast<std::size_t>(t)];
    // The scan line glows with the rows on both sides of it.
    if (rows > 1 && t == rows - 1 && j + 1 < screen_height) a.mix[i] = 128;
  }
  a.low.resize(screen_height);
  a.high.resize(screen_height);
  for (int j = 0; j < screen_height; ++j) {
    a.low[j] = j > 0 && rows > 1 ? j * rows - 1 : j * rows;
    a.high[j] = (j + 1) * rows;
  }
  return a;
}

} // namespace

int crt_rows(int height) {
  return std::max(1, height / screen_height);
}

std::vector<std::uint16_t> crt_profile(int rows) {
  std::vector<std::uint16_t> gains(static_cast<std::size_t>(std::max(rows, 1)), 256);
  if (rows < 2) return gains;
  // The beam's spot is brightest in its middle, and the line after it dark
  // but for the glow.
  gains.back() = 64;
  if (rows >= 3) gains.front() = 224;
  if (rows >= 5) gains[gains.size() - 2] = 200;
  return gains;
}

scaled_picture::axis scale_axis(int source, int shown, scaling mode) {
  scaled_picture::axis a;
  a.first.resize(static_cast<std::size_t>(shown));
  a.mix.assign(static_cast<std::size_t>(shown), 0);
  if (mode == scaling::sharp && shown < source) mode = scaling::nearest;
  for (int i = 0; i < shown; ++i) {
    if (mode == scaling::nearest || (mode == scaling::integer && shown % source != 0)) {
      a.first[i] = static_cast<int>((2 * std::int64_t{i} + 1) * source / (2 * std::int64_t{shown}));
    } else if (mode == scaling::integer) {
      a.first[i] = i / (shown / source);
    } else {
      // Window pixel i covers [i * source, (i + 1) * source) and CGA pixel j
      // covers [j * shown, (j + 1) * shown), both in 1 / shown of a CGA pixel.
      std::int64_t start = std::int64_t{i} * source, end = start + source;
      int j = static_cast<int>(start / shown);
      std::int64_t edge = std::int64_t{j + 1} * shown;
      a.first[i] = j;
      if (end > edge && j + 1 < source) {
        auto w = static_cast<int>(((end - edge) * 256 + source / 2) / source);
        if (w >= 256) {
          a.first[i] = j + 1;
        } else {
          a.mix[i] = static_cast<std::uint16_t>(w);
        }
      }
    }
  }
  // A CGA pixel's window pixels begin at the first that shows it or one
  // beyond it, and end after the last that shows it or one before it: on a
  // window smaller than the picture some CGA pixels show in none, and a run
  // of CGA pixels from one of those still finds the window pixels of the
  // others in it.
  a.low.resize(static_cast<std::size_t>(source));
  a.high.resize(static_cast<std::size_t>(source));
  auto last = [&](int i) { return a.first[i] + (a.mix[i] > 0 ? 1 : 0); };
  for (int j = 0, i = 0; j < source; ++j) {
    while (i < shown && last(i) < j) ++i;
    a.low[j] = i;
  }
  for (int j = source - 1, i = shown; j >= 0; --j) {
    while (i > 0 && a.first[i - 1] > j) --i;
    a.high[j] = i;
  }
  return a;
}

void scale_place(scaled_picture& s, int width, int height, scaling mode, std::uint32_t* target,
                 std::size_t pitch) {
  s.width = std::max(width, 1);
  s.height = std::max(height, 1);
  s.mode = mode;
  s.place = mode == scaling::integer ? fit_integer(s.width, s.height)
                                     : fit_picture(s.width, s.height, false);
  if (mode == scaling::crt) {
    // Every CGA row the same whole number of window rows, the 4 : 3 place
    // of that height.
    int rows = crt_rows(s.place.h);
    area fitted = s.place;
    s.place.h = std::min(screen_height * rows, s.height);
    s.place.w = std::min(fitted.w, (s.place.h * 4 + 1) / 3);
    s.place.x = (s.width - s.place.w) / 2;
    s.place.y = (s.height - s.place.h) / 2;
    s.across = scale_axis(screen_width, s.place.w, scaling::sharp);
    s.down = crt_axis(rows);
    if (s.place.h < screen_height * rows)
      s.down = scale_axis(screen_height, s.place.h, scaling::nearest);
  } else {
    s.across = scale_axis(screen_width, s.place.w, mode);
    s.down = scale_axis(screen_height, s.place.h, mode);
  }
  if (target) {
    s.pixels.clear();
    s.out = target + static_cast<std::size_t>(s.place.y) * pitch + s.place.x;
    s.out_pitch = pitch;
  } else {
    s.pixels.assign(static_cast<std::size_t>(s.place.w) * s.place.h, 0);
    s.out = s.pixels.data();
    s.out_pitch = static_cast<std::size_t>(s.place.w);
  }
  s.lines.assign(3 * static_cast<std::size_t>(std::max(s.place.w, 0)), 0);
}

std::vector<window_rect>& scale_update(scaled_picture& s, const std::uint8_t* picture, bool whole) {
  auto& changed = s.changed;
  changed.clear();
  if (s.place.w <= 0 || s.place.h <= 0) return changed;
  auto rect = s.mode == scaling::crt && !s.down.gain.empty() ? crt_rect : scale_rect;
  if (whole) {
    rect(s, picture, 0, s.place.w, 0, s.place.h);
    std::memcpy(s.drawn, picture, video_size);
    changed.push_back({s.place.x, s.place.y, s.place.w, s.place.h});
    return changed;
  }
  // The CGA rectangles that changed: runs of changed bytes in each row (gaps
  // of a byte or two are taken along), and a run that has the same columns as
  // one in the row above joins it.
  auto& found = s.found;
  auto& open_above = s.open_above;
  auto& open_here = s.open_here;
  found.clear();
  open_above.clear();
  for (int y = 0; y < screen_height; ++y) {
    const std::uint8_t* now = picture + video_offset(0, y);
    std::uint8_t* was = s.drawn + video_offset(0, y);
    open_here.clear();
    if (std::memcmp(now, was, screen_width / 4) != 0) {
      for (int b = 0; b < screen_width / 4;) {
        // Eight bytes at a time over what did not change (a row is ten such
        // words), then byte by byte.
        if (b % 8 == 0) {
          std::uint64_t a = 0, c = 0;
          std::memcpy(&a, now + b, 8);
          std::memcpy(&c, was + b, 8);
          if (a == c) {
            b += 8;
            continue;
          }
        }
        if (now[b] == was[b]) {
          ++b;
          continue;
        }
        int end = b + 1;
        for (int look = end; look < screen_width / 4 && look < end + 3; ++look) {
          if (now[look] != was[look]) end = look + 1;
        }
        // Only the pixels of the run's end bytes that changed.
        unsigned first = now[b] ^ was[b], last = now[end - 1] ^ was[end - 1];
        int x0 = 4 * b, x1 = 4 * end;
        while (!(first & 0xC0)) {
          first <<= 2;
          ++x0;
        }
        while (!(last & 0x03)) {
          last >>= 2;
          --x1;
        }
        auto same = std::find_if(open_above.begin(), open_above.end(), [&](std::size_t r) {
          return found[r].x0 == x0 && found[r].x1 == x1;
        });
        if (same != open_above.end()) {
          found[*same].y1 = y + 1;
          open_here.push_back(*same);
        } else {
          found.push_back({x0, x1, y, y + 1});
          open_here.push_back(found.size() - 1);
        }
        b = end;
      }
      std::memcpy(was, now, screen_width / 4);
    }
    std::swap(open_above, open_here);
  }
  for (const auto& r : found) {
    int x0 = s.across.low[r.x0], x1 = s.across.high[r.x1 - 1];
    int y0 = s.down.low[r.y0], y1 = s.down.high[r.y1 - 1];
    if (x0 >= x1 || y0 >= y1) continue;
    // In crt the glow reaches a pixel beyond.
    if (rect == crt_rect) {
      x0 = std::max(0, x0 - 1);
      x1 = std::min(s.place.w, x1 + 1);
    }
    rect(s, picture, x0, x1, y0, y1);
    changed.push_back({s.place.x + x0, s.place.y + y0, x1 - x0, y1 - y0});
  }
  return changed;
}

} // namespace platform
