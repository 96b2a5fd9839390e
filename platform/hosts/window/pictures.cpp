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
  // A pictures folder set to the home folder itself means "none".
  std::error_code error;
  if (!pictures || (home && std::filesystem::equivalent(*pictures, *home, error)) ||
      !std::filesystem::is_directory(*pictures, error))
    return {};
  auto ours = *pictures / "Gridfall";
  std::filesystem::create_directory(ours, error);
  if (!std::filesystem::is_directory(ours, error)) return {};
  return ours;
}

} // namespace platform
