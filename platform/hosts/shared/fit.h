// Where the 320 x 200 picture goes on a display of any size: in the PC's
// 4 : 3 shape (320 x 240, each pixel 5 : 6), as large as the display allows,
// centred, with black bars around it.
#pragma once

namespace platform {

inline constexpr int logical_width = 320, logical_height = 240;

struct area {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const area&) const = default;
};

// The picture's place on a display of `width` x `height`. With
// `integer_scale`, the 320 x 240 shape is scaled by whole times only (when the
// display holds it once at least).
area fit_picture(int width, int height, bool integer_scale);

// Whole-number factors for the width and the height of a CGA pixel.
struct factors {
  int x = 1, y = 1;
  bool operator==(const factors&) const = default;
};

// The whole-number factors that fit 320 x 200 into `width` x `height` with a
// pixel shape closest to the monitor's 5 : 6 (compared as ratios, so 3 : 3 is
// nearer than 2 : 3), the larger picture of two equally close; 1 x 1 when not
// even that fits.
factors integer_factors(int width, int height);

// The picture's place with those factors, centred.
area fit_integer(int width, int height);

} // namespace platform
