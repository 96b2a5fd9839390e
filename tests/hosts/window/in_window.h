// The window host in this process on SDL's offscreen video driver, for the
// tests of what it keeps between runs and of its game controllers: a folder
// of the test's own as the current folder and as the settings' home, and a
// run of a game of the test's own or of the real one.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/hosts/hosts.h"
#include "platform/pc/dos.h"
#include "platform/pc/graphics.h"
#include "platform/run/run.h"
#include "tests/support/harness.h"

namespace in_window {

class Test : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    // The offscreen window never has the focus, without which SDL drops the
    // controllers' events.
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    folder = std::filesystem::path(harness::temp_file("desktop"));
    config = folder / "config";
    std::filesystem::create_directories(config);
    home_ = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    old_config_ = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  }
  void TearDown() override {
    std::filesystem::current_path(home_);
    setenv("XDG_CONFIG_HOME", old_config_.c_str(), 1);
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_RENDER_DRIVER");
    unsetenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS");
  }
  std::filesystem::path folder, config;

private:
  std::filesystem::path home_;
  std::string old_config_;
};

inline int run(std::vector<std::string> words, void (*game)()) {
  words.insert(words.begin(), "gridfall");
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  return platform::run(static_cast<int>(words.size()), argv.data(), game, platform::host_kinds());
}

// Runs `what` in the open window, after the graphics mode is on.
inline std::function<void()> body;
inline void test_game() {
  if (registerbgidriver(CGA_driver) < 0) return;
  std::int16_t driver = 1, mode = 1;
  initgraph(&driver, &mode, "");
  body();
}
inline int run_window(std::vector<std::string> options, std::function<void()> what) {
  body = std::move(what);
  options.insert(options.begin(), {"--host", "window"});
  return run(options, test_game);
}

// The keys that the host has put into the buffer so far.
inline std::vector<std::uint16_t> keys_taken() {
  std::vector<std::uint16_t> codes;
  while (dos::bioskey(1) != 0) codes.push_back(dos::bioskey(0));
  return codes;
}

} // namespace in_window
