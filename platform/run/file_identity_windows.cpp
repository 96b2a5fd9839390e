// What tells a file from every other on Windows: its volume and file index
// when it is there (a device such as NUL, or a pipe, may serve twice), else
// its full path as Windows compares names, without regard to case. Names are
// UTF-16 for Windows.
#include "platform/run/file_identity.h"

#include <windows.h>

#include <filesystem>

#include "platform/windows/text.h"

namespace platform {

std::optional<std::string> file_identity(const std::string& name) {
  std::wstring path = wide(name);
  HANDLE file =
      ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    BY_HANDLE_FILE_INFORMATION about{};
    bool disk = ::GetFileType(file) == FILE_TYPE_DISK && ::GetFileInformationByHandle(file, &about);
    ::CloseHandle(file);
    if (!disk) return std::nullopt;
    return "file " + std::to_string(about.dwVolumeSerialNumber) + ":" +
           std::to_string(about.nFileIndexHigh) + ":" + std::to_string(about.nFileIndexLow);
  }
  std::error_code error;
  auto full = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
  if (error) return std::nullopt;
  std::wstring folded = full.wstring();
  ::CharUpperBuffW(folded.data(), static_cast<DWORD>(folded.size()));
  return "path " + narrow(folded);
}

} // namespace platform
