// The built program as a user starts it, for the tests of the run: its
// words, its status and what it printed.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child.h"
#include "tests/support/harness.h"

namespace program {

struct outcome {
  int status; // -1: it did not end in time
  std::string out, err;
};

inline std::string slurp(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the built program with these words, no display, no terminal and no
// standard input.
inline outcome gridfall(const std::vector<std::string>& words,
                        const std::vector<std::string>& env = {}) {
  std::string out = harness::temp_file("out"), err = harness::temp_file("err");
  std::vector<std::string> argv = {GRIDFALL_EXE};
  argv.insert(argv.end(), words.begin(), words.end());
  harness::child program(argv, env, {"DISPLAY", "WAYLAND_DISPLAY"}, out, err);
  auto status = program.finish();
  return {status.value_or(-1), slurp(out), slurp(err)};
}

// The words that run the program under the shell's limits, such as
// "ulimit -f 8" (files of at most 8 blocks of 512 bytes). SIGXFSZ is ignored,
// so that a write past the limit fails as it does on a full disk.
inline std::vector<std::string> limited(const std::string& limits,
                                        const std::vector<std::string>& words) {
  std::vector<std::string> argv = {"/bin/sh", "-c", limits + "; trap '' XFSZ; exec \"$@\"", "sh",
                                   GRIDFALL_EXE};
  argv.insert(argv.end(), words.begin(), words.end());
  return argv;
}

// The same, started by the words `first` (such as {"unshare", "--mount"}).
inline outcome gridfall_in(const std::vector<std::string>& first, const std::string& limits,
                           const std::vector<std::string>& words) {
  std::string out = harness::temp_file("out"), err = harness::temp_file("err");
  std::vector<std::string> argv = first;
  for (auto& word : limited(limits, words)) argv.push_back(word);
  harness::child program(argv, {}, {"DISPLAY", "WAYLAND_DISPLAY"}, out, err);
  auto status = program.finish();
  return {status.value_or(-1), slurp(out), slurp(err)};
}

inline outcome gridfall_limited(const std::string& limits, const std::vector<std::string>& words) {
  return gridfall_in({}, limits, words);
}

// The same with the words of a line split at its spaces.
inline outcome gridfall(const std::string& args) {
  std::vector<std::string> words;
  std::istringstream split(args);
  for (std::string w; split >> w;) words.push_back(w);
  return gridfall(words);
}

inline std::string script_file(const std::string& text) {
  std::string file = harness::temp_file("keys.txt");
  std::ofstream(file) << text;
  return file;
}

inline int lines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Every byte of a message is printable ASCII, and there is one line of it.
inline void expect_one_plain_line(const std::string& message, const std::string& what) {
  EXPECT_EQ(lines(message), 1) << what << ": " << message;
  EXPECT_EQ(message.rfind("gridfall: ", 0), 0u) << what << ": " << message;
  for (char c : message) {
    auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(c == '\n' || (byte >= 0x20 && byte < 0x7F)) << what << ": byte " << int(byte);
  }
}

} // namespace program
