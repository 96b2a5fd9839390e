// Reading a key script's file on Windows, by its UTF-16 name, shared with
// whoever else has it open (a recording that another run is writing).
#include <windows.h>

#include <cstdio>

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
  std::string text;
  std::size_t line_start = 0, lines = 1;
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
    for (DWORD i = 0; i < got; ++i) {
      if (chunk[i] != '\n') continue;
      line_start = text.size() + i + 1;
      ++lines;
    }
    text.append(chunk, got);
    bool too_long = text.size() - line_start > script_line_limit;
    if (too_long || text.size() > script_size_limit) {
      ::CloseHandle(handle);
      error = shown_file(file) + ":" + std::to_string(lines) + ": " +
              (too_long ? line_limit_fault() : size_limit_fault());
      return std::nullopt;
    }
  }
  ::CloseHandle(handle);
  // A line is whole with its end: what follows the last one is what a run
  // killed while it wrote a line leaves of it (a recording cut short), which
  // could read as a line of another frame or key.
  if (!text.empty() && text.back() != '\n') {
    std::fprintf(stderr,
                 "gridfall: %s:%zu: the last line has no line end, as a run killed while "
                 "writing it leaves: passed over\n",
                 shown_file(file).c_str(), lines);
    text.resize(line_start);
  }
  return parse_script(text, file, error);
}

} // namespace platform
