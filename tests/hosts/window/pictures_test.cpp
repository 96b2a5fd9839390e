// Where the window's screenshots go.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/hosts/window/pictures.h"
#include "tests/support/harness.h"
#include "tests/support/scoped_env.h"

namespace {

namespace fs = std::filesystem;

fs::path fresh_folder(const std::string& name) {
  fs::path folder = harness::temp_file(name);
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// The pictures folder as xdg-user-dirs has it, and where it falls back to.
TEST(Pictures, ScreenshotsGoUnderThePicturesFolderElseIntoTheHomeFolder) {
  fs::path home = fresh_folder("home"), config = home / ".config";
  fs::create_directories(config);
  scoped_env home_env("HOME", home.string());
  scoped_env config_env("XDG_CONFIG_HOME", config.string());
  scoped_env pictures_env("XDG_PICTURES_DIR", std::nullopt);
  auto names = [&](const std::string& value) {
    std::ofstream(config / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                "XDG_PICTURES_DIR=\"" +
                                                    value + "\"\n";
  };
  // Nothing names one: ~/Pictures where it is, else the home folder itself,
  // with no folder made in it.
  EXPECT_EQ(platform::screenshot_folder(), home);
  EXPECT_FALSE(fs::exists(home / "Gridfall"));
  EXPECT_FALSE(fs::exists(home / "Pictures"));
  fs::create_directories(home / "Pictures");
  EXPECT_EQ(platform::screenshot_folder(), home / "Pictures" / "Gridfall");
  fs::remove(home / "Pictures" / "Gridfall");
  // The folder that the file names, with Gridfall made in it.
  fs::create_directories(home / "Bilder");
  names("$HOME/Bilder");
  EXPECT_EQ(platform::screenshot_folder(), home / "Bilder" / "Gridfall");
  EXPECT_TRUE(fs::is_directory(home / "Bilder" / "Gridfall"));
  // A folder that is not there (the user removed it) is none, and is not made.
  names("$HOME/Fotos");
  EXPECT_EQ(platform::screenshot_folder(), home);
  EXPECT_FALSE(fs::exists(home / "Fotos"));
  // The home folder itself, which xdg-user-dirs takes as none.
  for (const std::string& value : {std::string("$HOME/"), std::string("$HOME"), home.string()}) {
    names(value);
    EXPECT_EQ(platform::screenshot_folder(), home) << value;
    EXPECT_FALSE(fs::exists(home / "Gridfall")) << value;
  }
  // An absolute path, and the environment when the file names none.
  fs::path elsewhere = fresh_folder("pictures");
  names(elsewhere.string());
  EXPECT_EQ(platform::screenshot_folder(), elsewhere / "Gridfall");
  fs::remove(config / "user-dirs.dirs");
  fs::path from_env = fresh_folder("env-pictures");
  scoped_env named("XDG_PICTURES_DIR", from_env.string());
  EXPECT_EQ(platform::screenshot_folder(), from_env / "Gridfall");
  {
    scoped_env missing("XDG_PICTURES_DIR", (home / "gone").string());
    EXPECT_EQ(platform::screenshot_folder(), home);
  }
  // No home folder and nothing named: the current folder, as a whole path.
  scoped_env no_home("HOME", std::nullopt);
  scoped_env no_config("XDG_CONFIG_HOME", std::nullopt);
  scoped_env not_named("XDG_PICTURES_DIR", std::nullopt);
  EXPECT_EQ(platform::screenshot_folder(), fs::current_path());
}

} // namespace
