#include "platform/run/version.h"

// The build passes the project's version to this file alone, so that a new
// version compiles one file again.
#ifndef GRIDFALL_VERSION
#error "the build must define GRIDFALL_VERSION"
#endif

namespace platform {

std::string_view program_version() {
  return GRIDFALL_VERSION;
}

} // namespace platform
