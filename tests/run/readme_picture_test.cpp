// The README's picture of the game in play is made from a key script kept in
// the repository (docs/pictures/play.keys): the script still replays to its
// end, through play with the cube in it, and the picture stays small enough
// for the README's first screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/harness.h"

TEST(ReadmePicture, ItsKeyScriptStillReplaysThroughPlay) {
  std::string folder = std::string(GRIDFALL_SOURCE) + "/docs/pictures";
  std::ifstream in(folder + "/play.keys");
  std::ostringstream script;
  script << in.rdbuf();
  ASSERT_FALSE(script.str().empty());
  auto r = harness::run(script.str());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.frames.size(), 519u);
  // The cube came into play, and a torpedo was fired.
  EXPECT_NE(r.find("zemmy", 24), nullptr) << "no cube";
  EXPECT_NE(r.find("photon", 1), nullptr) << "no torpedo";
  EXPECT_LE(std::filesystem::file_size(folder + "/play.gif"), 500'000u);
}
