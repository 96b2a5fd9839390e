// Where the window's screenshots go: the folder "Gridfall" in the user's
// pictures folder (XDG_PICTURES_DIR in user-dirs.dirs, as xdg-user-dirs keeps
// it, or in the environment) when that folder is there, made when it is
// missing; otherwise the current folder (an empty path). A user-dirs.dirs
// that is not a file (a named pipe) is passed over with a line on stderr.
#pragma once

#include <filesystem>

namespace platform {

std::filesystem::path screenshot_folder();

} // namespace platform
