// Whether two names are one file on Windows: the same file on the same
// volume when both are there (a device such as NUL may serve twice), else the
// same full path, as Windows compares names: without regard to case.
#include "platform/run/same_file.h"

#include <windows.h>

#include <filesystem>
#include <optional>

#include "platform/windows/text.h"

namespace platform {

namespace {

struct identity {
  bool disk = false;
  DWORD volume = 0, high = 0, low = 0;
};

std::optional<identity> identity_of(const std::string& name) {
  HANDLE file =
      ::CreateFileW(wide(name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  identity it;
  BY_HANDLE_FILE_INFORMATION about{};
  it.disk = ::GetFileType(file) == FILE_TYPE_DISK && ::GetFileInformationByHandle(file, &about);
  it.volume = about.dwVolumeSerialNumber;
  it.high = about.nFileIndexHigh;
  it.low = about.nFileIndexLow;
  ::CloseHandle(file);
  return it;
}

} // namespace

bool same_file(const std::string& a, const std::string& b) {
  auto ia = identity_of(a), ib = identity_of(b);
  if (ia && ib)
    return ia->disk && ib->disk && ia->volume == ib->volume && ia->high == ib->high &&
           ia->low == ib->low;
  if (ia.has_value() != ib.has_value()) return false;
  auto resolved = [](const std::string& name) -> std::wstring {
    std::error_code error;
    auto path =
        std::filesystem::weakly_canonical(std::filesystem::absolute(wide(name), error), error);
    return error ? std::wstring() : path.wstring();
  };
  std::wstring path_a = resolved(a), path_b = resolved(b);
  return !path_a.empty() &&
         ::CompareStringOrdinal(path_a.c_str(), static_cast<int>(path_a.size()), path_b.c_str(),
                                static_cast<int>(path_b.size()), TRUE) == CSTR_EQUAL;
}

} // namespace platform
