// Reading a key script's file, on POSIX systems (script_file_windows.cpp on
// Windows).
#include <cerrno>
#include <cstdio>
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
  std::string text;
  std::size_t line_start = 0, lines = 1;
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
    for (ssize_t i = 0; i < got; ++i) {
      if (chunk[i] != '\n') continue;
      line_start = text.size() + static_cast<std::size_t>(i) + 1;
      ++lines;
    }
    text.append(chunk, static_cast<std::size_t>(got));
    bool too_long = text.size() - line_start > script_line_limit;
    if (too_long || text.size() > script_size_limit) {
      ::close(fd);
      error = shown_file(file) + ":" + std::to_string(lines) + ": " +
              (too_long ? line_limit_fault() : size_limit_fault());
      return std::nullopt;
    }
  }
  ::close(fd);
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
