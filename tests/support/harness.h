// Runs the whole game in-process on the headless host from a key script and
// hands back the trace, frame by frame; the picture of the run's last moment
// stays in platform::video_memory.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace harness {

// One trace line: every field by name; true and false read as 1 and 0.
using frame = std::map<std::string, long>;

struct result {
  int status = 0;
  std::vector<frame> frames;
  std::string trace; // the trace file as written
  // The first frame whose field `name` equals `value`, or null.
  const frame* find(const std::string& name, long value) const;
};

// The script's lines as in a replay file; `extra` are more options, such as
// {"--shot", "frame:3=" + file}.
result run(const std::string& script, const std::vector<std::string>& extra = {});

// A fresh file name in a folder of this test run's own.
std::string temp_file(const std::string& name);

// Reads a trace file's whole lines (a line cut by a kill is passed over).
std::vector<frame> read_trace(const std::string& file);

} // namespace harness
