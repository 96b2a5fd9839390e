// One file named for two roles on the command line (a key script and an
// output, two outputs), which the run refuses before it touches any file.
#pragma once

#include <string>

#include "platform/run/options.h"

namespace platform {

// Whether two names given on the command line are one file: the same file
// when both are there (a device such as /dev/null may serve twice), else
// the same path once the folders on the way are resolved.
bool same_file(const std::string& a, const std::string& b);

// Refuses two roles for one file: a script written over as it is read, or
// two outputs that lose each other's lines. False with `error` naming the
// first two roles of one file. Each name is looked at once, so that the
// check takes as long as the names, however many shots there are.
bool files_apart(const options& opts, std::string& error);

} // namespace platform
