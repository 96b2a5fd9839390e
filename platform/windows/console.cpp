#include "platform/windows/console.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/windows/text.h"

namespace platform {

namespace {

// The file that gathers the messages, a temporary file of its own; empty for
// none.
std::wstring gathered;

bool leads_somewhere(DWORD which) {
  HANDLE handle = ::GetStdHandle(which);
  return handle && handle != INVALID_HANDLE_VALUE && ::GetFileType(handle) != FILE_TYPE_UNKNOWN;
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
  // The C library's streams of a program that has no console lead nowhere
  // and stay so: they are opened anew on a file, both at its end, and
  // unbuffered, so that what is printed is kept in the order it was printed.
  wchar_t folder[MAX_PATH + 1], name[MAX_PATH + 1];
  if (!::GetTempPathW(MAX_PATH + 1, folder) || !::GetTempFileNameW(folder, L"gfl", 0, name)) return;
  gathered = name;
  if (!out && ::_wfreopen(name, L"ab", stdout)) std::setvbuf(stdout, nullptr, _IONBF, 0);
  if (!error && ::_wfreopen(name, L"ab", stderr)) std::setvbuf(stderr, nullptr, _IONBF, 0);
}

void show_gathered_messages(bool failed) {
  if (gathered.empty()) return;
  std::fflush(stdout);
  std::fflush(stderr);
  std::string text;
  HANDLE file = ::CreateFileW(gathered.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    char chunk[4096];
    DWORD got = 0;
    while (::ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) text.append(chunk, got);
    ::CloseHandle(file);
  }
  // Nothing is printed after this: the streams are closed, and their file
  // removed.
  std::fclose(stdout);
  std::fclose(stderr);
  ::DeleteFileW(gathered.c_str());
  gathered.clear();
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (text.empty()) return;
  ::MessageBoxW(nullptr, wide(text).c_str(), L"Gridfall",
                MB_OK | MB_SETFOREGROUND | (failed ? MB_ICONERROR : MB_ICONINFORMATION));
}

} // namespace platform
