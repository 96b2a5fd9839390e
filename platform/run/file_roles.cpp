#include "platform/run/file_roles.h"

#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "platform/run/quote.h"

namespace platform {

// Whether two names given on the command line are one file: the same file
// when both are there (a device such as /dev/null may serve twice), else
// the same path once the folders on the way are resolved.
bool same_file(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  bool a_there = ::stat(a.c_str(), &sa) == 0, b_there = ::stat(b.c_str(), &sb) == 0;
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
      path = path.parent_path() / target;
    }
    path = std::filesystem::weakly_canonical(path, error);
    if (error) return std::nullopt;
    return path;
  };
  auto path_a = resolved(a), path_b = resolved(b);
  return path_a && path_b && *path_a == *path_b;
}

// Refuses two roles for one file: a script written over as it is read, or
// two outputs that lose each other's lines.
bool files_apart(const options& opts, std::string& error) {
  std::vector<std::pair<std::string, std::string>> roles;
  if (opts.replay) roles.push_back({"--replay " + quoted_file(*opts.replay), *opts.replay});
  if (opts.trace) roles.push_back({"--trace " + quoted_file(*opts.trace), *opts.trace});
  if (opts.record) roles.push_back({"--record " + quoted_file(*opts.record), *opts.record});
  for (const auto& shot : opts.shots) {
    std::string when = (shot.at_wait ? "wait:" : "frame:") + std::to_string(shot.number);
    roles.push_back({"--shot " + when + "=" + quoted_file(shot.file), shot.file});
  }
  for (std::size_t i = 0; i < roles.size(); ++i) {
    for (std::size_t j = i + 1; j < roles.size(); ++j) {
      if (!same_file(roles[i].second, roles[j].second)) continue;
      error = roles[i].first + " and " + roles[j].first + " name the same file";
      return false;
    }
  }
  return true;
}

} // namespace platform
