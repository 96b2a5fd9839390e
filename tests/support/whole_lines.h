// The check that a trace was written in whole lines, whatever stopped it.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace harness {

// Every line of a trace is whole: a JSON object of the frame after the one
// before, ended by its line end. A run that was killed (`killed`) may also
// leave the start of the next line without its end, cut anywhere, as a kill
// during its write leaves it: that part is the start of the next frame's
// line, and no more.
inline void expect_whole_lines(const std::string& trace, const std::string& what,
                               bool killed = false) {
  ASSERT_FALSE(trace.empty()) << what;
  std::size_t end = trace.rfind('\n');
  ASSERT_NE(end, std::string::npos) << what << ": no whole line";
  std::string cut = trace.substr(end + 1);
  if (!killed) {
    EXPECT_EQ(cut, "") << what << ": a line without its end";
  }
  std::istringstream in(trace.substr(0, end + 1));
  long frame = 0;
  for (std::string line; std::getline(in, line);) {
    std::string start = "{\"frame\":" + std::to_string(++frame) + ",";
    ASSERT_EQ(line.rfind(start, 0), 0u) << what << ": " << line;
    ASSERT_TRUE(line.ends_with(",\"defeat\":false}") || line.ends_with(",\"defeat\":true}"))
        << what << ": " << line;
  }
  std::string next = "{\"frame\":" + std::to_string(frame + 1) + ",";
  std::string defeat = ",\"defeat\":";
  bool starts_right = cut.size() <= next.size() ? next.starts_with(cut) : cut.starts_with(next);
  EXPECT_TRUE(starts_right) << what << ": the cut line " << cut;
  EXPECT_TRUE(!cut.ends_with('}') || cut.ends_with(defeat + "false}") ||
              cut.ends_with(defeat + "true}"))
      << what << ": the cut line " << cut;
}

} // namespace harness
