#include "platform/run/file_roles.h"

#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/run/link.h"
#include "platform/run/quote.h"

namespace platform {

namespace {

// What tells a name's file from every other: its device and number when it
// is there, else the path where the run would make it once the folders on
// the way (and a link to no file) are resolved. Nothing for a character
// device, which may serve twice (/dev/null), and for a path that cannot be
// resolved.
std::optional<std::string> identity(const std::string& name) {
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

} // namespace

bool same_file(const std::string& a, const std::string& b) {
  auto identity_a = identity(a);
  return identity_a && identity_a == identity(b);
}

bool files_apart(const options& opts, std::string& error) {
  std::vector<std::pair<std::string, std::string>> roles;
  // A link is no file.
  if (opts.replay && !is_link(*opts.replay))
    roles.push_back({"--replay " + quoted_file(*opts.replay), *opts.replay});
  if (opts.video) roles.push_back({"--video " + quoted_file(*opts.video), *opts.video});
  if (opts.trace) roles.push_back({"--trace " + quoted_file(*opts.trace), *opts.trace});
  if (opts.record) roles.push_back({"--record " + quoted_file(*opts.record), *opts.record});
  for (const auto& shot : opts.shots) {
    std::string when = (shot.at_wait ? "wait:" : "frame:") + std::to_string(shot.number);
    roles.push_back({"--shot " + when + "=" + quoted_file(shot.file), shot.file});
  }
  // Each name's identity is asked once, and looked up among those before it.
  std::unordered_map<std::string, std::size_t> first_role;
  for (std::size_t i = 0; i < roles.size(); ++i) {
    auto id = identity(roles[i].second);
    if (!id) continue;
    auto [seen, fresh] = first_role.try_emplace(*id, i);
    if (fresh) continue;
    error = roles[seen->second].first + " and " + roles[i].first + " name the same file";
    return false;
  }
  return true;
}

} // namespace platform
