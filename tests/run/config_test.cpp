// The settings file: what it remembers, how it is written, and that a wrong
// line costs only that line.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/run/config.h"
#include "tests/support/harness.h"

namespace {

namespace fs = std::filesystem;

// Checks the settings file and the folders derived from the environment by calling the platform
// functions directly, and at the end by starting the program through a shell. A case takes a
// folder from fresh_folder, puts a file there by hand or with write_settings, and compares the
// options that read_settings fills in, the faults it lists or the bytes that slurp returns. The
// environment belongs to the whole process, so scoped_env changes it for one block and puts it
// back. A file that slurp cannot open reads as an empty string.
std::string slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each caller passes a name of its own, since some cases list everything in their folder and would
// trip over another's files.
fs::path fresh_folder(const std::string& name) {
  fs::path folder = harness::temp_file(name);
  fs::create_directories(folder);
  return folder;
}

// Sets an environment variable for the life of the object.
struct scoped_env {
  std::string name;
  // Empty when the variable was not set at all, which the destructor must tell apart from a
  // variable set to an empty text.
  std::optional<std::string> old;
  scoped_env(std::string n, const std::optional<std::string>& value) : name(std::move(n)) {
    // The value is copied at once, because the pointer from getenv may not outlive the setenv
    // below. From here on name is used, as n has been moved from.
    if (const char* was = std::getenv(name.c_str())) old = was;
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
  // Objects for the same variable may be nested: they end in reverse order, so the outermost one
  // restores the value from before the case.
  ~scoped_env() {
    if (old) {
      setenv(name.c_str(), old->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
};

TEST(Settings, TheFileIsInTheConfigFolder) {
  {
    scoped_env config("XDG_CONFIG_HOME", "/somewhere/config");
    EXPECT_EQ(platform::settings_file(), "/somewhere/config/gridfall/gridfall.conf");
  }
  scoped_env home("HOME", "/home/player");
  // A value that is no absolute path, such as relative/dir, counts as no value, and the folder
  // falls back to .config under HOME.
  for (std::optional<std::string> unset : {std::optional<std::string>{}, {""}, {"relative/dir"}}) {
    scoped_env config("XDG_CONFIG_HOME", unset);
    EXPECT_EQ(platform::settings_file(), "/home/player/.config/gridfall/gridfall.conf");
  }
}

TEST(Settings, WhatIsWrittenReadsBackTheSame) {
  // Only the outer folder is made here, so the first write has to make the gridfall folder itself.
  fs::path file = fresh_folder("round") / "gridfall" / "gridfall.conf";
  // The factor drives the two switches as well: 0 turns fullscreen on and integer_scale off, the
  // others the reverse, so both are carried in both states. A line "cpu = 0" is refused by the
  // reader, so 0.0 must be written in some other form that reads back as 0.
  for (double cpu : {1.0, 0.0, 2.5, 0.01}) {
    platform::options saved;
    saved.width = 1234;
    saved.height = 777;
    saved.position = {-40, 1100};
    saved.fullscreen = cpu == 0;
    saved.integer_scale = cpu != 0;
    saved.cpu = cpu;
    std::string why;
    ASSERT_TRUE(platform::write_settings(file, saved, why)) << why;
    // A new object for each pass, so that nothing left from the saved options or an earlier pass
    // can stand in for a value missing in the file.
    platform::options read;
    std::vector<std::string> faults;
    platform::read_settings(file, read, faults);
    EXPECT_EQ(faults, std::vector<std::string>{});
    EXPECT_EQ(read.width, 1234);
    EXPECT_EQ(read.height, 777);
    EXPECT_EQ(read.position, saved.position);
    EXPECT_EQ(read.fullscreen, saved.fullscreen);
    EXPECT_EQ(read.integer_scale, saved.integer_scale);
    // Compared exactly: the text must carry enough digits for 0.01 to give the same double again.
    EXPECT_EQ(read.cpu, cpu);
  }
  std::string text = slurp(file);
  EXPECT_EQ(text.rfind("# ", 0), 0u) << "it says what it is";
  // The file now holds the last pass. The newlines on both sides demand the whole line, so a
  // longer spelling such as 0.010000 would not do.
  EXPECT_NE(text.find("\ncpu = 0.01\n"), std::string::npos) << text;
}

TEST(Settings, AWrongLineIsReportedWithItsNumberAndTheRestStillCounts) {
  fs::path file = fresh_folder("bad") / "gridfall.conf";
  // The stream is a temporary that closes at the end of this statement, so the text is complete on
  // disk before it is read.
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
  platform::options read;
  std::vector<std::string> faults;
  platform::read_settings(file, read, faults);
  std::vector<int> lines;
  for (const auto& fault : faults) {
    ASSERT_EQ(fault.rfind(file.string() + ":", 0), 0u) << fault;
    // A fault begins with path:line:, so after the path and its colon stoi reads the digits and
    // stops at the next colon. The fatal check above keeps the substr within the text.
    lines.push_back(std::stoi(fault.substr(file.string().size() + 1)));
  }
  EXPECT_EQ(lines, (std::vector<int>{4, 5, 6, 7, 8, 9, 10, 11, 15}))
      << ::testing::PrintToString(faults);
  EXPECT_EQ(read.cpu, 3);
  EXPECT_FALSE(read.fullscreen);
  EXPECT_TRUE(read.integer_scale);
  EXPECT_EQ(read.width, 800);
  // The carriage return has to be dropped before the size is parsed, or it would be part of the
  // height.
  EXPECT_EQ(read.height, 600);
  EXPECT_EQ(read.position, (std::pair<int, int>{-5, 7}));

  // No file is no fault; a file that is a folder is one.
  faults.clear();
  platform::read_settings(file.parent_path() / "none.conf", read, faults);
  EXPECT_TRUE(faults.empty());
  platform::read_settings(file.parent_path(), read, faults);
  EXPECT_EQ(faults.size(), 1u);
}

TEST(Settings, TheFileIsReplacedWholeOrNotAtAll) {
  fs::path folder = fresh_folder("atomic"), file = folder / "gridfall.conf";
  platform::options first, second;
  second.cpu = 4;
  std::string why;
  ASSERT_TRUE(platform::write_settings(file, first, why)) << why;
  std::string old_text = slurp(file);
  // A second name for the old file: a file written in place would change
  // under it, a new file renamed over the old leaves it alone.
  fs::create_hard_link(file, folder / "old.conf");
  ASSERT_TRUE(platform::write_settings(file, second, why)) << why;
  EXPECT_EQ(slurp(folder / "old.conf"), old_text);
  EXPECT_EQ(slurp(file), platform::settings_text(second));
  std::vector<fs::path> left;
  for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename());
  // A directory is listed in no promised order, so the names are sorted before the comparison.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<fs::path>{"gridfall.conf", "old.conf"})) << "no temporary file";

  // A file that cannot be replaced (a folder is in its place) or a folder
  // that cannot be made: a reason, and nothing left behind.
  fs::path blocked = folder / "blocked.conf";
  fs::create_directory(blocked);
  EXPECT_FALSE(platform::write_settings(blocked, second, why));
  EXPECT_NE(why.find(blocked.string()), std::string::npos) << why;
  EXPECT_FALSE(platform::write_settings(file / "under-a-file.conf", second, why));
  EXPECT_FALSE(why.empty());
  left.clear();
  for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename());
  // The three are gridfall.conf, old.conf and blocked.conf; a temporary file left by a failed
  // write would be a fourth.
  EXPECT_EQ(left.size(), 3u);
}

TEST(Settings, ScreenshotsGoToThePicturesFolderWhenThereIsOne) {
  fs::path home = fresh_folder("home"), config = home / ".config";
  fs::create_directories(config);
  scoped_env home_env("HOME", home.string());
  scoped_env config_env("XDG_CONFIG_HOME", config.string());
  // Without this a setting of the person running the test could supply a folder where none is
  // expected.
  scoped_env pictures_env("XDG_PICTURES_DIR", std::nullopt);
  // No user-dirs.dirs: the current folder.
  EXPECT_EQ(platform::screenshot_folder(), fs::path());
  // The folder that the file names, when it is there.
  std::ofstream(config / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                              "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                              "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  EXPECT_EQ(platform::screenshot_folder(), fs::path()) << "the pictures folder is not there";
  // Only the folder changes between the two calls, so the different answers come from its presence
  // and not from the file's text.
  fs::create_directory(home / "Bilder");
  EXPECT_EQ(platform::screenshot_folder(), home / "Bilder" / "Gridfall");
  // The call made this last folder itself, while it left the missing Bilder above alone.
  EXPECT_TRUE(fs::is_directory(home / "Bilder" / "Gridfall"));
  // Set to the home folder itself: none.
  std::ofstream(config / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/\"\n";
  EXPECT_EQ(platform::screenshot_folder(), fs::path());
  // An absolute path, and the environment when the file names none.
  fs::path elsewhere = fresh_folder("pictures");
  std::ofstream(config / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"" + elsewhere.string() + "\"\n";
  EXPECT_EQ(platform::screenshot_folder(), elsewhere / "Gridfall");
  fs::remove(config / "user-dirs.dirs");
  fs::path from_env = fresh_folder("env-pictures");
  // The file is gone by now, so the variable is the only source. This object ends before
  // pictures_env, which then restores the value from outside.
  scoped_env named("XDG_PICTURES_DIR", from_env.string());
  EXPECT_EQ(platform::screenshot_folder(), from_env / "Gridfall");
}

// The program itself: a settings file full of faults does not stop it, and
// --no-config does not even read it.
TEST(Settings, TheGameStartsWhateverTheFileSays) {
  fs::path config = fresh_folder("program-config");
  fs::create_directories(config / "gridfall");
  std::ofstream(config / "gridfall" / "gridfall.conf") << "cpu = 2\nnonsense\ncpu = fast\n";
  std::string keys = harness::temp_file("keys.txt"), err = harness::temp_file("err");
  std::ofstream(keys) << "at 0 key space\nat 0 key 2\nend 5\n";
  for (std::string extra : {"", " --no-config"}) {
    // env sets the variable for the child alone. The redirection empties err at the start of each
    // pass, so the second pass does not see the faults of the first.
    std::string command = "env XDG_CONFIG_HOME=" + config.string() +
                          " " GRIDFALL_EXE " --host headless --replay " + keys + extra + " 2>" +
                          err;
    int raw = std::system(command.c_str());
    // std::system gives a wait status, not an exit code, and WEXITSTATUS has a meaning only after
    // a normal exit.
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 0) << extra;
    std::string said = slurp(err);
    if (extra.empty()) {
      std::string file = (config / "gridfall" / "gridfall.conf").string();
      // The whole text is compared: the good first line is silent, the faults come in file order,
      // and a bad factor gets the same wording as a bad --cpu on the command line.
      EXPECT_EQ(said, "gridfall: " + file +
                          ":2: is not a line of the form name = value\n"
                          "gridfall: " +
                          file +
                          ":3: cpu: 'fast' is not a number (a factor from 0.01 to 1000, "
                          "or max)\n");
    } else {
      EXPECT_EQ(said, "");
    }
  }
}

TEST(Settings, VersionPrintsTheProjectsVersion) {
  std::string out = harness::temp_file("version");
  std::string command = GRIDFALL_EXE " --version >" + out;
  int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 0);
  // The expected version is joined between two literals when compiling, so the build must define
  // the macro as a string literal.
  EXPECT_EQ(slurp(out), "gridfall " GRIDFALL_VERSION_EXPECTED "\n");
}

} // namespace
