// The program as a user starts it: options, key scripts and their errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/run/program.h"
#include "tests/support/harness.h"

using namespace program;

// Each case starts the built program as a process of its own and judges it by exit status,
// standard output and standard error. The statuses form one scheme: 0 for success, 2 for a command
// line, key script or output path that is refused, and 1 for a host that cannot be had or help
// text that cannot be written. Key scripts and output paths are made first and their names placed
// among the program's words. Runs that succeed are judged by what they print, or by the trace and
// pictures they leave.
TEST(CommandLine, HelpPrintsTheUsageInEightyColumns) {
  auto r = gridfall("--help");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("usage: gridfall [OPTIONS]\n", 0), 0u) << r.out;
  std::istringstream lines_of(r.out);
  for (std::string line; std::getline(lines_of, line);) EXPECT_LE(line.size(), 80u) << line;
  // The line end and two spaces put before each name let only the start of a row in the option
  // list match, not a mention of the option inside a sentence.
  for (const char* option : {"--replay FILE", "--scale N", "--term-graphics", "--no-config",
                             "-V, --version", "-h, --help"})
    EXPECT_NE(r.out.find("\n  " + std::string(option)), std::string::npos) << option;
  EXPECT_EQ(r.err, "");
  // -h is --help, -V is --version.
  auto short_help = gridfall("-h");
  EXPECT_EQ(short_help.status, 0);
  EXPECT_EQ(short_help.out, r.out);
  auto version = gridfall("--version"), short_version = gridfall("-V");
  EXPECT_EQ(short_version.status, 0);
  EXPECT_EQ(short_version.out, version.out);
  EXPECT_EQ(short_version.out.rfind("gridfall ", 0), 0u) << short_version.out;
}

// The README's table of options names the hosts that --help offers, which
// come from the table of hosts that the build has.
TEST(CommandLine, TheReadmeNamesTheHostsThatHelpOffers) {
  auto help = gridfall("--help").out;
  const std::string option = "\n  --host ";
  // The form of the option runs from here to the next space or line end. Were the help to say
  // "--host a|b  text", `offered` would be "a|b" and the row looked for would begin "| `--host
  // a\|b".
  auto at = help.find(option);
  ASSERT_NE(at, std::string::npos) << help;
  at += option.size();
  std::string offered = help.substr(at, help.find_first_of(" \n", at) - at);
  // A table of Markdown's writes each | of the option's form as \|.
  std::string row = "\n| `--host ";
  for (char c : offered) row += c == '|' ? std::string("\\|") : std::string(1, c);
  std::string readme = slurp(std::string(GRIDFALL_SOURCE) + "/README.md");
  // The closing backquote and bar are part of the search, so a README that lists further hosts
  // after the offered ones fails too.
  EXPECT_NE(readme.find(row + "` |"), std::string::npos)
      << "README.md's row of --host does not say " << offered;
}

// What is printed and nothing else done still fails when it cannot be
// written, and says so.
TEST(CommandLine, HelpAndVersionOntoAFullDiskFailWithALine) {
  for (const char* word : {"--help", "--version"}) {
    std::string err = harness::temp_file("err");
    // /dev/full opens without error and refuses the bytes only when they are written, so a program
    // that did not check its last flush would end with 0 here.
    harness::child run({GRIDFALL_EXE, word}, {}, {}, "/dev/full", err);
    EXPECT_EQ(run.finish(), 1) << word;
    std::string said = slurp(err);
    expect_one_plain_line(said, word);
    EXPECT_NE(said.find(": No space left on device"), std::string::npos) << said;
  }
}

TEST(CommandLine, WrongOptionsGiveOneLineAndThePointerToHelpWithStatusTwo) {
  // The script is a good one, so that the last row can fail only by its "2x", a number with
  // something left over.
  std::string keys = script_file("at 0 key space\n");
  for (const std::string& args : std::vector<std::string>{"--bogus",
                                                          "-x",
                                                          "extra",
                                                          "--host",
                                                          "--host moon",
                                                          "--host headless",
                                                          "--trace",
                                                          "--shot frame:0=a.png",
                                                          "--shot wait:x=a.png",
                                                          "--shot frame:3",
                                                          "--shot later:3=a.png",
                                                          "--scale 0",
                                                          "--scale 17",
                                                          "--cpu 0",
                                                          "--cpu fast",
                                                          "--help=yes",
                                                          "-h=yes",
                                                          "--fast",
                                                          "--fullscreen=1",
                                                          "--replay " + keys + " --scale 2x"}) {
    auto r = gridfall(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(r.out, "") << args;
    // This must stop the test: without a line end in the text, the substr below would start past
    // its end and throw std::out_of_range.
    ASSERT_EQ(lines(r.err), 2) << args << ": " << r.err;
    auto first = r.err.substr(0, r.err.find('\n'));
    EXPECT_EQ(first.rfind("gridfall: ", 0), 0u) << args << ": " << r.err;
    EXPECT_LE(first.size(), 200u) << args;
    EXPECT_EQ(r.err.substr(first.size() + 1), "Try 'gridfall --help' for more information.\n")
        << args;
  }
}

TEST(CommandLine, TheTerminalsGraphicsAreKittySixelOrSymbols) {
  // The rows are no value at all, an unknown word, and a value joined by = whose capital letter is
  // enough to have it refused.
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
  // A fault in a script gets no pointer to --help, unlike a wrong option, which gives two lines.
  EXPECT_EQ(lines(r.err), 1) << r.err;
  // No trace may appear, as the whole script is read before an output is opened.
  EXPECT_FALSE(std::filesystem::exists(trace));

  auto missing = gridfall("--host headless --replay /nonexistent/keys.txt");
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find(
                "the key script '/nonexistent/keys.txt' cannot be read: No such file or directory"),
            std::string::npos)
      << missing.err;
}

