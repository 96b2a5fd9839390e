// The check that a trace was written in whole lines, whatever stopped it.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace harness {

// Every line of a trace is whole: a JSON object of the frame after the one
// before.
inline void expect_whole_lines(const std::string& trace, const std::string& what) {
  ASSERT_FALSE(trace.empty()) << what;
  EXPECT_EQ(trace.back(), '\n') << what;
  std::istringstream in(trace);
  long frame = 0;
  for (std::string line; std::getline(in, line);) {
    std::string start = "{\"frame\":" + std::to_string(++frame) + ",";
    ASSERT_EQ(line.rfind(start, 0), 0u) << what << ": " << line;
    ASSERT_TRUE(line.ends_with(",\"defeat\":false}") || line.ends_with(",\"defeat\":true}"))
        << what << ": " << line;
  }
}

} // namespace harness
