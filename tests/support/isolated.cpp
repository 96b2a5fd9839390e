// Every test process keeps its settings and its pictures folder in a folder of
// its own, empty at the start, so that no test reads the settings of the
// person who runs the tests or of another test, and none writes theirs. The
// folder (where harness::temp_file() makes its files too) goes when the
// process ends, so that the tests leave nothing in the temporary folder.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Removes a folder and all in it, also what a test left without the write
// permission that removing its names takes.
void remove_all_of(const fs::path& folder) {
  std::error_code error;
  if (fs::remove_all(folder, error) != static_cast<std::uintmax_t>(-1) && !error) return;
  for (auto it = fs::recursive_directory_iterator(
           folder, fs::directory_options::skip_permission_denied, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_directory(error) && !it->is_symlink(error))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
  }
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, error);
  fs::remove_all(folder, error);
}

struct own_folder {
  fs::path path = fs::temp_directory_path() / ("gridfall-tests-" + std::to_string(::getpid()));
  pid_t owner = ::getpid();
  own_folder() {
    // A folder of this name was left by an earlier process of the same number.
    remove_all_of(path);
    auto config = path / "config";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    unsetenv("XDG_PICTURES_DIR");
  }
  ~own_folder() {
    // A child that a test forked, which ends by returning, leaves it to the
    // process that made it.
    if (::getpid() == owner) remove_all_of(path);
  }
  own_folder(const own_folder&) = delete;
  own_folder& operator=(const own_folder&) = delete;
};

const own_folder isolated;

} // namespace
