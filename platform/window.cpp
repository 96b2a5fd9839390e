#include "platform/host.h"

namespace platform {

std::unique_ptr<host> open_window(const options&, std::string& why) {
  why = "the window host is not available in this build";
  return nullptr;
}

} // namespace platform
