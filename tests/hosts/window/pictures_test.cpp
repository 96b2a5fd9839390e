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

TEST(Pictures, ScreenshotsGoToThePicturesFolderAndNeverToTheCurrentOne) {
  fs::path home = fresh_folder("home"), config = home / ".config";
  fs::create_directories(config);
  scoped_env home_env("HOME", home.string());
  scoped_env config_env("XDG_CONFIG_HOME", config.string());
  scoped_env pictures_env("XDG_PICTURES_DIR", std::nullopt);
  // No user-dirs.dirs: ~/Pictures, as xdg-user-dirs makes it, made here.
  EXPECT_EQ(platform::screenshot_folder(), home / "Pictures" / "Gridfall");
  EXPECT_TRUE(fs::is_directory(home / "Pictures" / "Gridfall"));
  // The folder that the file names, made when it is missing.
  std::ofstream(config / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                              "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                              "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  EXPECT_EQ(platform::screenshot_folder(), home / "Bilder" / "Gridfall");
  EXPECT_TRUE(fs::is_directory(home / "Bilder" / "Gridfall"));
  // Set to the home folder itself: the home folder.
  std::ofstream(config / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/\"\n";
  EXPECT_EQ(platform::screenshot_folder(), home / "Gridfall");
  // An absolute path, and the environment when the file names none.
  fs::path elsewhere = fresh_folder("pictures");
  std::ofstream(config / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"" + elsewhere.string() + "\"\n";
  EXPECT_EQ(platform::screenshot_folder(), elsewhere / "Gridfall");
  fs::remove(config / "user-dirs.dirs");
  fs::path from_env = fresh_folder("env-pictures");
  scoped_env named("XDG_PICTURES_DIR", from_env.string());
  EXPECT_EQ(platform::screenshot_folder(), from_env / "Gridfall");
  // No home folder and nothing named: the current folder, as a whole path.
  scoped_env no_home("HOME", std::nullopt);
  scoped_env no_config("XDG_CONFIG_HOME", std::nullopt);
  scoped_env not_named("XDG_PICTURES_DIR", std::nullopt);
  EXPECT_EQ(platform::screenshot_folder(), fs::current_path());
}

} // namespace
