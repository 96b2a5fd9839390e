#include "platform/hosts/window/probe.h"

#include <SDL.h>
#include <wayland-client.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/run/signals.h"

namespace platform {

namespace {

using clock = std::chrono::steady_clock;

// Waits until `fd` is ready for `events` or `deadline` passes: the answer
// so far (answers when it is ready).
display_answer wait_for(int fd, short events, clock::time_point deadline) {
  for (;;) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock::now()).count();
    if (left <= 0) return display_answer::silent;
    pollfd p{fd, events, 0};
    int ready = poll(&p, 1, static_cast<int>(left));
    if (ready > 0) return display_answer::answers;
    if (ready < 0 && errno != EINTR) return display_answer::unreachable;
    if (stop_signal() != 0) return display_answer::stopped;
  }
}

// A socket connected to `address` before `deadline`, or -1 (`answer` says
// why not).
int connect_by(const sockaddr* address, socklen_t length, clock::time_point deadline,
               display_answer& answer) {
  int fd = socket(address->sa_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  answer = display_answer::unreachable;
  if (fd < 0) return -1;
  if (connect(fd, address, length) == 0) {
    answer = display_answer::answers;
    return fd;
  }
  if (errno == EINPROGRESS) {
    answer = wait_for(fd, POLLOUT, deadline);
    int fault = 0;
    socklen_t size = sizeof fault;
    if (answer == display_answer::answers &&
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &fault, &size) == 0 && fault == 0)
      return fd;
    if (answer == display_answer::answers) answer = display_answer::unreachable;
  }
  close(fd);
  return -1;
}

// A local server's socket: Linux's abstract name first, then the file, as
// Xlib tries them. `path` is the file's name.
int connect_local(const std::string& path, clock::time_point deadline, display_answer& answer) {
  for (bool abstract : {true, false}) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::size_t at = abstract ? 1 : 0;
    if (at + path.size() >= sizeof address.sun_path) break;
    std::memcpy(address.sun_path + at, path.data(), path.size());
    auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + at + path.size() +
                                         (abstract ? 0 : 1));
    int fd = connect_by(reinterpret_cast<sockaddr*>(&address), length, deadline, answer);
    if (fd >= 0 || answer == display_answer::stopped || answer == display_answer::silent) return fd;
  }
  return -1;
}

// A remote server's socket (host:N is port 6000 + N), as ssh's X forwarding
// names one.
int connect_remote(const std::string& host, int number, clock::time_point deadline,
                   display_answer& answer) {
  answer = display_answer::unreachable;
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(6000 + number).c_str(), &hints, &found) != 0)
    return -1;
  int fd = -1;
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = connect_by(a->ai_addr, a->ai_addrlen, deadline, answer);
    if (answer == display_answer::stopped || answer == display_answer::silent) break;
  }
  freeaddrinfo(found);
  return fd;
}

} // namespace

display_answer x11_answers(const std::string& display, std::chrono::milliseconds limit) {
  auto deadline = clock::now() + limit;
  // [protocol/][host]:N[.S]; a host that is a path (/tmp/launch-x/org.x:0) is
  // the socket's file itself.
  std::string name = display, protocol;
  auto colon = name.rfind(':');
  if (colon == std::string::npos) return display_answer::unreachable;
  std::string host = name.substr(0, colon);
  if (auto slash = host.find('/'); slash != std::string::npos && host.front() != '/') {
    protocol = host.substr(0, slash);
    host = host.substr(slash + 1);
  }
  char* end = nullptr;
  long number = std::strtol(name.c_str() + colon + 1, &end, 10);
  if (end == name.c_str() + colon + 1 || number < 0 || number > 59535)
    return display_answer::unreachable;
  display_answer answer = display_answer::unreachable;
  int fd = -1;
  if (!host.empty() && host.front() == '/') {
    fd = connect_local(host + ":" + std::to_string(number), deadline, answer);
  } else if (host.empty() || host == "unix" || protocol == "unix") {
    fd = connect_local("/tmp/.X11-unix/X" + std::to_string(number), deadline, answer);
  } else {
    fd = connect_remote(host, static_cast<int>(number), deadline, answer);
  }
  if (fd < 0) return answer;
  // The opening of a connection, in this machine's byte order ('l' or 'B'),
  // protocol 11.0, with no authorisation: the server answers at once, with a
  // welcome or with a refusal, which is an answer all the same.
  std::uint16_t one = 1;
  char first = *reinterpret_cast<char*>(&one) == 1 ? 'l' : 'B';
  std::uint16_t version[2] = {11, 0};
  unsigned char opening[12] = {static_cast<unsigned char>(first)};
  std::memcpy(opening + 2, version, sizeof version);
  // A server that closes the connection instead has answered too.
  answer = wait_for(fd, POLLOUT, deadline);
  if (answer == display_answer::answers &&
      send(fd, opening, sizeof opening, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof opening))
    answer = wait_for(fd, POLLIN, deadline);
  close(fd);
  return answer;
}

namespace {

struct seat_look {
  bool seat = false, done = false;
};

extern "C" void on_global(void* data, wl_registry*, std::uint32_t, const char* interface,
                          std::uint32_t) {
  if (std::strcmp(interface, "wl_seat") == 0) static_cast<seat_look*>(data)->seat = true;
}
extern "C" void on_global_remove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener registry_listener = {on_global, on_global_remove};

extern "C" void on_done(void* data, wl_callback*, std::uint32_t) {
  static_cast<seat_look*>(data)->done = true;
}
const wl_callback_listener done_listener = {on_done};

} // namespace

display_answer wayland_answers(std::chrono::milliseconds limit, bool& seat) {
  auto deadline = clock::now() + limit;
  seat = false;
  wl_display* display = wl_display_connect(nullptr);
  if (!display) return display_answer::unreachable;
  // The globals come first, then the answer to the sync that follows them.
  seat_look look;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &registry_listener, &look);
  wl_callback* sync = wl_display_sync(display);
  wl_callback_add_listener(sync, &done_listener, &look);
  display_answer answer = display_answer::answers;
  int fd = wl_display_get_fd(display);
  while (!look.done && answer == display_answer::answers) {
    while (wl_display_prepare_read(display) != 0) wl_display_dispatch_pending(display);
    if (wl_display_flush(display) < 0 && errno != EAGAIN) {
      wl_display_cancel_read(display);
      answer = display_answer::unreachable;
      break;
    }
    answer = wait_for(fd, POLLIN, deadline);
    if (answer != display_answer::answers) {
      wl_display_cancel_read(display);
      break;
    }
    if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0)
      answer = display_answer::unreachable;
  }
  wl_callback_destroy(sync);
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  seat = look.seat;
  return answer;
}

bool sdl_needs_a_seat() {
  SDL_version linked;
  SDL_GetVersion(&linked);
  return SDL_VERSIONNUM(linked.major, linked.minor, linked.patch) < SDL_VERSIONNUM(2, 30, 0);
}

} // namespace platform
