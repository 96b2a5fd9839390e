// The PC's picture as the dots of the terminal's picture. A dot that covers
// several pixels of the PC takes the rarest lit colour among them, and black
// only when all of them are black: a single lit pixel (a star, the beam) and
// a line one pixel thin (the cube's outline and its grid) are never lost, so
// the cube's outline stays a closed square however it falls on the dots.
#pragma once

#include <cstdint>

#include "platform/hosts/shared/fit.h"
#include "platform/pc/video.h"

namespace platform::term {

// The PC's colour codes of the picture's dots in one row of dots, `dots`
// long from the picture's left edge.
void sample_dots(const std::uint8_t (&codes)[screen_height][screen_width], const area& picture,
                 int dot_row, std::uint8_t* dots);

// The rows of the PC's picture that a row of dots is sampled from: [first, end).
struct pc_rows {
  int first = 0, end = 0;
};
pc_rows rows_under(const area& picture, int dot_row);

} // namespace platform::term
