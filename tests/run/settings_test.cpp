// The settings file: what it remembers, how it is written, and that a wrong
// line costs only that line.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>

#include "platform/hosts/hosts.h"
#include "platform/hosts/terminal/terminal.h"
#include "platform/hosts/window/pictures.h"
#include "platform/hosts/window/settings.h"
#include "platform/run/settings.h"
#include "tests/hosts/terminal/pty.h"
#include "tests/run/program.h"
#include "tests/support/harness.h"
#include "tests/support/scoped_env.h"

namespace {

namespace fs = std::filesystem;

// Reads in binary so that the text is compared byte for byte. A file that cannot be opened gives
// an empty string, the same as an empty file.
std::string slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Makes the folder and any parents it lacks, so a test can put files in it at once.
fs::path fresh_folder(const std::string& name) {
  fs::path folder = harness::temp_file(name);
  fs::create_directories(folder);
  return folder;
}

// The program's rows, their values at their defaults: the run's in `run`, the
// window's in `window`, the terminal's in `terminal`.
struct table {
  platform::options run;
  platform::window_options window;
  platform::terminal_options terminal;
  std::vector<platform::option_row> rows = [this] {
    auto rows = platform::make_option_table(run, {}).rows;
    platform::window_rows(window, rows);
    platform::terminal_rows(terminal, rows);
    return rows;
  }();
  table() = default;
  table(const table&) = delete;
};

TEST(Settings, TheFileIsInTheConfigFolder) {
  {
    // The inner block ends the life of this setting before the cases below give the variable other
    // values.
    scoped_env config("XDG_CONFIG_HOME", "/somewhere/config");
    EXPECT_EQ(platform::settings_file(), "/somewhere/config/gridfall/gridfall.conf");
  }
  scoped_env home("HOME", "/home/player");
  // Unset, empty and relative values are all treated as no value, and the file is then looked for
  // under .config in the home folder.
  for (std::optional<std::string> unset : {std::optional<std::string>{}, {""}, {"relative/dir"}}) {
    scoped_env config("XDG_CONFIG_HOME", unset);
    EXPECT_EQ(platform::settings_file(), "/home/player/.config/gridfall/gridfall.conf");
  }
}

TEST(Settings, WhatIsWrittenReadsBackTheSame) {
  fs::path file = fresh_folder("round") / "gridfall" / "gridfall.conf";
  for (double cpu : {1.0, 0.0, 2.5, 0.01}) {
    table saved;
    auto& window = saved.window;
    window.width = 1234;
    window.height = 777;
    window.position = {-40, 1100};
    window.fullscreen = cpu == 0;
    window.integer_scale = cpu != 0;
    saved.run.cpu = cpu;
    std::string why;
    ASSERT_TRUE(platform::write_settings(file, saved.rows, why)) << why;
    table read;
    std::vector<std::string> faults;
    platform::read_settings(file, read.rows, faults);
    EXPECT_EQ(faults, std::vector<std::string>{});
    EXPECT_EQ(read.window.width, 1234);
    EXPECT_EQ(read.window.height, 777);
    EXPECT_EQ(read.window.position, (std::pair<int, int>{-40, 1100}));
    EXPECT_EQ(read.window.fullscreen, cpu == 0);
    EXPECT_EQ(read.window.integer_scale, cpu != 0);
    EXPECT_EQ(read.run.cpu, cpu);
  }
  std::string text = slurp(file);
  EXPECT_EQ(text.rfind("# ", 0), 0u) << "it says what it is";
  EXPECT_NE(text.find("\ncpu = 0.01\n"), std::string::npos) << text;
}

// A file as the first version wrote it loads the same.
TEST(Settings, AFileOfTheFirstVersionLoadsTheSame) {
  fs::path file = fresh_folder("first") / "gridfall.conf";
  std::ofstream(file) << "# Gridfall's settings, saved when its window closes and read when it\n"
                         "# starts; an option on the command line wins over its line here.\n"
                         "# Lines are name = value; a line that starts with # is a comment.\n"
                         "window-size = 1024x768\n"
                         "window-position = 480,180\n"
                         "fullscreen = yes\n"
                         "integer-scale = no\n"
                         "cpu = 2.5\n";
  table read;
  std::vector<std::string> faults;
  platform::read_settings(file, read.rows, faults);
  EXPECT_EQ(faults, std::vector<std::string>{});
  const auto& window = read.window;
  EXPECT_EQ(window.width, 1024);
  EXPECT_EQ(window.height, 768);
  EXPECT_EQ(window.position, (std::pair<int, int>{480, 180}));
  EXPECT_TRUE(window.fullscreen);
  EXPECT_FALSE(window.integer_scale);
  EXPECT_EQ(read.run.cpu, 2.5);
  // Written again, it says the same, line for line, in the table's order,
  // with the settings that came later at their defaults.
  std::istringstream lines(platform::settings_text(read.rows));
  std::vector<std::string> written;
  for (std::string line; std::getline(lines, line);)
    if (!line.starts_with("#")) written.push_back(line);
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written,
            (std::vector<std::string>{"cpu = 2.5", "fullscreen = yes", "integer-scale = no",
                                      "pause-unfocused = yes", "scale-mode = sharp",
                                      "window-position = 480,180", "window-size = 1024x768"}));
}

