#include "platform/hosts/window/pictures.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "platform/run/quote.h"
#include "platform/run/settings.h"

namespace platform {

namespace {

// xdg-user-dirs writes a few hundred bytes; a file larger than this is read
// this far.
constexpr std::size_t user_dirs_limit = 64 << 10;

} // namespace

std::filesystem::path screenshot_folder() {
  std::optional<std::filesystem::path> pictures;
  auto home = absolute_from("HOME");
  // user-dirs.dirs holds shell assignments: XDG_PICTURES_DIR="$HOME/Pictures"
  // or an absolute path; the last one counts.
  if (auto folder = config_folder()) {
    auto file = *folder / "user-dirs.dirs";
    auto read = read_config_file(file, user_dirs_limit);
    if (!read.fault.empty())
      std::fprintf(stderr, "gridfall: %s %s\n", quoted_file(file.string()).c_str(),
                   read.fault.c_str());
    std::string_view text = read.text;
    if (read.cut) text = text.substr(0, text.rfind('\n') + 1);
    for (std::size_t start = 0; start < text.size();) {
      std::size_t stop = std::min(text.find('\n', start), text.size());
      std::string_view line = trim_blanks(text.substr(start, stop - start));
      start = stop + 1;
      constexpr std::string_view name = "XDG_PICTURES_DIR=";
      if (!line.starts_with(name)) continue;
      std::string_view value = line.substr(name.size());
      if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
      value = value.substr(1, value.size() - 2);
      if (value.starts_with("$HOME") && home) {
        pictures = *home / std::filesystem::path(value.substr(5)).relative_path();
      } else if (value.starts_with('/')) {
        pictures = std::filesystem::path(value);
      }
    }
  }
  if (!pictures) pictures = absolute_from("XDG_PICTURES_DIR");
  // Where nothing names one (no xdg-user-dirs), the folder that most
  // desktops make, when it is there.
  if (!pictures && home) pictures = *home / "Pictures";
  std::error_code error;
  // A folder that is not there, or the home folder, is none.
  auto is_home = [&](const std::filesystem::path& folder) {
    return home && std::filesystem::equivalent(folder, *home, error);
  };
  if (pictures && (!std::filesystem::is_directory(*pictures, error) || is_home(*pictures)))
    pictures.reset();
  if (!pictures) return home ? home->lexically_normal() : std::filesystem::current_path(error);
  auto ours = (*pictures / "Gridfall").lexically_normal();
  std::filesystem::create_directory(ours, error);
  return ours;
}

} // namespace platform
