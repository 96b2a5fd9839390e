// Reading a key script's file, on POSIX systems (script_file_windows.cpp on
// Windows).
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/run/quote.h"
#include "platform/run/script.h"

namespace platform {

std::optional<key_script> load_script(const std::string& file, std::string& error) {
  auto fail = [&](const std::string& what) {
    error = "the key script " + quoted_file(file) + " " + what;
    return std::nullopt;
  };
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(std::string("cannot be read: ") + std::strerror(errno));
  struct stat about {};
  if (::fstat(fd, &about) == 0 && S_ISDIR(about.st_mode)) {
    ::close(fd);
    return fail("is a folder, not a file");
  }
  // Read to the end, but never more than a script may hold: a device that
  // never ends (/dev/zero) stops at its first line.
  script_reading read;
  char chunk[65536];
  for (;;) {
    ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      int why = errno;
      ::close(fd);
      return fail(std::string("cannot be read: ") + std::strerror(why));
    }
    if (got == 0) break;
    if (!read_more(read, {chunk, static_cast<std::size_t>(got)}, file, error)) {
      ::close(fd);
      return std::nullopt;
    }
  }
  ::close(fd);
  return script_read(read, file, error);
}

} // namespace platform
