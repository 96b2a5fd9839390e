// Where the settings file is and how a small configuration file is read, on
// POSIX systems (config_files_windows.cpp on Windows).
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/run/settings.h"

namespace platform {

namespace {

std::string errno_text() {
  return std::strerror(errno);
}

} // namespace

std::optional<std::filesystem::path> absolute_from(const char* variable) {
  const char* value = std::getenv(variable);
  if (!value || *value != '/') return std::nullopt;
  return std::filesystem::path(value);
}

std::optional<std::filesystem::path> config_folder() {
  if (auto named = absolute_from("XDG_CONFIG_HOME")) return named;
  if (auto home = absolute_from("HOME")) return *home / ".config";
  return std::nullopt;
}

std::filesystem::path settings_file() {
  auto home = config_folder();
  if (!home) return {};
  return *home / "gridfall" / "gridfall.conf";
}

config_file read_config_file(const std::filesystem::path& file, std::size_t limit) {
  config_file read;
  // Without O_NONBLOCK, opening a named pipe waits for a writer.
  int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    read.there = errno != ENOENT;
    if (read.there) read.fault = "cannot be read: " + errno_text();
    return read;
  }
  read.there = true;
  struct stat about {};
  if (::fstat(fd, &about) != 0) {
    read.fault = "cannot be read: " + errno_text();
  } else if (!S_ISREG(about.st_mode)) {
    const char* what = S_ISDIR(about.st_mode)    ? "a folder"
                       : S_ISFIFO(about.st_mode) ? "a named pipe"
                                                 : "a device";
    read.fault = std::string("is ") + what + ", not a file: passed over";
  }
  if (!read.fault.empty()) {
    ::close(fd);
    return read;
  }
  // One byte more than the limit tells a file that is longer.
  read.text.resize(limit + 1);
  std::size_t done = 0;
  while (done < read.text.size()) {
    ssize_t got = ::read(fd, read.text.data() + done, read.text.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      read.fault = "cannot be read: " + errno_text();
      read.text.clear();
      ::close(fd);
      return read;
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  ::close(fd);
  read.cut = done > limit;
  read.text.resize(std::min(done, limit));
  return read;
}

} // namespace platform
