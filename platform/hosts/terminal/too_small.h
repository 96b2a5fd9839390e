// What the screen says when the terminal is too small for a useful picture:
// the size that would do, and how to quit.
#pragma once

#include <string>

#include "platform/hosts/terminal/layout.h"

namespace platform::term {

std::string too_small_screen(const layout& where);

} // namespace platform::term
