// The headless host: it shows nothing and keeps a virtual clock, so a run
// goes as fast as the machine allows. Its keys come from the key script.
#include "platform/host.h"

namespace platform {

std::unique_ptr<host> open_headless(const options&, std::string&) {
  return std::make_unique<host>();
}

} // namespace platform
