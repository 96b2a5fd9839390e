// One file named for two roles on the command line (a key script and an
// output, two outputs), which the run refuses before it touches any file.
#pragma once

#include <string>

#include "platform/run/options.h"

namespace platform {

// Whether two names given on the command line are one file.
bool same_file(const std::string& a, const std::string& b);

// Refuses two roles for one file; false with `error` naming both.
bool files_apart(const options& opts, std::string& error);

} // namespace platform
