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

// A page is all that the web build has: --host auto takes it.
inline bool web_suits(std::string&) {
  return true;
}

inline constexpr host_kind web_kind{"web", declare_plain_host<open_web>, web_suits};

} // namespace platform
