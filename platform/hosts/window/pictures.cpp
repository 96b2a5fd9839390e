#include "platform/hosts/window/pictures.h"

#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "platform/run/settings.h"

namespace platform {

std::filesystem::path screenshot_folder() {
  std::optional<std::filesystem::path> pictures;
  auto home = absolute_from("HOME");
  // user-dirs.dirs holds shell assignments: XDG_PICTURES_DIR="$HOME/Pictures"
  // or an absolute path; the last one counts.
  if (auto folder = config_folder()) {
    std::ifstream in(*folder / "user-dirs.dirs");
    for (std::string text; std::getline(in, text);) {
      std::string_view line = trim_blanks(text);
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
  // What xdg-user-dirs names when nothing is configured.
  if (!pictures && home) pictures = *home / "Pictures";
  std::error_code error;
  if (!pictures) return std::filesystem::current_path(error);
  auto ours = (*pictures / "Gridfall").lexically_normal();
  std::filesystem::create_directories(ours, error);
  return ours;
}

} // namespace platform
