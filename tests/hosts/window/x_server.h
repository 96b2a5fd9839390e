// An X server of a test's own (Xvfb, on a display number that it finds free
// itself or on the one it is given, keeping its screen in a file in the test's
// folder), and the check that the programs a test needs are there. The
// benches start theirs here too.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child.h"

namespace window_test {

inline bool on_path(const std::string& program) {
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
  std::stringstream folders(path);
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

struct x_server {
  std::string display, screen_file;
  std::unique_ptr<harness::child> server;

  // `wanted` (":N") is the display to take; an empty one, a free one. A
  // display that is taken leaves `display` empty.
  explicit x_server(const std::string& folder, const std::string& size = "1280x1024",
                    const std::string& wanted = "") {
    int fds[2];
    if (pipe(fds) != 0) return;
    std::vector<std::string> words = {
        "Xvfb",    "-displayfd", std::to_string(fds[1]), "-noreset", "-nolisten", "tcp",
        "-screen", "0",          size + "x24",           "-fbdir",   folder};
    if (!wanted.empty()) words.insert(words.begin() + 1, wanted);
    server = std::make_unique<harness::child>(words);
    close(fds[1]);
    std::string number;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end && number.find('\n') == std::string::npos) {
      pollfd p{fds[0], POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char c;
      if (read(fds[0], &c, 1) != 1) break;
      number += c;
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) return;
    display = ":" + number.substr(0, number.find('\n'));
    screen_file = folder + "/Xvfb_screen0";
  }
  ~x_server() {
    if (server && server->running()) {
      // A server that a test stopped goes on, to end.
      kill(server->pid, SIGCONT);
      kill(server->pid, SIGTERM);
      server->finish();
    }
    // A server that a test killed left its socket (and its lock, naming its
    // process): they go, unless another server has taken the display since.
    if (server && !display.empty() && !server->running()) {
      std::string number = display.substr(1), socket_file = "/tmp/.X11-unix/X" + number;
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_file.c_str());
      int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      bool stale = probe >= 0 &&
                   ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
                   errno == ECONNREFUSED;
      if (probe >= 0) ::close(probe);
      if (stale) std::remove(socket_file.c_str());
      std::string lock = "/tmp/.X" + number + "-lock";
      std::ifstream held(lock);
      long holder = 0;
      if (held >> holder && holder == server->pid) std::remove(lock.c_str());
    }
  }
};

} // namespace window_test
