// The files of a run when things go wrong: outputs that cannot be written,
// one file named for two roles, special files given as key scripts, shots
// that never come, scripts without an end, and runs stopped by a signal.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sys/stat.h>

#include "tests/run/program.h"
#include "tests/support/harness.h"
#include "tests/support/whole_lines.h"

using namespace program;
namespace fs = std::filesystem;

namespace {

// Starts the program on a prepared folder and checks both what it says and what it leaves on disk.
// Most cases are rows of a table: a new folder is made, words fills its path in for {F}, the
// program runs, perhaps under a shell limit, and status, message and files are compared. Status 2
// is a refusal before the run, 1 a failure after that, 128 plus a number a stop by signal. Runs
// that must be caught halfway are started as a harness::child and watched through the growth of
// their output.
const std::string keys = "seed 7\nat 0 key space\nat 0 key 2\nat 3 key right\nend 30\n";

// A folder of the case's own: a key script, files that were there before
// the run, a link to the full device, a link to a file that is not there yet
// and an empty folder.
struct folder {
  std::string path = harness::temp_file("case");
  // What is made here must match the list in before: a file added to one and not the other fails
  // every comparison of names.
  folder() {
    // Empty: a test process of the same number may have left one.
    fs::remove_all(path);
    fs::create_directories(path + "/sub");
    // The same text as keys, against which cases compare this file and recordings made from it.
    std::ofstream(path + "/k.keys")
        << "seed 7\nat 0 key space\nat 0 key 2\nat 3 key right\nend 30\n";
    // The known contents of the files that were there show whether a refused run has emptied them.
    std::ofstream(path + "/keep.jsonl") << "kept\n";
    std::ofstream(path + "/keep.keys") << "seed 1\nend 3\n";
    std::ofstream(path + "/old.png") << "old picture\n";
    // Opening through this link works, but writing fails for want of space, so the fault comes
    // late, after the checks on the path have passed.
    fs::create_symlink("/dev/full", path + "/full.png");
    std::ofstream(path + "/ro.png") << "read only\n";
    // Permission bits do not hold back root, so the refusal expected of this file needs a look at
    // the bits and not just a failed open.
    fs::permissions(path + "/ro.png",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // A relative target is resolved from the link's own folder, so this names made.jsonl beside
    // it, which does not exist yet.
    fs::create_symlink("made.jsonl", path + "/link.jsonl");
  }
  // The words with {F} standing for the folder.
  std::vector<std::string> words(std::vector<std::string> words) const {
    for (auto& w : words) {
      // A word may hold {F} several times, as the mount command below does. The search starts from
      // the front after each replacement and ends because the path itself holds no {F}.
      for (auto at = w.find("{F}"); at != std::string::npos; at = w.find("{F}"))
        w.replace(at, 3, path);
    }
    return words;
  }
  std::string text(const std::string& name) const { return slurp(path + "/" + name); }
  // Lists the top level only, links under their own names. What is written inside sub does not
  // show here and has to be checked by path.
  std::vector<std::string> names() const {
    std::vector<std::string> all;
    for (const auto& entry : fs::directory_iterator(path)) all.push_back(entry.path().filename());
    std::sort(all.begin(), all.end());
    return all;
  }
};

// Kept in sorted order, since names returns its list sorted and the two are compared element by
// element.
const std::vector<std::string> before = {"full.png",   "k.keys",  "keep.jsonl", "keep.keys",
                                         "link.jsonl", "old.png", "ro.png",     "sub"};

struct output_case {
  const char* what;
  std::vector<std::string> words;
  std::string limits; // of the shell, or none
  int status;
  std::string said; // the one line on stderr holds this
  std::function<void(const folder&)> check;
  // The run has mounts of its own, in which {F}/sub is read-only.
  bool read_only_sub = false;
  std::function<void(const folder&)> prepare = nullptr;
  // The run is a user's that is not root and owns no file of the folder.
  bool as_nobody = false;
};

// Whether this system lets a test make mounts of its own.
bool own_mounts() {
  // A static local is set once, so the probe process runs at the first call and later calls reuse
  // its answer.
  static const bool can = [] {
    // unshare -r makes a user namespace in which the caller counts as root, and --mount a mount
    // table of its own. Systems that forbid either make the probe fail.
    harness::child probe({"unshare", "-r", "--mount", "true"});
    return probe.finish() == 0;
  }();
  return can;
}

TEST(Outputs, AFaultIsToldWithItsReasonAndTouchesNoOtherFile) {
  const std::vector<std::string> replay = {"--host", "headless", "--replay", "{F}/k.keys"};
  auto with = [&](std::vector<std::string> more) {
    more.insert(more.begin(), replay.begin(), replay.end());
    return more;
  };
  auto kept = [](const folder& f) {
    EXPECT_EQ(f.text("keep.jsonl"), "kept\n");
    EXPECT_EQ(f.names(), before);
  };
  auto make_pipe = [](const folder& f) { ASSERT_EQ(::mkfifo((f.path + "/p").c_str(), 0644), 0); };
  auto kept_but_pipe = [](const folder& f) {
    EXPECT_EQ(f.text("keep.jsonl"), "kept\n");
    auto names = before;
    names.push_back("p");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(f.names(), names);
  };
  const std::vector<output_case> cases = {
      {"a trace on a full disk", with({"--trace", "/dev/full"}), "", 1,
       "cannot write '/dev/full': No space left on device", kept},
      {"a recording on a full disk", with({"--record", "/dev/full"}), "", 1,
       "cannot write '/dev/full': No space left on device", kept},
      {"a trace past the largest file", with({"--trace", "{F}/t.jsonl"}), "ulimit -f 8", 1,
       "cannot write '{F}/t.jsonl': File too large",
       [](const folder& f) {
         std::string trace = f.text("t.jsonl");
         ASSERT_FALSE(trace.empty());
         EXPECT_EQ(trace.back(), '\n');
       }},
      {"a shot on a full disk", with({"--shot", "frame:2=/dev/full"}), "", 1,
       "cannot write the shot '/dev/full': No space left on device",
       [](const folder&) {
         struct stat about {};
         ASSERT_EQ(::stat("/dev/full", &about), 0);
         EXPECT_TRUE(S_ISCHR(about.st_mode));
       }},
      {"a shot through a link to a full disk", with({"--shot", "frame:2={F}/full.png"}), "", 1,
       "cannot write the shot '{F}/full.png': No space left on device",
       [](const folder& f) {
         EXPECT_TRUE(fs::is_symlink(f.path + "/full.png"));
         EXPECT_EQ(f.names(), before);
       }},
      {"a shot past the largest file over an old one", with({"--shot", "frame:2={F}/old.png"}),
       "ulimit -f 1", 1, "cannot write the shot '{F}/old.png': File too large",
       [](const folder& f) {
         EXPECT_EQ(f.text("old.png"), "old picture\n");
         EXPECT_EQ(f.names(), before);
       }},
      // A shot that cannot be written is known before any output is touched.
      {"a shot over a read-only file, even as root",
       with({"--trace", "{F}/keep.jsonl", "--shot", "frame:2={F}/ro.png"}), "", 2,
       "cannot write the shot '{F}/ro.png': the file is read-only",
       [](const folder& f) {
         EXPECT_EQ(f.text("ro.png"), "read only\n");
         EXPECT_EQ(fs::status(f.path + "/ro.png").permissions(),
                   fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         EXPECT_EQ(f.names(), before);
       }},
      {"a shot onto a named pipe", with({"--trace", "{F}/keep.jsonl", "--shot", "frame:2={F}/p"}),
       "", 2, "cannot write the shot '{F}/p': it is a named pipe, not a file", kept_but_pipe, false,
       make_pipe},
      {"a trace into a named pipe that nobody reads", with({"--trace", "{F}/p"}), "", 2,
       "cannot write '{F}/p': nobody reads the pipe", kept_but_pipe, false, make_pipe},
      {"a shot onto a file that the user may not write, in a folder that they may",
       with({"--trace", "{F}/keep.jsonl", "--shot", "frame:2={F}/old.png"}), "", 2,
       "cannot write the shot '{F}/old.png': Permission denied",
       [&](const folder& f) {
         kept(f);
         EXPECT_EQ(f.text("old.png"), "old picture\n");
       },
       false, [](const folder& f) { fs::permissions(f.path, fs::perms::all); }, true},
      {"a shot into a folder that is not there, after a trace and a recording that were there",
       with({"--trace", "{F}/keep.jsonl", "--record", "{F}/keep.keys", "--shot",
             "frame:5={F}/none/a.png"}),
       "", 2, "cannot write the shot '{F}/none/a.png': No such file or directory", kept},
      {"a shot under a file",
       with({"--trace", "{F}/new.jsonl", "--shot", "wait:1={F}/k.keys/a.png"}), "", 2,
       "cannot write the shot '{F}/k.keys/a.png': Not a directory", kept},
      {"a shot onto a folder", with({"--record", "{F}/keep.keys", "--shot", "frame:1={F}/sub"}), "",
       2, "cannot write the shot '{F}/sub': Is a directory", kept},
      {"a shot into a read-only folder",
       with({"--trace", "{F}/keep.jsonl", "--shot", "frame:5={F}/sub/a.png"}), "", 2,
       "cannot write the shot '{F}/sub/a.png': Read-only file system", kept, true},
      {"a recording that cannot be made after a trace that was there",
       with({"--trace", "{F}/keep.jsonl", "--record", "{F}/none/r.keys"}), "", 2,
       "cannot write '{F}/none/r.keys': No such file or directory", kept},
      {"a recording that cannot be made after a new trace",
       with({"--trace", "{F}/new.jsonl", "--record", "{F}/none/r.keys"}), "", 2,
       "cannot write '{F}/none/r.keys': No such file or directory", kept},
      {"a recording that cannot be made after a trace through a link to no file",
       with({"--trace", "{F}/link.jsonl", "--record", "{F}/none/r.keys"}), "", 2,
       "cannot write '{F}/none/r.keys': No such file or directory",
       [&](const folder& f) {
         kept(f);
         EXPECT_TRUE(fs::is_symlink(f.path + "/link.jsonl"));
       }},
      {"a recording that was there, and no window",
       {"--host", "window", "--record", "{F}/keep.jsonl"},
       "",
       1,
       "cannot open a window",
       kept},
      {"a trace into a folder", with({"--trace", "{F}/sub"}), "", 2,
       "cannot write '{F}/sub': Is a directory", kept},
  };
  for (const auto& c : cases) {
    folder f;
    if (c.prepare) c.prepare(f);
    auto words = f.words(c.words);
    outcome r;
    if (c.as_nobody) {
      if (::geteuid() != 0) {
        std::cout << c.what << ": not tried, only root can run a test as another user\n";
        continue;
      }
      r = gridfall_in({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"}, "true",
                      words);
      // The shell's status for a program that it may not run: the build is
      // in a folder that only its owner may enter (a checkout in mktemp -d).
      if (r.status == 126) {
        std::cout << c.what << ": not tried, the other user cannot reach the program\n";
        continue;
      }
    } else if (c.read_only_sub) {
      if (!own_mounts()) {
        std::cout << c.what << ": not tried, this system makes no mounts for a test\n";
        continue;
      }
      r = gridfall_in(
          {"unshare", "-r", "--mount"},
          f.words({"mount --bind {F}/sub {F}/sub && mount -o remount,bind,ro {F}/sub"})[0], words);
    } else {
      r = c.limits.empty() ? gridfall(words) : gridfall_limited(c.limits, words);
    }
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find(f.words({c.said})[0]), std::string::npos) << c.what << ": " << r.err;
    expect_one_plain_line(r.err, c.what);
    if (c.check) c.check(f);
  }
}

TEST(Outputs, OneFileForTwoRolesIsRefusedBeforeAnythingIsWritten) {
  struct pair_case {
    const char* what;
    std::vector<std::string> words;
  };
  // No single test finds all these pairs. A hard link shares only the file's identity with the
  // script, not its path, while a file that is not made yet has no identity and must be matched by
  // its resolved path.
  const std::vector<pair_case> cases = {
      {"the script and the trace", {"--replay", "{F}/k.keys", "--trace", "{F}/k.keys"}},
      {"a trace and a recording not made yet", {"--trace", "{F}/x", "--record", "{F}/x"}},
      {"a trace and a shot, spelt two ways",
       {"--trace", "{F}/x", "--shot", "frame:5={F}/sub/../x"}},
      {"a link to the trace", {"--trace", "{F}/keep.jsonl", "--record", "{F}/link"}},
      {"a second name of the script", {"--replay", "{F}/k.keys", "--record", "{F}/hard.keys"}},
      {"two shots", {"--shot", "frame:2={F}/a.png", "--shot", "wait:1={F}/./a.png"}},
      {"a link to no file and the file that it names",
       {"--trace", "{F}/link.jsonl", "--record", "{F}/made.jsonl"}},
  };
  for (const auto& c : cases) {
    folder f;
    // These two are added here and not in the shared folder, where they would upset the
    // comparisons with before.
    fs::create_symlink(f.path + "/keep.jsonl", f.path + "/link");
    fs::create_hard_link(f.path + "/k.keys", f.path + "/hard.keys");
    auto words = f.words(c.words);
    words.insert(words.begin(), {"--host", "headless"});
    // With the host in front, words[2] is the row's first own word. Rows that do not begin with
    // --replay get the script at the end, so each run has one and the clash stays the only fault.
    if (words[2] != "--replay") words.insert(words.end(), {"--replay", f.path + "/k.keys"});
    auto r = gridfall(words);
    EXPECT_EQ(r.status, 2) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find(" name the same file"), std::string::npos) << c.what << ": " << r.err;
    expect_one_plain_line(r.err, c.what);
    EXPECT_EQ(f.text("keep.jsonl"), "kept\n") << c.what;
    // Where the script is also the output, an early open for writing would have emptied it.
    EXPECT_EQ(f.text("k.keys"), keys) << c.what;
    EXPECT_FALSE(fs::exists(f.path + "/x")) << c.what;
  }
  // A device may serve twice: it keeps nothing to lose.
  folder f;
  auto both = gridfall(f.words({"--host", "headless", "--replay", "{F}/k.keys", "--trace",
                                "/dev/null", "--record", "/dev/null"}));
  EXPECT_EQ(both.status, 0) << both.err;
}

// Each name is looked at once: a shot of every frame of a minute's game
// starts at once, whether its files are there or not, and one named twice
// among them is still found.
TEST(Outputs, ThousandsOfShotsStartAtOnce) {
  folder f;
  std::vector<std::string> words = {"--host", "headless", "--replay", f.path + "/k.keys"};
  for (int n = 1; n <= 4000; ++n) {
    std::string file = f.path + "/sub/" + std::to_string(n) + ".png";
    if (n % 2 == 0) std::ofstream(file) << "old\n";
    words.insert(words.end(), {"--shot", "frame:" + std::to_string(n) + "=" + file});
  }
  struct last_case {
    const char* what;
    std::string shot; // the last one
    std::string said;
  };
  const std::vector<last_case> cases = {
      {"the last one's folder is not there", "frame:1={F}/none/a.png",
       "cannot write the shot '{F}/none/a.png': No such file or directory"},
      {"the last one names a file that is there again", "frame:1={F}/sub/./3998.png",
       "--shot frame:3998='{F}/sub/3998.png' and --shot frame:1='{F}/sub/./3998.png' name the "
       "same file"},
      {"the last one names a new file again", "frame:1={F}/sub/../sub/3999.png",
       "--shot frame:3999='{F}/sub/3999.png' and --shot frame:1='{F}/sub/../sub/3999.png' name "
       "the same file"},
  };
  for (const auto& c : cases) {
    auto all = words;
    all.insert(all.end(), {"--shot", f.words({c.shot})[0]});
    auto start = std::chrono::steady_clock::now();
    auto r = gridfall(all);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.status, 2) << c.what << ": " << r.err;
    EXPECT_EQ(r.err, "gridfall: " + f.words({c.said})[0] + "\n") << c.what;
    EXPECT_LT(took, std::chrono::seconds(1)) << c.what;
  }
}

// A trace or a recording through a link to a file that is not there yet
// makes that file, and the link stays, as a shell's redirection does.
TEST(Outputs, ALinkToNoFileIsWrittenThroughToTheFileItNames) {
  for (const char* role : {"--trace", "--record"}) {
    folder f;
    auto r =
        gridfall(f.words({"--host", "headless", "--replay", "{F}/k.keys", role, "{F}/link.jsonl"}));
    EXPECT_EQ(r.status, 0) << role << ": " << r.err;
    EXPECT_TRUE(fs::is_symlink(f.path + "/link.jsonl")) << role;
    std::string made = f.text("made.jsonl");
    // role is a plain pointer, so one side is made a string to compare the text and not the
    // addresses.
    if (role == std::string("--record")) {
      EXPECT_EQ(made, keys);
    } else {
      harness::expect_whole_lines(made, role);
    }
  }
}

// A second run that names a file which a first run is writing is refused,
// and the first run's file stays whole.
TEST(Outputs, AnOutputThatAnotherRunIsWritingIsRefused) {
  const std::string script = "seed 3\nat 0 key space\nat 0 key 1\nat 5 key left\n";
  for (const char* role : {"--record", "--trace"}) {
    folder f;
    // The end is so far off that the first run is still going when the second starts; it is
    // stopped by the signal below.
    std::ofstream(f.path + "/long.keys") << script << "end 2000000000\n";
    std::string same = f.path + "/same";
    // A bound on the first run's trace, should it not be stopped.
    harness::child first(limited("ulimit -f 100000", {"--host", "headless", "--replay",
                                                      f.path + "/long.keys", role, same}),
                         {}, {}, "/dev/null", f.path + "/first.err");
    // kill with 0 or a negative number reaches whole groups of processes, so a child that did not
    // start must end the case here.
    ASSERT_GT(first.pid, 0);
    // A size above 0 shows that the first run has opened the file and written to it. The wait also
    // ends when that run dies, and the error code keeps a file not yet made from throwing.
    ASSERT_TRUE(harness::eventually([&] {
      std::error_code error;
      auto size = fs::file_size(same, error);
      return (!error && size > 0) || !first.running();
    }));
    ASSERT_TRUE(first.running()) << role;
    // The second run has a sound script and a role of its own, so the shared file is all that can
    // be refused.
    auto second = gridfall(f.words({"--host", "headless", "--replay", "{F}/k.keys", role, same}));
    EXPECT_EQ(second.status, 2) << role << ": " << second.err;
    EXPECT_EQ(second.err, "gridfall: cannot write '" + same + "': another run is writing it\n");
    // Sent only after the second run has ended, so that the file was in use for the whole of its
    // attempt.
    kill(first.pid, SIGINT);
    EXPECT_EQ(first.finish(), 128 + SIGINT) << role << ": " << f.text("first.err");
    std::string written = slurp(same);
    if (role == std::string("--record")) {
      // The frame at which the signal lands varies, so the number after end is left open. Four
      // script lines and the end make the five lines counted next.
      EXPECT_EQ(written.rfind(script + "end ", 0), 0u) << written;
      EXPECT_EQ(lines(written), 5) << written;
    } else {
      harness::expect_whole_lines(written, role);
    }
  }
}

// Memory is bounded in the optimised build; the sanitizers keep memory of
// their own that no small bound allows.
#if defined(__SANITIZE_ADDRESS__)
const std::string memory_bound = "true";
#else
// About 1 GB of address space, as ulimit -v counts in KiB. A program that tried to take in all of
// /dev/zero would run into it.
const std::string memory_bound = "ulimit -v 1000000";
#endif

TEST(KeyScriptFiles, SpecialFilesAreRefusedWithAShortLineSayingWhy) {
  folder f;
  std::ofstream(f.path + "/long.keys") << "seed 1\n" << std::string(3'000'000, 'a') << "\n";
  {
    std::ofstream big(f.path + "/big.keys");
    std::string padding = "# " + std::string(100, '-') + "\n";
    // Each line is 103 bytes and there are 178257 of them, about 18.4 million bytes against a
    // limit of 16777216. The lines are short comments, so only the total length can be at fault.
    for (int i = 0; i < 17 * 1024 * 1024 / 100; ++i) big << padding;
  }
  // The zero byte is sent as a char of its own, because a string literal written to a stream ends
  // at its first zero.
  std::ofstream(f.path + "/bytes.keys") << "seed 1\nat 0 key \x1b[2J\xff" << '\0' << "x\n";
  std::ofstream(f.path + "/word.keys") << "at 0 key " << std::string(1000, 'q') << "\n";
  struct special_case {
    const char* what;
    std::string file;
    std::string said;
  };
  const std::vector<special_case> cases = {
      {"a folder", "{F}/sub", "the key script '{F}/sub' is a folder, not a file"},
      {"a device that never ends", "/dev/zero", "/dev/zero:1: the line is longer than 1024 bytes"},
      {"a line of 3 MB", "{F}/long.keys", "{F}/long.keys:2: the line is longer than 1024 bytes"},
      {"a script of 17 MiB", "{F}/big.keys", "the script is longer than 16 MiB"},
      {"control bytes and bytes beyond ASCII", "{F}/bytes.keys",
       "{F}/bytes.keys:2: unknown key '\\x1B[2J\\xFF\\x00x'"},
      {"a word of 1000 bytes", "{F}/word.keys",
       "{F}/word.keys:1: unknown key '" + std::string(40, 'q') + "'...\n"},
  };
  for (const auto& c : cases) {
    auto r = gridfall_limited(memory_bound, f.words({"--host", "headless", "--replay", c.file}));
    EXPECT_EQ(r.status, 2) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find(f.words({c.said})[0]), std::string::npos) << c.what << ": " << r.err;
    expect_one_plain_line(r.err, c.what);
    // Bounds the whole message, path included, so no bad input can flood the terminal.
    EXPECT_LT(r.err.size(), 200u) << c.what;
  }
  // A device that ends at once is an empty script: no key for the title.
  auto empty = gridfall({"--host", "headless", "--replay", "/dev/null"});
  EXPECT_EQ(empty.status, 0) << empty.err;
}

