#include "tests/support/harness.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "game/loop.h"
#include "platform/hosts/hosts.h"
#include "platform/pc/hooks.h"
#include "platform/pc/host.h"
#include "platform/pc/stop.h"
#include "platform/run/run.h"

namespace harness {

std::string temp_file(const std::string& name) {
  static const std::filesystem::path folder = [] {
    auto path =
        std::filesystem::temp_directory_path() / ("gridfall-tests-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    return path;
  }();
  static std::atomic<int> serial = 0;
  return (folder / (std::to_string(++serial) + "-" + name)).string();
}

std::vector<frame> read_trace(const std::string& file) {
  std::vector<frame> frames;
  std::ifstream whole(file, std::ios::binary);
  std::ostringstream text;
  text << whole.rdbuf();
  // Only lines with their end: what a killed run left of its last one is
  // passed over.
  std::string lines = text.str();
  std::istringstream in(lines.substr(0, lines.rfind('\n') + 1));
  for (std::string line; std::getline(in, line);) {
    frame f;
    // A flat object of numbers and booleans: {"name":value,...}
    std::size_t at = 0;
    while ((at = line.find('"', at)) != std::string::npos) {
      std::size_t close = line.find('"', at + 1);
      std::string name = line.substr(at + 1, close - at - 1);
      std::size_t start = close + 2, stop = line.find_first_of(",}", start);
      std::string value = line.substr(start, stop - start);
      f[name] = value == "true" ? 1 : value == "false" ? 0 : std::stol(value);
      at = stop;
    }
    frames.push_back(std::move(f));
  }
  return frames;
}

const frame* result::find(const std::string& name, long value) const {
  for (const auto& f : frames) {
    auto it = f.find(name);
    if (it != f.end() && it->second == value) return &f;
  }
  return nullptr;
}

result run(const std::string& script, const std::vector<std::string>& extra) {
  std::string replay = temp_file("script.txt"), trace = temp_file("trace.jsonl");
  std::ofstream(replay) << script;
  std::vector<std::string> words = {"gridfall", "--host",  "headless", "--replay",
                                    replay,     "--trace", trace};
  words.insert(words.end(), extra.begin(), extra.end());
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  result r;
  r.status =
      platform::run(static_cast<int>(words.size()), argv.data(), gridfall, platform::host_kinds());
  r.frames = read_trace(trace);
  {
    // Closed before the file is removed, which Windows refuses while it is open.
    std::ifstream in(trace, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    r.trace = text.str();
  }
  std::filesystem::remove(replay);
  std::filesystem::remove(trace);
  return r;
}

} // namespace harness
