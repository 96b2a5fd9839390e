// The terminal host: the game in the terminal it was started from, over SSH
// too, at the pace of the emulated PC (platform/pc/pace.h), the picture drawn
// with libchafa (platform/hosts/terminal/picture.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/pc/host.h"
#include "platform/run/options.h"

namespace platform {

// Null, with `why`, when standard input or output is not a terminal.
std::unique_ptr<host> open_terminal(const options& run, std::string& why);
// Adds the terminal's rows (--term-graphics), and sets its values back to
// their defaults.
void declare_terminal(std::vector<option_row>& rows);

} // namespace platform
