// The hosts that can show the game: the table that --host chooses from,
// with "auto", which picks the one that suits where the program runs.
#pragma once

#include <span>

#include "platform/run/options.h"

namespace platform {

std::span<const host_kind> host_kinds();

} // namespace platform
