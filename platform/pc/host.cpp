#include "platform/pc/host.h"

namespace platform {

namespace {
host* the_host = nullptr;
} // namespace

void attach_host(host* shown_on) {
  the_host = shown_on;
}

host* attached_host() {
  return the_host;
}

} // namespace platform
