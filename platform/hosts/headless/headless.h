// The headless host: it shows nothing and keeps a virtual clock, so a run
// goes as fast as the machine allows. Its keys come from the key script.
#pragma once

#include <memory>
#include <string>

#include "platform/pc/host.h"
#include "platform/run/options.h"

namespace platform {

std::unique_ptr<host> open_headless(const options& opts, std::string& why);

inline constexpr host_kind headless_kind{"headless", declare_plain_host<open_headless>};

} // namespace platform
