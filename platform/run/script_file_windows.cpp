// Reading a key script's file on Windows, by its UTF-16 name, shared with
// whoever else has it open (a recording that another run is writing).
#include <windows.h>

#include "platform/run/quote.h"
#include "platform/run/script.h"
#include "platform/windows/text.h"

namespace platform {

std::optional<key_script> load_script(const std::string& file, std::string& error) {
  auto fail = [&](const std::string& what) {
    error = "the key script " + quoted_file(file) + " " + what;
    return std::nullopt;
  };
  HANDLE handle = ::CreateFileW(wide(file).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    return fail("cannot be read: " + windows_error_text(::GetLastError()));
  BY_HANDLE_FILE_INFORMATION about{};
  if (::GetFileType(handle) == FILE_TYPE_DISK && ::GetFileInformationByHandle(handle, &about) &&
      (about.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    ::CloseHandle(handle);
    return fail("is a folder, not a file");
  }
  // Read to the end, but never more than a script may hold.
  script_reading read;
  char chunk[65536];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(handle, chunk, sizeof chunk, &got, nullptr)) {
      DWORD why = ::GetLastError();
      // The writer of a pipe has closed it: its end.
      if (why == ERROR_BROKEN_PIPE) break;
      ::CloseHandle(handle);
      return fail("cannot be read: " + windows_error_text(why));
    }
    if (got == 0) break;
    if (!read_more(read, {chunk, got}, file, error)) {
      ::CloseHandle(handle);
      return std::nullopt;
    }
  }
  ::CloseHandle(handle);
  return script_read(read, file, error);
}

} // namespace platform
