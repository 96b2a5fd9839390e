#include "platform/run/file_identity.h"

#include <filesystem>
#include <sys/stat.h>

namespace platform {

std::optional<std::string> file_identity(const std::string& name) {
  struct stat about {};
  if (::stat(name.c_str(), &about) == 0) {
    if (S_ISCHR(about.st_mode)) return std::nullopt;
    return "file " + std::to_string(about.st_dev) + ":" + std::to_string(about.st_ino);
  }
  std::error_code error;
  auto path = std::filesystem::absolute(name, error);
  // A link to no file stands for the file that it names, which the run
  // would make.
  for (int links = 0; links < 40 && std::filesystem::is_symlink(path, error); ++links) {
    auto target = std::filesystem::read_symlink(path, error);
    if (error) return std::nullopt;
    path = path.parent_path() / target;
  }
  path = std::filesystem::weakly_canonical(path, error);
  if (error) return std::nullopt;
  return "path " + path.string();
}

} // namespace platform
