// Pictures of the screen as PNG files (libpng).
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Writes a picture in the video memory's layout as a 320 x 200 PNG in the
// CGA colours; false on failure.
bool write_png(const std::string& file, const std::uint8_t* picture);

} // namespace platform
