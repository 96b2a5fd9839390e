#include "platform/windows/console.h"

#include <windows.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string>

#include "platform/windows/text.h"

namespace platform {

namespace {

// The file that gathers the messages, removed as it is closed; -1 for none.
int gathered = -1;

bool leads_somewhere(DWORD which) {
  HANDLE handle = ::GetStdHandle(which);
  return handle && handle != INVALID_HANDLE_VALUE && ::GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// A file of its own among the temporary files, removed as it is closed.
int gathering_file() {
  wchar_t folder[MAX_PATH + 1], name[MAX_PATH + 1];
  if (!::GetTempPathW(MAX_PATH + 1, folder) || !::GetTempFileNameW(folder, L"gfl", 0, name))
    return -1;
  HANDLE file = ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    ::DeleteFileW(name);
    return -1;
  }
  int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDWR | _O_BINARY);
  if (fd < 0) ::CloseHandle(file);
  return fd;
}

} // namespace

void attach_console() {
  bool out = leads_somewhere(STD_OUTPUT_HANDLE), error = leads_somewhere(STD_ERROR_HANDLE);
  if (out && error) return;
  if (::AttachConsole(ATTACH_PARENT_PROCESS)) {
    if (!out) std::freopen("CONOUT$", "w", stdout);
    if (!error) std::freopen("CONOUT$", "w", stderr);
    return;
  }
  gathered = gathering_file();
  if (gathered < 0) return;
  if (!out) ::_dup2(gathered, 1);
  if (!error) ::_dup2(gathered, 2);
  // What is printed is kept in the order it was printed in.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::setvbuf(stderr, nullptr, _IONBF, 0);
}

void show_gathered_messages(bool failed) {
  if (gathered < 0) return;
  std::fflush(stdout);
  std::fflush(stderr);
  std::string text;
  if (::_lseek(gathered, 0, SEEK_SET) == 0) {
    char chunk[4096];
    for (int got; (got = ::_read(gathered, chunk, sizeof chunk)) > 0;)
      text.append(chunk, static_cast<std::size_t>(got));
  }
  ::_close(gathered);
  gathered = -1;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  if (text.empty()) return;
  ::MessageBoxW(nullptr, wide(text).c_str(), L"Gridfall",
                MB_OK | MB_SETFOREGROUND | (failed ? MB_ICONERROR : MB_ICONINFORMATION));
}

} // namespace platform