TEST(Settings, AWrongLineIsReportedWithItsNumberAndTheRestStillCounts) {
  fs::path file = fresh_folder("bad") / "gridfall.conf";
  std::ofstream(file) << "# a comment\n"
                         "\n"
                         "cpu = 3\n"
                         "colour = green\n"           // 4: no such setting
                         "fullscreen yes\n"           // 5: no =
                         "fullscreen = maybe\n"       // 6
                         "window-size = 100x100\n"    // 7: smaller than the picture
                         "window-size = 800\n"        // 8
                         "window-size = 800xlots\n"   // 9
                         "window-position = 1,2,3\n"  // 10
                         "cpu = 0\n"                  // 11: out of range
                         "  integer-scale = yes   \n" // fine, blanks around
                         "window-size = 800x600\r\n"  // fine, a CRLF line
                         "window-position = -5, 7\n"  // fine
                         "\xff\xfe = \x01\n";         // 15
  table read;
  std::vector<std::string> faults;
  platform::read_settings(file, read.rows, faults);
  std::vector<int> lines;
  for (const auto& fault : faults) {
    ASSERT_EQ(fault.rfind(file.string() + ":", 0), 0u) << fault;
    lines.push_back(std::stoi(fault.substr(file.string().size() + 1)));
  }
  EXPECT_EQ(lines, (std::vector<int>{4, 5, 6, 7, 8, 9, 10, 11, 15}))
      << ::testing::PrintToString(faults);
  const auto& window = read.window;
  EXPECT_EQ(read.run.cpu, 3);
  EXPECT_FALSE(window.fullscreen);
  EXPECT_TRUE(window.integer_scale);
  EXPECT_EQ(window.width, 800);
  EXPECT_EQ(window.height, 600);
  EXPECT_EQ(window.position, (std::pair<int, int>{-5, 7}));

  // No file is no fault; a file that is a folder is one.
  faults.clear();
  platform::read_settings(file.parent_path() / "none.conf", read.rows, faults);
  EXPECT_TRUE(faults.empty());
  platform::read_settings(file.parent_path(), read.rows, faults);
  EXPECT_EQ(faults.size(), 1u);
}

