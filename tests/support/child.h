// Child processes for the tests: the built program run as a person runs it,
// with its own environment, output files and folder, and waits that poll
// with a generous limit instead of sleeping for a fixed time.
#pragma once

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace harness {

// Polls `done` until it holds or `limit` has passed; whether it held.
inline bool eventually(const std::function<bool()>& done,
                       std::chrono::seconds limit = std::chrono::seconds(60)) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// A child process: a program with its arguments, the environment of this one
// with `set` added and `unset` taken out, its output into files.
struct child {
  pid_t pid = -1;
  std::optional<int> status; // the exit status, or 128 + the signal that ended it

  child(const std::vector<std::string>& words, const std::vector<std::string>& set = {},
        const std::vector<std::string>& unset = {}, const std::string& out = "/dev/null",
        const std::string& err = "/dev/null", const std::string& folder = "") {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      std::string entry = *e;
      std::string name = entry.substr(0, entry.find('='));
      bool dropped = false;
      for (const auto& u : unset) dropped |= name == u;
      for (const auto& s : set) dropped |= name == s.substr(0, s.find('='));
      if (!dropped) env.push_back(entry);
    }
    env.insert(env.end(), set.begin(), set.end());
    std::vector<char*> argv, envp;
    std::vector<std::string> args = words;
    for (auto& w : args) argv.push_back(w.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  child(const child&) = delete;
  child& operator=(const child&) = delete;

  bool running() {
    if (pid < 0 || status) return false;
    int raw = 0;
    if (waitpid(pid, &raw, WNOHANG) != pid) return true;
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return false;
  }
  // Waits for the end; kills the child when it does not come in time.
  std::optional<int> finish(std::chrono::seconds limit = std::chrono::seconds(60)) {
    if (!eventually([&] { return !running(); }, limit) && pid > 0) {
      kill(pid, SIGKILL);
      eventually([&] { return !running(); });
      return std::nullopt;
    }
    return status;
  }
  ~child() {
    if (running()) {
      kill(pid, SIGKILL);
      int raw;
      waitpid(pid, &raw, 0);
    }
  }
};

} // namespace harness
