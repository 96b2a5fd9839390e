// Whether two names given on the command line are one file (same_file.cpp;
// same_file_windows.cpp on Windows).
#pragma once

#include <string>

namespace platform {

// Whether two names given on the command line are one file: the same file
// when both are there (a device such as /dev/null may serve twice), else
// the same path once the folders on the way are resolved.
bool same_file(const std::string& a, const std::string& b);

} // namespace platform
