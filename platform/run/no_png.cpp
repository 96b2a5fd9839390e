// The web build has no libpng: a shot cannot be written there. The page saves
// the picture itself (its screenshot button makes the PNG from the canvas).
#include "platform/run/png.h"

namespace platform {

bool write_png(const std::string&, const std::uint8_t*, std::string* why) {
  if (why) *why = "shots are not available in this build";
  return false;
}

} // namespace platform
