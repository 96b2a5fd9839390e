// What the program keeps between runs: the window's size, place, full screen
// and scaling and the emulated PC's speed, in a settings file of plain
// `name = value` lines, and where the window's screenshots go. Neither file is
// trusted: a wrong line is reported and passed over, and the game starts all
// the same.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/run/options.h"

namespace platform {

// $XDG_CONFIG_HOME/gridfall/gridfall.conf, with ~/.config for the folder when
// XDG_CONFIG_HOME names none; empty when there is no home folder either.
std::filesystem::path settings_file();

// Reads the settings in `file` onto `opts`. A file that is not there is no
// fault; each wrong line is passed over and adds one message to `faults`,
// "FILE:LINE: what is wrong".
void read_settings(const std::filesystem::path& file, options& opts,
                   std::vector<std::string>& faults);

// The text of a settings file that remembers `opts`.
std::string settings_text(const options& opts);

// Writes the settings of `opts` to `file` as a whole: into a temporary file in
// the same folder, then renamed over the old one, so that the file is always
// either the old one or the new one. Makes the folder when it is missing.
// False, with `why`, when it cannot be written; the old file then stays.
bool write_settings(const std::filesystem::path& file, const options& opts, std::string& why);

// Where the screenshots go: the folder "Gridfall" in the user's pictures
// folder (XDG_PICTURES_DIR in user-dirs.dirs, as xdg-user-dirs keeps it, or
// in the environment) when that folder is there, made when it is missing;
// otherwise the current folder (an empty path).
std::filesystem::path screenshot_folder();

} // namespace platform
