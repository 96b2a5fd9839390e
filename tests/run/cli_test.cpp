// The program as a user starts it: options, key scripts and their errors.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/wait.h>

#include "tests/support/harness.h"

namespace {

struct outcome {
  int status;
  std::string out, err;
};

std::string slurp(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the built program with no display and no terminal.
outcome gridfall(const std::string& args) {
  std::string out = harness::temp_file("out"), err = harness::temp_file("err");
  std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " GRIDFALL_EXE " " + args +
                        " </dev/null >" + out + " 2>" + err;
  int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
}

std::string script_file(const std::string& text) {
  std::string file = harness::temp_file("keys.txt");
  std::ofstream(file) << text;
  return file;
}

int lines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

} // namespace

TEST(CommandLine, HelpPrintsTheUsage) {
  auto r = gridfall("--help");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("usage: gridfall"), std::string::npos);
  EXPECT_NE(r.out.find("--replay"), std::string::npos);
}

TEST(CommandLine, WrongOptionsGiveOneLineAndTheUsageWithStatusTwo) {
  std::string keys = script_file("at 0 key space\n");
  for (const std::string& args : std::vector<std::string>{
           "--bogus", "extra", "--host", "--host moon", "--host headless", "--trace",
           "--shot frame:0=a.png", "--shot wait:x=a.png", "--shot frame:3", "--shot later:3=a.png",
           "--scale 0", "--scale 17", "--cpu 0", "--cpu fast", "--help=yes", "--fast",
           "--fullscreen=1", "--replay " + keys + " --scale 2x"}) {
    auto r = gridfall(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(r.err.rfind("gridfall: ", 0), 0u) << args << ": " << r.err;
    EXPECT_NE(r.err.find("usage: gridfall"), std::string::npos) << args;
  }
}

TEST(CommandLine, TheTerminalsGraphicsAreKittySixelOrSymbols) {
  for (const char* args : {"--term-graphics", "--term-graphics ascii", "--term-graphics=Kitty"}) {
    auto r = gridfall(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_NE(r.err.find("--term-graphics"), std::string::npos) << args << ": " << r.err;
  }
}

TEST(CommandLine, BadKeyScriptsAreRefusedBeforeAnythingRuns) {
  std::string trace = harness::temp_file("never.jsonl");
  std::string bad = script_file("# fine\nat 0 key space\nat 1 key nosuch\n");
  auto r = gridfall("--host headless --replay " + bad + " --trace " + trace);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find(bad + ":3: "), std::string::npos) << r.err;
  EXPECT_EQ(lines(r.err), 1) << r.err;
  EXPECT_EQ(slurp(trace), "");

  auto missing = gridfall("--host headless --replay /nonexistent/keys.txt");
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("/nonexistent/keys.txt"), std::string::npos);
}

TEST(CommandLine, OutputsThatCannotBeWrittenAreErrors) {
  std::string keys = script_file("at 0 key space\nat 0 key 2\nend 4\n");
  auto trace = gridfall("--host headless --replay " + keys + " --trace /nonexistent/t.jsonl");
  EXPECT_EQ(trace.status, 2);
  auto shot = gridfall("--host headless --replay " + keys + " --shot frame:2=/nonexistent/a.png");
  EXPECT_EQ(shot.status, 1);
  EXPECT_NE(shot.err.find("/nonexistent/a.png"), std::string::npos);
}

TEST(CommandLine, HostsThatCannotBeHadEndWithStatusOne) {
  for (const char* host : {"window", "terminal", "auto"}) {
    auto r = gridfall(std::string("--host ") + host);
    EXPECT_EQ(r.status, 1) << host;
    EXPECT_EQ(r.err.rfind("gridfall: ", 0), 0u) << host << ": " << r.err;
    EXPECT_EQ(lines(r.err), 1) << host << ": " << r.err;
  }
}

TEST(CommandLine, HeadlessReplayWritesTheTraceAndAShot) {
  std::string keys = script_file("seed 7\nat 0 key space\nat 0 key 2\nat 3 key esc\nat 3 key x\n");
  std::string trace = harness::temp_file("t.jsonl"), png = harness::temp_file("a.png");
  auto r = gridfall("--host headless --replay " + keys + " --trace " + trace +
                    " --shot frame:2=" + png + " --shot=wait:1=" + png + ".title.png");
  EXPECT_EQ(r.status, 0) << r.err;
  auto frames = harness::read_trace(trace);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[2].at("key"), 0x011B);
  for (const std::string& file : {png, png + ".title.png"}) {
    std::string image = slurp(file);
    ASSERT_GT(image.size(), 24u) << file;
    EXPECT_EQ(image.substr(1, 3), "PNG");
    // IHDR: width and height, big-endian, at bytes 16 and 20.
    auto word = [&](int at) {
      return (static_cast<unsigned char>(image[at]) << 24) |
             (static_cast<unsigned char>(image[at + 1]) << 16) |
             (static_cast<unsigned char>(image[at + 2]) << 8) |
             static_cast<unsigned char>(image[at + 3]);
    };
    EXPECT_EQ(word(16), 320);
    EXPECT_EQ(word(20), 200);
  }
}
