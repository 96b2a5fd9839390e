// The program's version, set in one place: the project's version in
// CMakeLists.txt.
#pragma once

#include <string_view>

namespace platform {

std::string_view program_version();

} // namespace platform
