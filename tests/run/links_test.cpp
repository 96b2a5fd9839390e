// Links from the command line: --link prints a recorded game's link to the
// site, and --replay takes the link as it takes the file, to the same trace;
// a link that is cut short, altered or not a game's is refused in one line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/run/program.h"

using namespace program;

namespace {

// A game of a few hundred frames recorded headless: the replay's recording,
// with its seed and its end.
std::string recorded_game() {
  std::string keys = script_file("seed 4242\nat 0 key space\nat 0 key 2\nat 10 key left\n"
                                 "at 30 key up\nat 31 key j\nat 60 key space\nat 90 key s\n"
                                 "at 140 key right\nat 200 key f1\nat 200 key x\nend 400\n");
  std::string recording = harness::temp_file("game.keys");
  auto r = gridfall({"--host", "headless", "--replay", keys, "--record", recording});
  EXPECT_EQ(r.status, 0) << r.err;
  return recording;
}

} // namespace

TEST(Links, ALinkReplaysToTheSameTraceAsItsFile) {
  std::string game = recorded_game();
  auto made = gridfall({"--no-config", "--link", game});
  ASSERT_EQ(made.status, 0) << made.err;
  ASSERT_EQ(lines(made.out), 1) << made.out;
  std::string link = made.out.substr(0, made.out.size() - 1);
  EXPECT_EQ(link.rfind("http://127.0.0.1:8000/#keys=", 0), 0u) << link;

  std::string from_file = harness::temp_file("file.jsonl"),
              from_link = harness::temp_file("l.jsonl");
  auto a = gridfall({"--host", "headless", "--replay", game, "--trace", from_file});
  auto b = gridfall({"--host", "headless", "--replay", link, "--trace", from_link});
  EXPECT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(b.status, 0) << b.err;
  EXPECT_GT(slurp(from_file).size(), 1000u);
  EXPECT_EQ(slurp(from_file), slurp(from_link));

  // The site from --site, or else from the settings; a link's link is itself.
  auto sited = gridfall({"--no-config", "--site", "https://example.org/gridfall/", "--link", game});
  EXPECT_EQ(sited.out.rfind("https://example.org/gridfall/#keys=", 0), 0u) << sited.out;
  auto config = std::filesystem::path(harness::temp_file("config"));
  std::filesystem::create_directories(config / "gridfall");
  std::ofstream(config / "gridfall" / "gridfall.conf") << "site = https://games.example/\n";
  auto remembered = gridfall({"--link", game}, {"XDG_CONFIG_HOME=" + config.string()});
  EXPECT_EQ(remembered.out.rfind("https://games.example/#keys=", 0), 0u) << remembered.err;
  auto again = gridfall({"--no-config", "--link", link});
  EXPECT_EQ(again.out, made.out);
}

TEST(Links, BadLinksAndSitesAreRefusedInOneLine) {
  std::string game = recorded_game();
  std::string link = gridfall({"--no-config", "--link", game}).out;
  link.pop_back();
  std::string trace = harness::temp_file("never.jsonl");
  struct refused {
    std::vector<std::string> words;
    std::string says;
  };
  const refused cases[] = {
      {{"--replay", link.substr(0, link.size() - 9)}, "is cut short"},
      {{"--replay", link.substr(0, link.size() - 20) + "AAAA" + link.substr(link.size() - 16)},
       "was altered"}, // its check or its last line
      {{"--replay", "http://127.0.0.1:8000/#keys=bm90IGEgZ2FtZQ"}, "not a game's link"},
      {{"--replay", "http://127.0.0.1:8000/#keys=%20"}, "was altered or is not a game's link"},
      {{"--link", link.substr(0, link.size() - 9)}, "is cut short"},
      {{"--link", "/nonexistent/game.keys"}, "cannot be read"},
      {{"--site", "example.org", "--link", game}, "is not an http, https or file address"},
      {{"--site", "http://example.org/#x", "--link", game}, "has a fragment"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> words = {"--no-config", "--host", "headless", "--trace", trace};
    words.insert(words.end(), c.words.begin(), c.words.end());
    auto r = gridfall(words);
    EXPECT_EQ(r.status, 2) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_LE(lines(r.err), 2) << r.err; // the line, and for an option the pointer to --help
    EXPECT_FALSE(std::filesystem::exists(trace)) << c.says;
  }
}
