// The hosts that can show the game, and the choice among them.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/machine.h"
#include "platform/run/options.h"

namespace platform {

struct host_kind {
  std::string_view name;
  // Opens the host, or gives null with `why` set; null when it is not built.
  std::unique_ptr<host> (*open)(const options& opts, std::string& why);
  // The host's own options; null when it has none.
  std::vector<option_row> (*rows)();
};

// Every host the program knows, built or not.
const std::vector<host_kind>& host_kinds();

// The host that the options name; for auto, the window when a display is
// named, else the terminal. Null, with `why` set, when it cannot be had.
std::unique_ptr<host> open_host(const options& opts, std::string& why);

} // namespace platform
