// The formatting step of ./test: it finds the sources without git, and it
// fails when it finds none or one that is not formatted.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "tests/support/child.h"
#include "tests/support/harness.h"

namespace fs = std::filesystem;

namespace {

struct checked {
  std::optional<int> status;
  std::string said;
};

// The step run on `root` with only bash, find and clang-format on the path.
checked check_format(const std::string& root) {
  std::string bin = harness::temp_file("bin"), out = harness::temp_file("out");
  fs::create_directories(bin);
  for (const char* tool : {"bash", "find", "clang-format"}) {
    for (const char* folder : {"/usr/bin/", "/bin/"}) {
      if (access((std::string(folder) + tool).c_str(), X_OK) != 0) continue;
      fs::create_symlink(std::string(folder) + tool, bin + "/" + tool);
      break;
    }
  }
  harness::child step({"/bin/bash", GRIDFALL_SOURCE "/tools/check-format.sh", root},
                      {"PATH=" + bin}, {}, out, out);
  auto status = step.finish();
  std::ifstream in(out);
  return {status, std::string(std::istreambuf_iterator<char>(in), {})};
}

void write(const std::string& file, const std::string& text) {
  fs::create_directories(fs::path(file).parent_path());
  std::ofstream(file) << text;
}

TEST(CheckFormat, FindsTheSourcesWithoutGitAndFailsOnNoneOrAnUnformattedOne) {
  if (access("/usr/bin/clang-format", X_OK) != 0) GTEST_SKIP() << "no clang-format";
  // The project's own sources, as a fresh machine without git has them.
  auto own = check_format(GRIDFALL_SOURCE);
  EXPECT_EQ(own.status, 0) << own.said;
  EXPECT_NE(own.said.find(" files formatted"), std::string::npos) << own.said;
  EXPECT_GT(std::atoi(own.said.c_str() + own.said.find(": ") + 2), 50) << own.said;

  std::string empty = harness::temp_file("empty");
  fs::create_directories(empty);
  auto none = check_format(empty);
  EXPECT_EQ(none.status, 1) << none.said;
  EXPECT_NE(none.said.find("no C++ files found"), std::string::npos) << none.said;

  std::string tree = harness::temp_file("tree");
  fs::create_directories(tree);
  fs::copy_file(GRIDFALL_SOURCE "/.clang-format", tree + "/.clang-format");
  write(tree + "/game/fine.cpp", "int fine() {\n  return 1;\n}\n");
  write(tree + "/build/made.cpp", "int   made(  ){return 1;}\n"); // not a source
  auto clean = check_format(tree);
  EXPECT_EQ(clean.status, 0) << clean.said;
  EXPECT_NE(clean.said.find("1 files formatted"), std::string::npos) << clean.said;
  write(tree + "/game/rough.h", "int   rough(  ){return 1;}\n");
  auto rough = check_format(tree);
  EXPECT_EQ(rough.status, 1) << rough.said;
  EXPECT_NE(rough.said.find("rough.h"), std::string::npos) << rough.said;
}

} // namespace
