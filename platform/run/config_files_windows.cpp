// Where the settings file is and how a small configuration file is read, on
// Windows: the settings are Gridfall\gridfall.conf in the user's roaming
// application data (%APPDATA%, as SHGetKnownFolderPath names it), and files
// are opened by their UTF-16 names.
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>

#include "platform/run/settings.h"
#include "platform/windows/text.h"

namespace platform {

std::optional<std::filesystem::path> absolute_from(const char* variable) {
  std::wstring name = wide(variable);
  // With no buffer the call gives the length including the closing null, and 0 when the variable
  // is not set.
  DWORD size = ::GetEnvironmentVariableW(name.c_str(), nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring value(size, L'\0');
  // The second call leaves the null out of its count, so the resize drops it: 5, then 4 for
  // "C:\a".
  value.resize(::GetEnvironmentVariableW(name.c_str(), value.data(), size));
  std::filesystem::path path(value);
  // Windows needs a drive or share as well as a root here: "\data" and "C:data" are both refused.
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

std::optional<std::filesystem::path> config_folder() {
  wchar_t* folder = nullptr;
  std::optional<std::filesystem::path> found;
  // The path copies the text before the folder's memory is freed, which is due on failure too.
  if (::SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &folder) == S_OK)
    found = std::filesystem::path(folder);
  ::CoTaskMemFree(folder);
  return found;
}

std::filesystem::path settings_file() {
  auto home = config_folder();
  if (!home) return {};
  return *home / "Gridfall" / "gridfall.conf";
}

config_file read_config_file(const std::filesystem::path& file, std::size_t limit) {
  config_file read;
  // The backup flag lets a folder be opened, so that it can be reported as one below. The sharing
  // flags let other programs write, rename or delete the file meanwhile.
  HANDLE handle = ::CreateFileW(file.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD error = ::GetLastError();
    // A missing folder on the way counts as a missing file, which leaves no fault.
    read.there = error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
    if (read.there) read.fault = "cannot be read: " + windows_error_text(error);
    return read;
  }
  read.there = true;
  BY_HANDLE_FILE_INFORMATION about{};
  // Asked before any read, since reading a pipe or a console could wait for input.
  DWORD type = ::GetFileType(handle);
  if (type != FILE_TYPE_DISK) {
    read.fault = std::string("is ") + (type == FILE_TYPE_PIPE ? "a named pipe" : "a device") +
                 ", not a file: passed over";
  } else if (::GetFileInformationByHandle(handle, &about) &&
             (about.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    read.fault = "is a folder, not a file: passed over";
  }
  if (!read.fault.empty()) {
    ::CloseHandle(handle);
    return read;
  }
  // One byte more than the limit tells a file that is longer.
  read.text.resize(limit + 1);
  std::size_t done = 0;
  while (done < read.text.size()) {
    DWORD got = 0;
    // ReadFile takes a 32-bit count, so one call asks for at most 1 GiB and the loop fetches the
    // rest.
    DWORD want = static_cast<DWORD>(std::min<std::size_t>(read.text.size() - done, 1u << 30));
    if (!::ReadFile(handle, read.text.data() + done, want, &got, nullptr)) {
      read.fault = "cannot be read: " + windows_error_text(::GetLastError());
      read.text.clear();
      ::CloseHandle(handle);
      return read;
    }
    if (got == 0) break;
    done += got;
  }
  ::CloseHandle(handle);
  // With a limit of 100, a file of 100 bytes is whole; a longer one gives 101, sets `cut` and
  // keeps 100.
  read.cut = done > limit;
  read.text.resize(std::min(done, limit));
  return read;
}

} // namespace platform
