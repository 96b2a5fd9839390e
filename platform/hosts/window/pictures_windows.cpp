// Where the window's screenshots go on Windows: the folder "Gridfall" in the
// user's Pictures known folder (wherever the user has moved it), made when it
// is missing; the current folder only when Windows names no Pictures folder.
#include "platform/hosts/window/pictures.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

namespace platform {

std::filesystem::path screenshot_folder() {
  wchar_t* folder = nullptr;
  std::filesystem::path pictures;
  if (::SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_CREATE, nullptr, &folder) == S_OK)
    pictures = folder;
  ::CoTaskMemFree(folder);
  std::error_code error;
  if (pictures.empty()) return std::filesystem::current_path(error);
  auto ours = (pictures / "Gridfall").lexically_normal();
  std::filesystem::create_directories(ours, error);
  return ours;
}

} // namespace platform
