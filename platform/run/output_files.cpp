#include "platform/run/output_files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/run/quote.h"

namespace platform {

namespace {

std::string cannot_write(const std::string& name, const std::string& why) {
  return "cannot write " + quoted_file(name) + ": " + why;
}

void tell(output& out, int error) {
  std::fprintf(stderr, "gridfall: %s\n", cannot_write(out.name, std::strerror(error)).c_str());
  out.failed = true;
}

} // namespace

// One line in one write; the rest of it again if the system took only part.
// A file that could take only part of a line (a full disk) is cut back to
// the end of the line before.
bool write_line(output& out, const char* text, std::size_t size) {
  if (out.fd < 0 || out.failed) return !out.failed;
  for (std::size_t done = 0; done < size;) {
    ssize_t put = ::write(out.fd, text + done, size - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      tell(out, put < 0 ? errno : ENOSPC);
      struct stat about {};
      if (done > 0 && ::fstat(out.fd, &about) == 0 && S_ISREG(about.st_mode))
        (void)!::ftruncate(out.fd, out.whole);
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

// Opens a file for writing without emptying it; a new one is made, also
// where a link to no file is (the file that it names). A file that another
// run is writing (it holds the file's lock) is refused.
bool open_one(output& out, const std::string& name, std::string& why) {
  out = output{};
  out.name = name;
  out.fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  out.made = out.fd >= 0;
  if (out.fd < 0 && errno == EEXIST) {
    // Not blocking: a named pipe that nobody reads is refused at once
    // instead of waiting for a reader that may never come.
    out.fd = ::open(name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (out.fd < 0 && errno == ENXIO) {
      why = cannot_write(name, "nobody reads the pipe");
      return false;
    }
    struct stat link {};
    if (out.fd < 0 && errno == ENOENT && ::lstat(name.c_str(), &link) == 0 &&
        S_ISLNK(link.st_mode)) {
      out.fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
      if (out.fd >= 0) {
        // The file made is where the link leads.
        char* real = ::realpath(name.c_str(), nullptr);
        out.made = real != nullptr;
        if (real) out.made_as = real;
        std::free(real);
      }
    }
  }
  if (out.fd < 0) {
    why = cannot_write(name, std::strerror(errno));
    return false;
  }
  // The lines are written as a shell's redirection writes them, waiting for
  // a reader that is there.
  int flags = ::fcntl(out.fd, F_GETFL);
  if (flags >= 0) ::fcntl(out.fd, F_SETFL, flags & ~O_NONBLOCK);
  struct stat about {};
  if (::fstat(out.fd, &about) == 0 && S_ISREG(about.st_mode) &&
      ::flock(out.fd, LOCK_EX | LOCK_NB) != 0) {
    // The other run's file, even one that this run made a moment ago.
    out.made = false;
    why = cannot_write(name,
                       errno == EWOULDBLOCK ? "another run is writing it" : std::strerror(errno));
    return false;
  }
  return true;
}

// Closes a file; a file that the run made is removed when `drop` holds.
bool close_one(output& out, bool drop) {
  if (out.fd < 0) return true;
  bool ok = ::close(out.fd) == 0 || errno == EINTR;
  if (!ok && !out.failed) tell(out, errno);
  if (drop && out.made) ::unlink((out.made_as.empty() ? out.name : out.made_as).c_str());
  ok = ok && !out.failed;
  out = output{};
  return ok;
}

// Empties a file that was there before (a device or a pipe stays as it is).
bool empty_one(output& out, std::string& why) {
  struct stat about {};
  if (out.fd < 0 || out.made || ::fstat(out.fd, &about) != 0 || !S_ISREG(about.st_mode))
    return true;
  if (::ftruncate(out.fd, 0) == 0) return true;
  why = cannot_write(out.name, std::strerror(errno));
  return false;
}

} // namespace platform
