// The web build has no libpng: a shot cannot be written there. The page saves
// the picture itself (its screenshot button makes the PNG from the canvas).
#include "platform/run/png.h"

#include <cstdio>

namespace platform {

bool write_png(const std::string& file, const std::uint8_t*) {
  std::fprintf(stderr, "gridfall: shots are not available in this build (%s not written)\n",
               file.c_str());
  return false;
}

} // namespace platform
