#include "platform/hosts/headless/headless.h"

namespace platform {

std::unique_ptr<host> open_headless(const options&, std::string&) {
  return std::make_unique<host>();
}

} // namespace platform
