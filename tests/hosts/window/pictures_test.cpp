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
  fs::create_directories(folder);
  return folder;
}

TEST(Pictures, ScreenshotsGoToThePicturesFolderWhenThereIsOne) {
  fs::path home = fresh_folder("home"), config = home / ".config";
  fs::create_directories(config);
  scoped_env home_env("HOME", home.string());
  scoped_env config_env("XDG_CONFIG_HOME", config.string());
  scoped_env pictures_env("XDG_PICTURES_DIR", std::nullopt);
  // No user-dirs.dirs: the current folder.
  EXPECT_EQ(platform::screenshot_folder(), fs::path());
  // The folder that the file names, when it is there.
  std::ofstream(config / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                              "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                              "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  EXPECT_EQ(platform::screenshot_folder(), fs::path()) << "the pictures folder is not there";
  fs::create_directory(home / "Bilder");
  EXPECT_EQ(platform::screenshot_folder(), home / "Bilder" / "Gridfall");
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
  scoped_env named("XDG_PICTURES_DIR", from_env.string());
  EXPECT_EQ(platform::screenshot_folder(), from_env / "Gridfall");
}

} // namespace
