// The names of the temporaries that the writer of whole files makes beside a
// file (platform/run/whole_file.h), the same on every system: for the name
// NAME they are .NAME.PID-N.part (NAME cut short when long, to keep within the
// longest name a folder takes), PID the process that makes them, so that a
// later write can tell those whose process is gone.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// What every temporary for `name` begins with, and ends with.
std::string temporary_start(const std::string& name);
inline constexpr std::string_view temporary_end = ".part";

// The name (without its folder) of the temporary number `serial` of process
// `pid` for `name`.
std::string temporary_for(const std::string& name, unsigned long pid, unsigned serial);

// The process that made a temporary for `name` called `entry`; 0 when `entry`
// is not one.
unsigned long maker_of(std::string_view entry, const std::string& name);

} // namespace platform
