#include "platform/run/outputs.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/run/quote.h"
#include "platform/run/script.h"
#include "platform/run/whole_file.h"

namespace platform {

namespace {

struct output {
  std::string name;
  int fd = -1;
  bool made = false;   // the run made the file, so it may remove it again
  std::string made_as; // where, when that is not `name` (a link led there)
  bool failed = false; // a write failed: the fault has been told
  off_t whole = 0;     // the bytes of the lines written whole
};
output trace_file, record_file;

std::string cannot_write(const std::string& name, const std::string& why) {
  return "cannot write " + quoted_file(name) + ": " + why;
}

void tell(output& out, int error) {
  std::fprintf(stderr, "gridfall: %s\n", cannot_write(out.name, std::strerror(error)).c_str());
  out.failed = true;
}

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

} // namespace

bool shot_can_be_written(const std::string& file, std::string& why) {
  // The same questions that the shot's writer asks when its moment comes.
  std::string reason;
  if (can_replace_file(file, reason)) return true;
  why = "cannot write the shot " + quoted_file(file) + ": " + reason;
  return false;
}

bool open_outputs(const std::optional<std::string>& trace, const std::optional<std::string>& record,
                  const std::vector<std::string>& shots, std::string& why) {
  for (const auto& shot : shots) {
    if (!shot_can_be_written(shot, why)) return false;
  }
  bool ok = (!trace || open_one(trace_file, *trace, why)) &&
            (!record || open_one(record_file, *record, why));
  if (!ok) drop_outputs();
  return ok;
}

bool start_outputs(std::string& why) {
  bool ok = empty_one(trace_file, why) && empty_one(record_file, why);
  if (!ok) drop_outputs();
  return ok;
}

void drop_outputs() {
  close_one(trace_file, true);
  close_one(record_file, true);
}

bool close_outputs() {
  bool trace_ok = close_one(trace_file, false);
  bool record_ok = close_one(record_file, false);
  return trace_ok && record_ok;
}

bool trace_line(long frame, std::span<const field> fields, bool defeat) {
  if (trace_file.fd < 0) return true;
  // 28 names of at most 9 letters and numbers of at most 6 characters.
  char line[1024];
  char* at = line;
  char* end = line + sizeof line;
  auto put = [&](std::string_view text) {
    std::size_t n = std::min(text.size(), static_cast<std::size_t>(end - at));
    std::memcpy(at, text.data(), n);
    at += n;
  };
  auto number = [&](long value) { at = std::to_chars(at, end, value).ptr; };
  put("{\"frame\":");
  number(frame);
  for (const auto& item : fields) {
    put(",\"");
    put(item.name);
    put("\":");
    number(item.value);
  }
  put(defeat ? ",\"defeat\":true}\n" : ",\"defeat\":false}\n");
  return write_line(trace_file, line, static_cast<std::size_t>(at - line));
}

bool recording() {
  return record_file.fd >= 0;
}

bool record_seed(unsigned seed) {
  return write_line(record_file, "seed " + std::to_string(seed) + "\n");
}

bool record_key(long frame, std::uint16_t code) {
  return write_line(record_file, "at " + std::to_string(frame) + " key " + key_name(code) + "\n");
}

bool record_end(long frame) {
  return write_line(record_file, "end " + std::to_string(frame) + "\n");
}

} // namespace platform
