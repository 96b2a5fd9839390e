// A library that the terminal tests preload into the program to hold a
// moment of its start open: the program's calls of the C library that make
// the start (the terminal's modes, its files and signals, what it writes and
// waits for) are counted, and the one numbered GRIDFALL_PROBE_AT waits, up
// to ten seconds, until a signal comes, once the file GRIDFALL_PROBE_HELD
// says so. With GRIDFALL_PROBE_LOG, each call's name is added to that file.
// Built apart from the tests (a module of its own), with no library but the
// C library's.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

long wanted = 0;
const char* held_file = nullptr;
const char* log_file = nullptr;
std::atomic<long> calls{0};

[[gnu::constructor]] void start() {
  if (const char* at = std::getenv("GRIDFALL_PROBE_AT")) wanted = std::atol(at);
  held_file = std::getenv("GRIDFALL_PROBE_HELD");
  log_file = std::getenv("GRIDFALL_PROBE_LOG");
}

// Appends a line to a file, with no call that is counted.
void add_line(const char* file, const char* text) {
  int fd = static_cast<int>(
      syscall(SYS_openat, AT_FDCWD, file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
  if (fd < 0) return;
  syscall(SYS_write, fd, text, std::strlen(text));
  syscall(SYS_write, fd, "\n", 1);
  syscall(SYS_close, fd);
}

// A moment of the start: the call `name` is about to be made.
void moment(const char* name) {
  int saved = errno;
  long n = ++calls;
  if (log_file) add_line(log_file, name);
  if (n == wanted && held_file) {
    add_line(held_file, name);
    // Held until a signal comes (the sleep is cut short), or ten seconds.
    timespec rest{10, 0};
    syscall(SYS_nanosleep, &rest, &rest);
  }
  errno = saved;
}

template <class F>
F next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

int isatty(int fd) noexcept {
  moment("isatty");
  static auto real = next<int (*)(int)>("isatty");
  return real(fd);
}

char* ttyname(int fd) noexcept {
  moment("ttyname");
  static auto real = next<char* (*)(int)>("ttyname");
  return real(fd);
}

int tcgetattr(int fd, termios* modes) noexcept {
  moment("tcgetattr");
  static auto real = next<int (*)(int, termios*)>("tcgetattr");
  return real(fd, modes);
}

int tcsetattr(int fd, int when, const termios* modes) noexcept {
  moment("tcsetattr");
  static auto real = next<int (*)(int, int, const termios*)>("tcsetattr");
  return real(fd, when, modes);
}

int sigaction(int number, const struct sigaction* action, struct sigaction* old) noexcept {
  moment("sigaction");
  static auto real = next<int (*)(int, const struct sigaction*, struct sigaction*)>("sigaction");
  return real(number, action, old);
}

int open(const char* file, int flags, ...) {
  moment("open");
  va_list rest;
  va_start(rest, flags);
  mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(rest, mode_t) : 0;
  va_end(rest);
  static auto real = next<int (*)(const char*, int, ...)>("open");
  return real(file, flags, mode);
}

int ioctl(int fd, unsigned long request, ...) noexcept {
  moment("ioctl");
  va_list rest;
  va_start(rest, request);
  void* argument = va_arg(rest, void*);
  va_end(rest);
  static auto real = next<int (*)(int, unsigned long, ...)>("ioctl");
  return real(fd, request, argument);
}

int memfd_create(const char* name, unsigned flags) noexcept {
  moment("memfd_create");
  static auto real = next<int (*)(const char*, unsigned)>("memfd_create");
  return real(name, flags);
}

int dup2(int from, int to) noexcept {
  moment("dup2");
  static auto real = next<int (*)(int, int)>("dup2");
  return real(from, to);
}

ssize_t write(int fd, const void* data, size_t size) {
  moment("write");
  static auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
  return real(fd, data, size);
}

int poll(pollfd* fds, nfds_t count, int timeout) {
  moment("poll");
  static auto real = next<int (*)(pollfd*, nfds_t, int)>("poll");
  return real(fds, count, timeout);
}

} // extern "C"
