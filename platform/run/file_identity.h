// What tells a file named on the command line from every other
// (platform/run/file_roles.h), on POSIX systems in file_identity.cpp and on
// Windows in file_identity_windows.cpp.
#pragma once

#include <optional>
#include <string>

namespace platform {

// What tells a name's file from every other: its device and number when it
// is there, else the path where the run would make it once the folders on
// the way (and a link to no file) are resolved. Nothing for a character
// device, which may serve twice (/dev/null), and for a path that cannot be
// resolved.
std::optional<std::string> file_identity(const std::string& name);

} // namespace platform