TEST(Shots, EveryShotThatNeverCameIsNamedAndTheRunFails) {
  folder f;
  std::ofstream(f.path + "/quit.keys") << "at 0 key space\nat 0 key 2\nat 3 key esc\nat 3 key x\n";
  struct shot_case {
    std::vector<std::string> words;
    std::vector<std::string> said; // a line each
  };
  // An end at 30 gives 29 frames, so frame 50 never comes; the second script quits in frame 3 and
  // misses frame 4 by one. Both rows also ask for frame 3, which must be written although another
  // shot fails.
  const std::vector<shot_case> cases = {
      {{"--replay", "{F}/k.keys", "--shot", "frame:50={F}/late.png", "--shot",
        "wait:9={F}/never.png", "--shot", "frame:3={F}/taken.png"},
       {"gridfall: no shot '{F}/late.png': the run ended after 29 frames, before frame 50\n",
        "gridfall: no shot '{F}/never.png': the run ended after 3 key waits, before key wait 9\n"}},
      {{"--replay", "{F}/quit.keys", "--shot", "frame:4={F}/late.png", "--shot",
        "frame:3={F}/taken.png"},
       {"gridfall: no shot '{F}/late.png': the run ended after 3 frames, before frame 4\n"}},
  };
  for (const auto& c : cases) {
    // The folder is shared by the rows, so a picture from the row before must go or it would pass
    // for this one's.
    fs::remove(f.path + "/taken.png");
    auto words = f.words(c.words);
    words.insert(words.begin(), {"--host", "headless"});
    auto r = gridfall(words);
    EXPECT_EQ(r.status, 1) << r.err;
    std::string said;
    for (const auto& line : c.said) said += f.words({line})[0];
    // The whole of stderr is compared, so the lines must come in the order of the options with
    // nothing between them.
    EXPECT_EQ(r.err, said);
    EXPECT_TRUE(fs::exists(f.path + "/taken.png"));
    EXPECT_FALSE(fs::exists(f.path + "/late.png"));
  }
}

