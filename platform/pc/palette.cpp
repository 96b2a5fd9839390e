#include "platform/pc/palette.h"

#include "platform/pc/video.h"

namespace platform {

void decode_row(const std::uint8_t* picture, int y, std::uint8_t (&codes)[320]) {
  const std::uint8_t* row = picture + video_offset(0, y);
  for (int i = 0; i < screen_width / 4; ++i) {
    unsigned byte = row[i];
    codes[4 * i] = static_cast<std::uint8_t>(byte >> 6 & 3);
    codes[4 * i + 1] = static_cast<std::uint8_t>(byte >> 4 & 3);
    codes[4 * i + 2] = static_cast<std::uint8_t>(byte >> 2 & 3);
    codes[4 * i + 3] = static_cast<std::uint8_t>(byte & 3);
  }
}

} // namespace platform
