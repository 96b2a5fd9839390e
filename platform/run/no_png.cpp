// The web build has no libpng: a shot cannot be written there. The page saves
// the picture itself (its screenshot button makes the PNG from the canvas).
#include "platform/run/png.h"

namespace platform {

namespace {

constexpr const char* no_shots = "shots are not available in this build";

} // namespace

std::optional<std::string> encode_png(const std::uint8_t*, std::string& why) {
  why = no_shots;
  return std::nullopt;
}

bool write_png(const std::string&, const std::uint8_t*, std::string* why) {
  if (why) *why = no_shots;
  return false;
}

} // namespace platform
