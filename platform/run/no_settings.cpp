// What the program keeps between runs, in the browser: nothing. The page
// remembers what it needs itself (the speed is in its address), so the
// settings file of platform/run/settings.h has no place here, and without it
// the web build has no use for the C++ streams and their locales.
#include "platform/run/settings.h"

namespace platform {

std::filesystem::path settings_file() {
  return {};
}

void read_settings(const std::filesystem::path&, std::span<const option_row>,
                   std::vector<std::string>&) {}

bool write_settings(const std::filesystem::path&, std::span<const option_row>, std::string&) {
  return true;
}

} // namespace platform