TEST(Settings, TheFileIsReplacedWholeOrNotAtAll) {
  fs::path folder = fresh_folder("atomic"), file = folder / "gridfall.conf";
  table first;
  std::string why;
  ASSERT_TRUE(platform::write_settings(file, first.rows, why)) << why;
  table second;
  second.run.cpu = 4;
  ASSERT_TRUE(platform::write_settings(file, second.rows, why)) << why;
  EXPECT_EQ(slurp(file), platform::settings_text(second.rows));
  // A second name for the file (settings kept among others' through a hard
  // link): both names keep showing one file, as through a symbolic link.
  table third;
  third.run.cpu = 8;
  fs::create_hard_link(file, folder / "old.conf");
  ASSERT_TRUE(platform::write_settings(file, third.rows, why)) << why;
  EXPECT_EQ(slurp(folder / "old.conf"), platform::settings_text(third.rows));
  EXPECT_EQ(slurp(file), platform::settings_text(third.rows));
  EXPECT_EQ(fs::hard_link_count(file), 2u);
  std::vector<fs::path> left;
  for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<fs::path>{"gridfall.conf", "old.conf"})) << "no temporary file";

  // A file that cannot be replaced (a folder is in its place) or a folder
  // that cannot be made: a reason, and nothing left behind.
  fs::path blocked = folder / "blocked.conf";
  fs::create_directory(blocked);
  EXPECT_FALSE(platform::write_settings(blocked, second.rows, why));
  EXPECT_NE(why.find(blocked.string()), std::string::npos) << why;
  EXPECT_FALSE(platform::write_settings(file / "under-a-file.conf", second.rows, why));
  EXPECT_FALSE(why.empty());
  // A named pipe is neither written nor waited on, whether or not anything
  // reads it.
  fs::path pipe = folder / "pipe.conf";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  EXPECT_FALSE(platform::write_settings(pipe, second.rows, why));
  EXPECT_EQ(why, "cannot write '" + pipe.string() + "': it is a named pipe, not a file");
  fs::remove(pipe);
  left.clear();
  for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename());
  EXPECT_EQ(left.size(), 3u);
}

