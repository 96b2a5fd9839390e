// What the window host's tests share: the built program run as a child
// process, waits that poll with a generous limit instead of sleeping for a
// fixed time, and the PNG files the host writes.
#pragma once

#include <gtest/gtest.h>

#include <png.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace window_test {

// CGA palette 1 at high intensity, as 0xRRGGBB.
inline constexpr std::uint32_t palette[4] = {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF};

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

// A PNG as 0xRRGGBB pixels, or nothing when it cannot be read.
struct image {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};
inline std::optional<image> read_png(const std::string& file) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, file.c_str())) return std::nullopt;
  png.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) return std::nullopt;
  image result{static_cast<int>(png.width), static_cast<int>(png.height), {}};
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
    result.pixels.push_back(
        static_cast<std::uint32_t>(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]));
  return result;
}

// The environment entry that turns the leak check off in a child built with
// the sanitizers: SDL leaves D-Bus's global allocations at exit on purpose,
// and Mesa's OpenGL drivers leave theirs; neither is ours.
inline std::string no_leak_check() {
  const char* options = std::getenv("ASAN_OPTIONS");
  return std::string("ASAN_OPTIONS=") + (options ? options : "") + ":detect_leaks=0";
}

inline std::string slurp(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

} // namespace window_test
