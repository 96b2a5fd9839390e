// The web host: the game on the canvas of a page (index.html beside it), at
// the pace of the emulated PC (platform/pc/pace.h), shown as a CGA monitor
// would have shown it. Built with Emscripten only.
#pragma once

#include <memory>
#include <string>

#include "platform/pc/host.h"
#include "platform/run/options.h"

namespace platform {

std::unique_ptr<host> open_web(const options& run, std::string& why);

} // namespace platform
