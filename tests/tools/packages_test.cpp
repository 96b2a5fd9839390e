// ./play, ./play --deb, ./play --web, ./test and the web bench as a user meets
// them on a fresh machine, with nothing installed (tests/tools/packages_test.sh):
// each stops before it builds, with one line that installs every package
// that it builds and runs with.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <unistd.h>

#include "tests/support/child.h"
#include "tests/support/harness.h"

TEST(Packages, EachFormAsksAFreshMachinesUserForAllItBuildsWithInOneLine) {
  for (const char* tool : {"/usr/bin/apt-cache", "/usr/bin/emcmake", "/usr/bin/clang++"}) {
    if (access(tool, X_OK) != 0) GTEST_SKIP() << "no " << tool;
  }
  std::string out = harness::temp_file("packages.out");
  harness::child step(
      {"/bin/bash", GRIDFALL_SOURCE "/tests/tools/packages_test.sh", GRIDFALL_SOURCE}, {}, {}, out,
      out);
  auto status = step.finish(std::chrono::seconds(300));
  std::ifstream in(out);
  std::string said(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(status, 0) << said;
}
