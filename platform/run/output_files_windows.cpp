// The files under the run's text outputs on Windows: opened by their UTF-16
// names, shared with readers only, so that a second run (or another program)
// cannot write into a file that this run is writing; written through a C
// run-time descriptor in binary mode, so that a line ends in "\n" alone, as
// the same run writes it on any system.
#include "platform/run/output_files.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <io.h>

#include "platform/run/quote.h"
#include "platform/windows/text.h"

namespace platform {

namespace {

std::string cannot_write(const std::string& name, const std::string& why) {
  return "cannot write " + quoted_file(name) + ": " + why;
}

void tell(output& out, const std::string& why) {
  std::fprintf(stderr, "gridfall: %s\n", cannot_write(out.name, why).c_str());
  out.failed = true;
}

bool on_disk(int fd) {
  return ::GetFileType(reinterpret_cast<HANDLE>(::_get_osfhandle(fd))) == FILE_TYPE_DISK;
}

} // namespace

bool write_line(output& out, const char* text, std::size_t size) {
  if (out.fd < 0 || out.failed) return !out.failed;
  for (std::size_t done = 0; done < size;) {
    int put = ::_write(out.fd, text + done, static_cast<unsigned>(size - done));
    if (put <= 0) {
      tell(out, std::strerror(put < 0 ? errno : ENOSPC));
      if (done > 0 && on_disk(out.fd)) (void)::_chsize_s(out.fd, out.whole);
      return false;
    }
    done += static_cast<std::size_t>(put);
  }
  out.whole += static_cast<off_t>(size);
  return true;
}

bool write_line(output& out, const std::string& line) {
  return write_line(out, line.data(), line.size());
}

bool open_one(output& out, const std::string& name, std::string& why) {
  out = output{};
  out.name = name;
  std::wstring path = wide(name);
  auto open = [&](DWORD how) {
    return ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                         how, FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  HANDLE handle = open(CREATE_NEW);
  out.made = handle != INVALID_HANDLE_VALUE;
  if (handle == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_EXISTS)
    handle = open(OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD error = ::GetLastError();
    why = cannot_write(name, error == ERROR_SHARING_VIOLATION ? "another program is writing it"
                                                              : windows_error_text(error));
    return false;
  }
  out.fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (out.fd < 0) {
    ::CloseHandle(handle);
    why = cannot_write(name, std::strerror(errno));
    if (out.made) ::DeleteFileW(path.c_str());
    out.made = false;
    return false;
  }
  return true;
}

bool close_one(output& out, bool drop) {
  if (out.fd < 0) return true;
  bool ok = ::_close(out.fd) == 0;
  if (!ok && !out.failed) tell(out, std::strerror(errno));
  if (drop && out.made) ::DeleteFileW(wide(out.name).c_str());
  ok = ok && !out.failed;
  out = output{};
  return ok;
}

bool empty_one(output& out, std::string& why) {
  if (out.fd < 0 || out.made || !on_disk(out.fd)) return true;
  if (::_chsize_s(out.fd, 0) == 0) return true;
  why = cannot_write(out.name, std::strerror(errno));
  return false;
}

} // namespace platform
