#include "platform/run/outputs.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/run/quote.h"
#include "platform/run/script.h"

namespace platform {

namespace {

struct output {
  std::string name;
  int fd = -1;
  bool made = false;   // the run made the file, so it may remove it again
  bool failed = false; // a write failed: the fault has been told
  off_t whole = 0;     // the bytes of the lines written whole
};
output trace_file, record_file;

void tell(output& out, int error) {
  std::fprintf(stderr, "gridfall: cannot write %s: %s\n", printable(out.name).c_str(),
               std::strerror(error));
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

// Opens a file for writing without emptying it; a new one is made.
bool open_one(output& out, const std::string& name, std::string& why) {
  out = output{name};
  out.fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  out.made = out.fd >= 0;
  if (out.fd < 0 && errno == EEXIST) out.fd = ::open(name.c_str(), O_WRONLY | O_CLOEXEC);
  if (out.fd >= 0) return true;
  why = "cannot write " + printable(name) + ": " + std::strerror(errno);
  return false;
}

// Closes a file; a file that the run made is removed when `drop` holds.
bool close_one(output& out, bool drop) {
  if (out.fd < 0) return true;
  bool ok = ::close(out.fd) == 0 || errno == EINTR;
  if (!ok && !out.failed) tell(out, errno);
  if (drop && out.made) ::unlink(out.name.c_str());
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
  why = "cannot write " + printable(out.name) + ": " + std::strerror(errno);
  return false;
}

} // namespace

bool open_outputs(const std::optional<std::string>& trace, const std::optional<std::string>& record,
                  std::string& why) {
  bool ok = (!trace || open_one(trace_file, *trace, why)) &&
            (!record || open_one(record_file, *record, why)) && empty_one(trace_file, why) &&
            empty_one(record_file, why);
  if (ok) return true;
  close_one(trace_file, true);
  close_one(record_file, true);
  return false;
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
