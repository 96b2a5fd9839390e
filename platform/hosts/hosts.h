// The hosts that can show the game: the table that --host chooses from, made
// by the build from the hosts that it has (cmake/hosts.cmake), in the order
// that --host auto tries them.
#pragma once

#include <span>

#include "platform/run/options.h"

namespace platform {

std::span<const host_kind> host_kinds();

} // namespace platform