// A shot through a link is written where the link leads, and the link
// stays: one that dangles makes the file it names.
TEST(Shots, AShotThroughALinkWritesTheFileThatItNames) {
  folder f;
  fs::create_symlink("old.png", f.path + "/link.png");
  // The folder sub is there but the file is not, so the shot has to make it where the link points
  // and not beside the link.
  fs::create_symlink("sub/made.png", f.path + "/dangling.png");
  auto r = gridfall(f.words({"--host", "headless", "--replay", "{F}/k.keys", "--shot",
                             "frame:2={F}/link.png", "--shot", "frame:3={F}/dangling.png"}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(fs::read_symlink(f.path + "/link.png"), "old.png");
  EXPECT_EQ(fs::read_symlink(f.path + "/dangling.png"), "sub/made.png");
  // The old text is gone, so the picture went through the link into the file. The first four bytes
  // of a PNG file are enough to tell.
  EXPECT_TRUE(f.text("old.png").starts_with("\x89PNG"));
  EXPECT_TRUE(f.text("sub/made.png").starts_with("\x89PNG"));
  // Only the two links are new at the top level: made.png lies in sub, which names does not enter,
  // and a temporary file left behind would show.
  std::vector<std::string> names = before;
  names.insert(names.end(), {"dangling.png", "link.png"});
  std::sort(names.begin(), names.end());
  EXPECT_EQ(f.names(), names);
}

// A recording cut short by a kill has no end line: its replay stops once its
// last key has been taken and that key's frame has run.
TEST(Replay, AScriptWithoutAnEndStopsAfterItsLastKeyAndSaysSo) {
  folder f;
  // Both last keys are given at 40, but a frame takes one key: left goes to frame 40 and k to
  // frame 41, where the run stops.
  std::string script = "seed 9\nat 0 key space\nat 0 key 2\nat 40 key left\nat 40 key k\n";
  std::ofstream(f.path + "/cut.keys") << script;
  // A bound on the trace, should the run not stop.
  auto r = gridfall_limited("ulimit -f 100000",
                            f.words({"--host", "headless", "--replay", "{F}/cut.keys", "--trace",
                                     "{F}/t.jsonl", "--record", "{F}/again.keys"}));
  EXPECT_EQ(r.status, 0) << r.err;
  // Said on stderr although the status is 0: a missing end is worth a notice but is no failure.
  EXPECT_EQ(r.err, f.words({"gridfall: '{F}/cut.keys' has no end line: stopped after frame 41, its "
                            "keys used\n"})[0]);
  auto frames = harness::read_trace(f.path + "/t.jsonl");
  ASSERT_EQ(frames.size(), 41u);
  // Index 39 is frame 40. The arrow key has a low byte of 0, having no character, while the next
  // frame's low byte 0x6B is the letter k.
  EXPECT_EQ(frames[39].at("key"), 0x4B00);
  EXPECT_EQ(frames[40].at("key"), 0x256B);
  // The replay's own recording has the end that the first one lacked.
  EXPECT_EQ(f.text("again.keys"), script + "end 42\n");
  // A recording of a replay is the script itself.
  auto again = gridfall(
      f.words({"--host", "headless", "--replay", "{F}/k.keys", "--record", "{F}/k2.keys"}));
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(f.text("k2.keys"), f.text("k.keys"));
}

// What an editor leaves (a byte-order mark, as Notepad writes UTF-8, and
// CR LF line ends) reads as the script itself; what a kill leaves of a
// recording's last line is passed over, with a line that says so, even
// where it would read as a key of its own ("l" for "left").
TEST(Replay, AScriptFromAnEditorOrCutByAKillIsReadAsItsWholeLines) {
  folder f;
  auto trace_of = [&](const std::string& script) {
    fs::remove(f.path + "/t.jsonl");
    auto r = gridfall_limited("ulimit -f 100000", f.words({"--host", "headless", "--replay", script,
                                                           "--trace", "{F}/t.jsonl"}));
    return std::pair{r, f.text("t.jsonl")};
  };
  auto [plain, plain_trace] = trace_of(f.path + "/k.keys");
  ASSERT_EQ(plain.status, 0) << plain.err;
  std::string crlf;
  for (char c : keys) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::ofstream(f.path + "/notepad.keys", std::ios::binary) << "\xEF\xBB\xBF" << crlf;
  auto [edited, edited_trace] = trace_of(f.path + "/notepad.keys");
  EXPECT_EQ(edited.status, 0) << edited.err;
  EXPECT_EQ(edited.err, "");
  EXPECT_EQ(edited_trace, plain_trace);

  const std::string whole = "seed 9\nat 0 key space\nat 0 key 2\nat 40 key left\n";
  std::ofstream(f.path + "/whole.keys") << whole;
  for (const std::string cut : {"at 45 key l", "at 4", "a", "end 5"}) {
    std::ofstream(f.path + "/cut.keys") << whole << cut;
    auto [r, trace] = trace_of(f.path + "/cut.keys");
    EXPECT_EQ(r.status, 0) << cut << ": " << r.err;
    EXPECT_EQ(r.err,
              f.words({"gridfall: {F}/cut.keys:5: the last line has no line end, as a run killed "
                       "while writing it leaves: passed over\n"
                       "gridfall: '{F}/cut.keys' has no end line: stopped after frame 40, its "
                       "keys used\n"})[0])
        << cut;
    EXPECT_EQ(harness::read_trace(f.path + "/t.jsonl").size(), 40u) << cut;
  }
}

TEST(Signals, AHeadlessRunStopsAfterAWholeLineWithItsUsualStatus) {
  const std::string script = "seed 3\nat 0 key space\nat 0 key 1\nat 5 key left\n";
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
    folder f;
    std::ofstream(f.path + "/long.keys") << script << "end 2000000000\n";
    std::string trace = f.path + "/t.jsonl", record = f.path + "/r.keys";
    harness::child run(
        limited("ulimit -f 400000", {"--host", "headless", "--replay", f.path + "/long.keys",
                                     "--trace", trace, "--record", record}));
    ASSERT_GT(run.pid, 0);
    ASSERT_TRUE(harness::eventually([&] {
      std::error_code error;
      auto size = fs::file_size(trace, error);
      return (!error && size > 300'000) || !run.running();
    }));
    ASSERT_TRUE(run.running());
    kill(run.pid, signal);
    EXPECT_EQ(run.finish(), 128 + signal);
    // A stop signal ends the run after a whole line; a kill may cut the line
    // that it was writing.
    std::string lines = slurp(trace);
    harness::expect_whole_lines(lines, strsignal(signal), signal == SIGKILL);
    long frames = std::count(lines.begin(), lines.end(), '\n');
    std::string recorded = slurp(record);
    if (signal == SIGKILL) {
      EXPECT_EQ(recorded, script);
    } else {
      EXPECT_EQ(recorded, script + "end " + std::to_string(frames + 1) + "\n") << strsignal(signal);
    }
  }
}

} // namespace
