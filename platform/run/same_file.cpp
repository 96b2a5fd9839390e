/*
 * Tells whether two names lead to one file: by device and inode when both exist, by resolved path
 * when neither does yet.
 */
#include "platform/run/same_file.h"

#include <filesystem>
#include <optional>
#include <sys/stat.h>

namespace platform {

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  bool a_there = ::stat(a.c_str(), &sa) == 0, b_there = ::stat(b.c_str(), &sb) == 0;
  // Hard links count as one file; a character device does not, so /dev/null given twice yields
  // false.
  if (a_there && b_there)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino && !S_ISCHR(sa.st_mode);
  if (a_there != b_there) return false;
  auto resolved = [](const std::string& name) -> std::optional<std::filesystem::path> {
    std::error_code error;
    auto path = std::filesystem::absolute(name, error);
    // A link to no file stands for the file that it names, which the run
    // would make.
    for (int links = 0; links < 40 && std::filesystem::is_symlink(path, error); ++links) {
      auto target = std::filesystem::read_symlink(path, error);
      if (error) return std::nullopt;
      // A relative target is read from the link's own folder; an absolute one replaces the whole
      // path.
      path = path.parent_path() / target;
    }
    path = std::filesystem::weakly_canonical(path, error);
    if (error) return std::nullopt;
    return path;
  };
  auto path_a = resolved(a), path_b = resolved(b);
  return path_a && path_b && *path_a == *path_b;
}

} // namespace platform