// A folder that takes no new file, over a file that may be written (a user
// that is not root and does not own the folder): the message names the
// folder, which is at fault, not the file, which is not.
TEST(Settings, AFolderThatTakesNoNewFileIsNamedAsTheFault) {
  fs::path folder = fresh_folder("closed"), file = folder / "gridfall.conf";
  std::ofstream(file) << "cpu = 2\n";
  fs::permissions(file, fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec |
                                           fs::perms::others_exec));
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
  int answer[2];
  ASSERT_EQ(::pipe(answer), 0);
  pid_t child = ::fork();
  if (child == 0) {
    if (::geteuid() == 0 && ::setuid(65534) != 0) ::_exit(3);
    table t;
    std::string why;
    if (platform::write_settings(file, t.rows, why)) why = "written";
    ::_exit(::write(answer[1], why.data(), why.size()) == static_cast<ssize_t>(why.size()) ? 0 : 4);
  }
  ::close(answer[1]);
  char said[512] = {};
  auto n = ::read(answer[0], said, sizeof said - 1);
  ::close(answer[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  fs::permissions(folder, fs::perms::owner_all);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(std::string(said, static_cast<std::size_t>(std::max<ssize_t>(n, 0))),
            "cannot write in the folder '" + folder.string() + "': Permission denied");
  EXPECT_EQ(slurp(file), "cpu = 2\n");
}

// A settings file that is a named pipe, which nobody reads, in a game that
// saves its settings as it closes: the close neither waits on the pipe nor
// hides how the run ended, whether the player quit or a signal stopped it.
TEST(Settings, APipeForSettingsHoldsNoCloseAndHidesNoSignal) {
  for (bool signalled : {false, true}) {
    std::string what = signalled ? "SIGTERM" : "quit";
    fs::path config = fresh_folder("pipe"), file = config / "gridfall" / "gridfall.conf";
    fs::create_directories(file.parent_path());
    ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
    // The too-small screen quits on q; a big one shows the title.
    int cols = signalled ? 100 : 30, rows = signalled ? 40 : 10;
    terminal_test::pty_game game(
        {cols, rows, 0, 0, {"XDG_CONFIG_HOME=" + config.string()}, {"--host", "terminal"}});
    ASSERT_GT(game.game(), 0) << what;
    ASSERT_TRUE(game.until([&](const terminal_test::terminal_seen& seen) {
      return seen.alternate && (!signalled || seen.requests > 0) &&
             seen.text().find(signalled ? "" : "bigger") != std::string::npos;
    })) << what;
    if (signalled) {
      kill(game.game(), SIGTERM);
    } else {
      game.type("q");
    }
    EXPECT_EQ(game.status(), signalled ? 128 + SIGTERM : 0) << what;
    game.expect_given_back(what);
    struct stat about {};
    ASSERT_EQ(::stat(file.c_str(), &about), 0) << what;
    EXPECT_TRUE(S_ISFIFO(about.st_mode)) << what;
  }
}

// The program itself: a settings file full of faults does not stop it, and
// --no-config does not even read it.
TEST(Settings, TheGameStartsWhateverTheFileSays) {
  fs::path config = fresh_folder("program-config");
  fs::create_directories(config / "gridfall");
  std::ofstream(config / "gridfall" / "gridfall.conf") << "cpu = 2\nnonsense\ncpu = fast\n";
  std::string keys = harness::temp_file("keys.txt"), err = harness::temp_file("err");
  // The script ends the run at frame 5, so the program stops by itself and std::system returns.
  std::ofstream(keys) << "at 0 key space\nat 0 key 2\nend 5\n";
  // The option carries its own leading space because it is appended directly to the command.
  for (std::string extra : {"", " --no-config"}) {
    // The variable is set by env for the program alone, and the shell empties the error file each
    // round, so the second round cannot see the first one's messages.
    std::string command = "env XDG_CONFIG_HOME=" + config.string() +
                          " " GRIDFALL_EXE " --host headless --replay " + keys + extra + " 2>" +
                          err;
    int raw = std::system(command.c_str());
    // std::system returns a wait status, not the exit code: it must first be known that the
    // program exited, and was not ended by a signal, before WEXITSTATUS has a meaning.
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 0) << extra;
    std::string said = slurp(err);
    if (extra.empty()) {
      std::string file = (config / "gridfall" / "gridfall.conf").string();
      EXPECT_EQ(said, "gridfall: " + file +
                          ":2: 'nonsense' is not a line of the form name = value\n"
                          "gridfall: " +
                          file +
                          ":3: cpu: 'fast' is not a number (a factor from 0.01 to 1000, "
                          "or max)\n");
    } else {
      // The faulty file is still in place, so silence here means that it was not read.
      EXPECT_EQ(said, "");
    }
  }
}

