// The Windows build films nothing: it has no --video.
#include "platform/hosts/shared/filmed.h"

namespace platform {

std::unique_ptr<host> film_run(std::unique_ptr<host> shown, const options&, bool, std::string&) {
  return shown;
}

} // namespace platform
