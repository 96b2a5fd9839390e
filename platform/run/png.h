// Pictures of the screen as PNG files (libpng).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// A picture in the video memory's layout as the bytes of a 320 x 200 PNG in
// the CGA colours; nothing, with the reason in `why`, on failure.
std::optional<std::string> encode_png(const std::uint8_t* picture, std::string& why);

// Writes the picture as a PNG file in the place of `file`, whole or not at
// all (whole_file.h: through a link, into a device or a pipe as it is, never
// over a read-only file); false on failure, with the reason in `why` when it
// is given.
bool write_png(const std::string& file, const std::uint8_t* picture, std::string* why = nullptr);

} // namespace platform
