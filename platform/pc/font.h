// The 8 x 8 text font: printable ASCII, 32 to 126.
#pragma once

#include <cstdint>

namespace platform {

// The eight rows of a character's cell, top first; in each row the leftmost
// pixel is the top bit. Characters outside 32 to 126 have an empty cell.
const std::uint8_t* glyph(unsigned char c);

} // namespace platform
