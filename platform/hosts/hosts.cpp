/*
 * Exposes the build's host table as a read-only view, without copying.
 */
#include "platform/hosts/hosts.h"

#include "platform/hosts/built_hosts.h"

namespace platform {

std::span<const host_kind> host_kinds() {
  return built_hosts;
}

} // namespace platform
