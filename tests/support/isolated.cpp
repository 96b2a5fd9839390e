// Every test process keeps its settings and its pictures folder in a folder of
// its own, empty at the start, so that no test reads the settings of the
// person who runs the tests or of another test, and none writes theirs.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

const bool isolated = [] {
  auto own =
      std::filesystem::temp_directory_path() / ("gridfall-tests-" + std::to_string(::getpid()));
  // A folder of this name was left by an earlier process of the same number.
  std::filesystem::remove_all(own);
  auto folder = own / "config";
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  unsetenv("XDG_PICTURES_DIR");
  return true;
}();

} // namespace