TEST(CommandLine, OutputsThatCannotBeWrittenAreErrors) {
  // The script runs past frame 2, so a shot of that frame would be due, and only its path can be
  // at fault.
  std::string keys = script_file("at 0 key space\nat 0 key 2\nend 4\n");
  auto trace = gridfall("--host headless --replay " + keys + " --trace /nonexistent/t.jsonl");
  EXPECT_EQ(trace.status, 2);
  auto shot = gridfall("--host headless --replay " + keys + " --shot frame:2=/nonexistent/a.png");
  EXPECT_EQ(shot.status, 2);
  EXPECT_NE(shot.err.find("/nonexistent/a.png"), std::string::npos);
}

TEST(CommandLine, HostsThatCannotBeHadEndWithStatusOne) {
  // With nothing to open, auto fails like the two named hosts; it does not fall back to a headless
  // run.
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
  // The second shot is joined to its option by =, and its value holds another =. Only the first
  // one parts option from value: "--shot" and "wait:1=FILE".
  auto r = gridfall("--host headless --replay " + keys + " --trace " + trace +
                    " --shot frame:2=" + png + " --shot=wait:1=" + png + ".title.png");
  EXPECT_EQ(r.status, 0) << r.err;
  auto frames = harness::read_trace(trace);
  // Esc is taken in frame 3, the last entry of the trace; the x after it closes the game without a
  // frame of its own. The script therefore needs no end line.
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[2].at("key"), 0x011B);
  for (const std::string& file : {png, png + ".title.png"}) {
    std::string image = slurp(file);
    // The reads below go up to byte 23, the last one of the height.
    ASSERT_GT(image.size(), 24u) << file;
    EXPECT_EQ(image.substr(1, 3), "PNG");
    // IHDR: width and height, big-endian, at bytes 16 and 20.
    auto word = [&](int at) {
      // Where char is signed, a byte above 0x7F would turn negative without the cast. The height
      // 200 is the bytes 00 00 00 C8, and C8 would be read as -56. The width 320 is 00 00 01 40,
      // that is 256 + 64.
      return (static_cast<unsigned char>(image[at]) << 24) |
             (static_cast<unsigned char>(image[at + 1]) << 16) |
             (static_cast<unsigned char>(image[at + 2]) << 8) |
             static_cast<unsigned char>(image[at + 3]);
    };
    EXPECT_EQ(word(16), 320);
    EXPECT_EQ(word(20), 200);
  }
}

TEST(CommandLine, BadWordsAreShownQuotedPlainAndShort) {
  struct row {
    std::vector<std::string> words;
    std::string said; // the first line
  };
  // A word is cut after 40 of its own bytes, counted before escaping: \x07 and 39 b's make 40,
  // though the escape prints as four characters. The dots stand outside the quotes, so they cannot
  // be taken for part of the word. Escaping keeps a terminal from obeying a sequence such as ESC
  // [2J, which clears the screen. The 100000 nines still fit in the 128 KiB that Linux commonly
  // allows one argument. "nan" and "INF" are here because strtod would accept them as numbers.
  const std::vector<row> rows = {
      {{"--scale", "\x1b[2J"},
       "gridfall: option --scale: '\\x1B[2J' is not a whole number (a whole number from 1 to 16)"},
      {{"--scale", std::string(100000, '9')},
       "gridfall: option --scale: '" + std::string(40, '9') +
           "'... is too large (a whole number from 1 to 16)"},
      {{"--scale", "-0"},
       "gridfall: option --scale: '-0' is not a whole number (a whole number from 1 to 16)"},
      {{"--shot", "frame:99999999999999999999=a.png"},
       "gridfall: option --shot: 'frame:99999999999999999999=a.png' has a number that is too "
       "large (frame:N=FILE or wait:N=FILE, N from 1 to 1000000000)"},
      {{"--shot", "wait:1000000001=a.png"},
       "gridfall: option --shot: 'wait:1000000001=a.png' has a number that is too large "
       "(frame:N=FILE or wait:N=FILE, N from 1 to 1000000000)"},
      {{"--cpu", "-0"},
       "gridfall: option --cpu: '-0' is not a number (a factor from 0.01 to 1000, or max)"},
      {{"--cpu", "nan"},
       "gridfall: option --cpu: 'nan' is not a number (a factor from 0.01 to 1000, or max)"},
      {{"--cpu", "INF"},
       "gridfall: option --cpu: 'INF' is not a number (a factor from 0.01 to 1000, or max)"},
      {{"--\xff\xfe"}, "gridfall: unknown option '--\\xFF\\xFE'"},
      {{"\x07" + std::string(300, 'b')},
       "gridfall: unexpected argument '\\x07" + std::string(39, 'b') + "'..."},
  };
  for (const auto& r : rows) {
    auto got = gridfall(r.words);
    EXPECT_EQ(got.status, 2) << r.said;
    // Only the first line is compared, and in full, so a change to the wording of these messages
    // has to be made here too.
    EXPECT_EQ(got.err.substr(0, got.err.find('\n')), r.said);
  }
}
