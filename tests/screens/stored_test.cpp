// The built program keeps the game's texts only in scrambled form.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/screens/wording.h"

namespace {

std::string program() {
  std::ifstream in(GRIDFALL_EXE, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string trimmed(const std::string& s) {
  auto first = s.find_first_not_of(' ');
  auto last = s.find_last_not_of(' ');
  return first == std::string::npos ? "" : s.substr(first, last - first + 1);
}

TEST(StoredTexts, TheProgramHoldsTheScrambledBytesAndNoPlainText) {
  const std::string exe = program();
  ASSERT_GT(exe.size(), 10000u) << GRIDFALL_EXE;
  int scanned = 0;
  for (const auto& [plain, kept] : wording::all()) {
    // The stored form is there: the scan reads the right file.
    std::string stored = kept->stored.data();
    if (stored.size() >= 4) {
      EXPECT_NE(exe.find(stored), std::string::npos) << plain.plain;
    }
    // The plain words are not, whole or without the spaces round them.
    for (const std::string& p : {std::string(plain.plain), trimmed(plain.plain)}) {
      if (p.size() < 4) continue;
      EXPECT_EQ(exe.find(p), std::string::npos) << "plain text in the program: \"" << p << '"';
      ++scanned;
    }
  }
  EXPECT_GT(scanned, 100);
}

} // namespace
