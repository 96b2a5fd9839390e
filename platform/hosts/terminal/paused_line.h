// The line that says the game is paused and how it goes on: in the row below
// the picture, or above it, when the terminal has one; else over the
// picture's last row. Never in the picture itself.
#pragma once

#include <string>

#include "platform/hosts/terminal/layout.h"

namespace platform::term {

// What writes `text` there (shown), or takes it away again (not shown: the
// row blanked, or, over the picture, nothing: the picture is drawn anew).
std::string paused_line(const layout& where, const std::string& text, bool shown);

// Whether the line goes over the picture.
bool paused_line_over_picture(const layout& where);

} // namespace platform::term
