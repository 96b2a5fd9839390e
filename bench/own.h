// What a bench keeps to itself, so that two runs side by side, or a run beside
// the player's own game, share nothing: a folder of its own in the temporary
// folder for its files, removed as the bench ends, and the X display that the
// caller names for the bench's X server (GRIDFALL_BENCH_DISPLAY, ":N"), where
// the bench starts one. The game that a bench runs is given --no-config, so
// that it neither reads the player's settings nor writes them.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace bench {

// The bench's own folder, made on first use.
inline const std::string& own_folder() {
  static const struct folder {
    std::string path;
    folder() {
      std::string name =
          (std::filesystem::temp_directory_path() / "gridfall-bench-XXXXXX").string();
      if (!mkdtemp(name.data())) {
        std::fprintf(stderr, "bench: cannot make a folder in %s\n",
                     std::filesystem::temp_directory_path().c_str());
        std::exit(1);
      }
      path = name;
    }
    ~folder() {
      std::error_code ignored;
      if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
  } made;
  return made.path;
}

// A file of that name in the bench's own folder.
inline std::string own_file(const std::string& name) {
  return own_folder() + "/" + name;
}

// The display the caller names for the bench's X server, or "" for one that
// the server finds free itself.
inline std::string named_display() {
  const char* named = std::getenv("GRIDFALL_BENCH_DISPLAY");
  return named ? named : "";
}

} // namespace bench
