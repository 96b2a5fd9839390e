// Where the window's screenshots go: the folder "Gridfall" in the user's
// pictures folder, made when it is missing. The pictures folder is the one
// that user-dirs.dirs names (as xdg-user-dirs keeps it), else the one that
// XDG_PICTURES_DIR names, else ~/Pictures, as xdg-user-dirs would make it; a
// pictures folder set to the home folder (which xdg-user-dirs takes as none)
// is the home folder. Only without a home folder is it the current folder.
// Always an absolute path. A user-dirs.dirs that is not a file (a named
// pipe) is passed over with a line on stderr.
#pragma once

#include <filesystem>

namespace platform {

std::filesystem::path screenshot_folder();

} // namespace platform