// A settings file as a careless or hostile hand leaves it: the game starts
// at once all the same, and says what is wrong in a few plain, short lines.
TEST(Settings, AStrangeFileCostsAFewPlainLinesAndNeverBlocksTheStart) {
  struct file_case {
    const char* what;
    // Makes the settings file.
    std::function<void(const fs::path& file)> make;
    // The lines on stderr without "gridfall: ", {F} for the file's name.
    std::vector<std::string> said;
    // The configuration folder below the case's own, when it is not "config".
    std::string config = "config";
  };
  // Turns a text into a maker that writes it. The content is captured by value because the maker
  // is stored in the table and called long after the argument is gone.
  auto text = [](std::string content) {
    return [content](const fs::path& file) { std::ofstream(file, std::ios::binary) << content; };
  };
  // Wrong lines well past the size that is read: each line is 15 bytes, so
  // 4369 of them are read whole.
  std::vector<std::string> many = {
      "the settings file '{F}' is longer than 64 KiB: the rest of it is passed over"};
  // The first 20 wrong lines are reported one by one and the rest only counted: 4369 - 20 = 4349.
  // The 4369 lines take 65535 of the 65536 bytes read, and the one byte left of the next line is
  // not reported as a wrong line.
  for (int line = 1; line <= 20; ++line)
    many.push_back("{F}:" + std::to_string(line) + ": 'colour' is not a setting");
  many.push_back("{F}: 4349 more wrong lines, passed over");
  // The two long values lie on either side of the limit. The one of 4 MB is cut off by it, and
  // only the length of the file is reported, not the broken line. The one of 60,000 digits fits,
  // so its line is judged as usual and its value shown cut to 40 digits.
  std::vector<file_case> cases = {
      {"a named pipe",
       [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); },
       {"the settings file '{F}' is a named pipe, not a file: passed over"}},
      {"a device that never ends",
       [](const fs::path& file) { fs::create_symlink("/dev/zero", file); },
       {"the settings file '{F}' is a device, not a file: passed over"}},
      {"a folder",
       [](const fs::path& file) { fs::create_directory(file); },
       {"the settings file '{F}' is a folder, not a file: passed over"}},
      {"a link that leads to itself",
       [](const fs::path& file) { fs::create_symlink(file.filename(), file); },
       {"the settings file '{F}' cannot be read: Too many levels of symbolic links"}},
      {"4 MB of wrong lines", text([] {
         std::string lines;
         // 280,000 lines of 15 bytes are 4.2 million bytes, about 64 times what is read.
         for (int i = 0; i < 280'000; ++i) lines += "colour = green\n";
         return lines;
       }()),
       many},
      {"one value of 4 MB",
       text("cpu = " + std::string(4 << 20, '7') + "\n"),
       {"the settings file '{F}' is longer than 64 KiB: the rest of it is passed over"}},
      {"a long value",
       text("cpu = " + std::string(60'000, '7') + "\n"),
       {"{F}:1: cpu: '" + std::string(40, '7') +
        "'... is too large (a factor from 0.01 to 1000, or max)"}},
      {"bytes that a terminal obeys",
       text("cpu: \x1b]0;TITLE\x07\x1b[31mred\n"
            "cpu = \x1b]0;TITLE\x07\x1b[31mred\n"
            "\x1b[2Jwipe = 1\n" +
            std::string("\xff\xfe\0 = yes\n", 9)),
       {"{F}:1: 'cpu: \\x1B]0;TITLE\\x07\\x1B[31mred' is not a line of the form name = value",
        "{F}:2: cpu: '\\x1B]0;TITLE\\x07\\x1B[31mred' is not a number (a factor from 0.01 to "
        "1000, or max)",
        "{F}:3: '\\x1B[2Jwipe' is not a setting", "{F}:4: '\\xFF\\xFE\\x00' is not a setting"}},
      {"a configuration folder whose name holds such bytes",
       text("cpu\n"),
       {"{F}:1: 'cpu' is not a line of the form name = value"},
       "config\x1b[2J\x07"},
  };
  // Root may read a file whatever its permissions say, so for root this case would find a good
  // file and no message.
  if (::geteuid() != 0) {
    cases.push_back({"a file that may not be read",
                     [](const fs::path& file) {
                       // The stream is a temporary that closes at the end of this statement, so
                       // the text is written before the permissions are taken away.
                       std::ofstream(file) << "cpu = 2\n";
                       fs::permissions(file, fs::perms::none);
                     },
                     {"the settings file '{F}' cannot be read: Permission denied"}});
  }
  std::string keys = harness::temp_file("keys.txt");
  std::ofstream(keys) << "at 0 key space\nat 0 key 2\nend 5\n";
  for (const auto& c : cases) {
    // Each case needs a folder of its own: mkfifo and create_symlink fail when their path is
    // already taken.
    fs::path config = fresh_folder("strange") / c.config,
             file = config / "gridfall" / "gridfall.conf";
    // Only the folder is made here; the settings file itself is left to make, which may put a
    // pipe, a link or a folder in its place.
    fs::create_directories(file.parent_path());
    c.make(file);
    auto r = program::gridfall({"--host", "headless", "--replay", keys},
                               {"XDG_CONFIG_HOME=" + config.string()});
    // A program that did not end in time has status -1, so a start that waits on the pipe or reads
    // the device without end fails here.
    EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
    std::string shown = file.string();
    // The file's name as the messages show it: the escape and bell bytes become four plain
    // characters each. The replacement does not hold the byte searched for, so the loop ends.
    for (auto at = shown.find("\x1b"); at != std::string::npos; at = shown.find("\x1b"))
      shown.replace(at, 1, "\\x1B");
    for (auto at = shown.find("\x07"); at != std::string::npos; at = shown.find("\x07"))
      shown.replace(at, 1, "\\x07");
    std::string said;
    for (auto line : c.said) {
      for (auto at = line.find("{F}"); at != std::string::npos; at = line.find("{F}"))
        line.replace(at, 3, shown);
      said += "gridfall: " + line + "\n";
    }
    // The whole of stderr is compared, so one message too many fails as surely as a missing one.
    EXPECT_EQ(r.err, said) << c.what;
    std::istringstream lines(r.err);
    for (std::string line; std::getline(lines, line);) {
      // getline takes the newline off, and it is put back because the check counts newlines and
      // wants exactly one.
      program::expect_one_plain_line(line + "\n", c.what);
      EXPECT_LT(line.size(), 300u) << c.what;
    }
  }
}

// F12 reads user-dirs.dirs for the pictures folder: a named pipe there is
// passed over with a line, and the picture goes to the current folder.
TEST(Settings, AUserDirsFileThatIsNotAFileIsPassedOverWithALine) {
  fs::path config = fresh_folder("user-dirs"), file = config / "user-dirs.dirs";
  ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
  scoped_env home("HOME", config.string());
  scoped_env config_env("XDG_CONFIG_HOME", config.string());
  scoped_env pictures("XDG_PICTURES_DIR", std::nullopt);
  testing::internal::CaptureStderr();
  auto found = std::async(std::launch::async, platform::screenshot_folder);
  bool ended = found.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  if (!ended) {
    // A writer that comes and goes lets a blocked reader go on.
    int writer = ::open(file.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
  }
  EXPECT_EQ(found.get(), config) << "the home folder, as without the file";
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(ended) << "the pictures folder waited on the pipe";
  EXPECT_EQ(said, "gridfall: '" + file.string() + "' is a named pipe, not a file: passed over\n");
}

// A name of the file too long for a line is cut, its end kept.
TEST(Settings, ALongNameOfTheFileIsCutKeepingItsEnd) {
  // 200 bytes is long for a message but below the 255 that common file systems allow for one name.
  // The escape byte near the end shows that the part kept is made plain as well.
  fs::path config = fresh_folder("long") / std::string(200, 'c') / "\x1b[2J";
  fs::path file = config / "gridfall" / "gridfall.conf";
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "fullscreen\n";
  table read;
  std::vector<std::string> faults;
  platform::read_settings(file, read.rows, faults);
  ASSERT_EQ(faults.size(), 1u);
  // Only the end is compared in full, as the start depends on where the temporary folder lies. The
  // dots and the length are checked on their own below.
  EXPECT_TRUE(faults[0].ends_with(
      std::string(20, 'c') +
      "/\\x1B[2J/gridfall/gridfall.conf:1: 'fullscreen' is not a line of the form name = value"))
      << faults[0];
  EXPECT_NE(faults[0].find("..."), std::string::npos) << faults[0];
  EXPECT_LT(faults[0].size(), 250u) << faults[0];
}

TEST(Settings, VersionPrintsTheProjectsVersion) {
  std::string out = harness::temp_file("version");
  std::string command = GRIDFALL_EXE " --version >" + out;
  int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 0);
  // The whole output is compared, so --version may print this one line and nothing else. The
  // expected version is a macro joined to the text at compile time.
  EXPECT_EQ(slurp(out), "gridfall " GRIDFALL_VERSION_EXPECTED "\n");
}

} // namespace
