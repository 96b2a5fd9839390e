/*
 * Makes the names of temporaries and reads the process number back out of them. Maker and reader
 * share one beginning and one ending, so a name cut at 200 bytes is still recognised.
 */
#include "platform/run/temporaries.h"

#include <charconv>

namespace platform {

// Built by appends: GCC 12 at -O3 takes a C string put before a string for
// an overlapping copy (-Wrestrict), wrongly.
std::string temporary_start(const std::string& name) {
  std::string start = ".";
  start += name.substr(0, 200);
  start += ".";
  return start;
}

std::string temporary_for(const std::string& name, unsigned long pid, unsigned serial) {
  std::string temporary = temporary_start(name);
  temporary += std::to_string(pid);
  temporary += "-";
  temporary += std::to_string(serial);
  temporary += temporary_end;
  return temporary;
}

unsigned long maker_of(std::string_view entry, const std::string& name) {
  std::string start = temporary_start(name);
  if (!entry.starts_with(start) || !entry.ends_with(temporary_end)) return 0;
  // The two may share a dot: for "a", ".a.part" makes the count wrap, substr gives "part", and the
  // missing dash refuses it.
  entry = entry.substr(start.size(), entry.size() - start.size() - temporary_end.size());
  auto dash = entry.find('-');
  if (dash == std::string_view::npos || dash + 1 == entry.size()) return 0;
  for (std::size_t i = 0; i < entry.size(); ++i) {
    if (i != dash && (entry[i] < '0' || entry[i] > '9')) return 0;
  }
  unsigned long pid = 0;
  // A missing number ("-3") or one too large for unsigned long is an error here, and so gives 0.
  auto [end, error] = std::from_chars(entry.data(), entry.data() + dash, pid);
  if (error != std::errc() || end != entry.data() + dash) return 0;
  return pid;
}

} // namespace platform
