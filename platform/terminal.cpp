#include "platform/host.h"

namespace platform {

std::unique_ptr<host> open_terminal(const options&, std::string& why) {
  why = "the terminal host is not available in this build";
  return nullptr;
}

} // namespace platform
