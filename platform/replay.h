// Key scripts: the keys of a run, each with the frame before whose key test
// it enters the keyboard buffer, and the seed that stands for the clock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct scripted_key {
  long frame;
  std::uint16_t code;
};

struct replay {
  unsigned seed = 0;
  std::vector<scripted_key> keys;
  std::optional<long> end; // the run stops when this frame would begin
};

// Reads a script; on an error, `error` names the file, the line and the fault.
std::optional<replay> parse_replay(const std::string& text, const std::string& name,
                                   std::string& error);
std::optional<replay> load_replay(const std::string& file, std::string& error);

} // namespace platform
