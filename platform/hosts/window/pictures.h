// Where the window's screenshots go, as the desktop's convention has it
// (xdg-user-dirs): the folder "Gridfall" in the user's pictures folder, made
// when it is missing. The pictures folder is the one that user-dirs.dirs
// names, else the one that XDG_PICTURES_DIR names. A pictures folder that is
// not there, or that is the home folder itself, is none, as xdg-user-dirs
// takes it (it sets a folder that the user removed to the home folder, which
// means none); so is one that nothing names. Without one, the pictures go
// into the home folder itself, where xdg-user-dirs falls back to, and no
// folder is made; only without a home folder do they go to the current
// folder. Always an absolute path. A user-dirs.dirs that is not a file (a
// named pipe) is passed over with a line on stderr.
#pragma once

#include <filesystem>

namespace platform {

std::filesystem::path screenshot_folder();

} // namespace platform
