// Pictures of the screen as PNG files (libpng).
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Writes a picture in the video memory's layout as a 320 x 200 PNG in the
// CGA colours; false on failure, with the reason in `why` when it is given.
// A file is written whole under a name of its own in the same folder, then
// put in the place of the old one, so that a failure leaves the old one as
// it was (a device or a pipe is written into directly).
bool write_png(const std::string& file, const std::uint8_t* picture, std::string* why = nullptr);

} // namespace platform
