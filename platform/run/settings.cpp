#include "platform/run/settings.h"

#include <cstdlib>
#include <fstream>

#include "platform/run/whole_file.h"

namespace platform {

std::string_view trim_blanks(std::string_view text) {
  const char* blank = " \t\r";
  auto first = text.find_first_not_of(blank);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blank) - first + 1);
}

std::optional<std::filesystem::path> absolute_from(const char* variable) {
  const char* value = std::getenv(variable);
  if (!value || *value != '/') return std::nullopt;
  return std::filesystem::path(value);
}

std::optional<std::filesystem::path> config_folder() {
  if (auto named = absolute_from("XDG_CONFIG_HOME")) return named;
  if (auto home = absolute_from("HOME")) return *home / ".config";
  return std::nullopt;
}

std::filesystem::path settings_file() {
  auto home = config_folder();
  if (!home) return {};
  return *home / "gridfall" / "gridfall.conf";
}

void read_settings(const std::filesystem::path& file, std::span<const option_row> table,
                   std::vector<std::string>& faults) {
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return;
  std::ifstream in(file);
  if (!std::filesystem::is_regular_file(file, error) || !in) {
    faults.push_back(file.string() + ": cannot be read");
    return;
  }
  int number = 0;
  for (std::string text; std::getline(in, text);) {
    ++number;
    auto report = [&](const std::string& what) {
      faults.push_back(file.string() + ":" + std::to_string(number) + ": " + what);
    };
    std::string_view line = trim_blanks(text);
    if (line.empty() || line.starts_with('#')) continue;
    auto eq = line.find('=');
    if (eq == std::string_view::npos) {
      report("is not a line of the form name = value");
      continue;
    }
    std::string_view name = trim_blanks(line.substr(0, eq)),
                     value = trim_blanks(line.substr(eq + 1));
    const option_row* known = nullptr;
    for (const auto& row : table) {
      if (!row.setting.empty() && row.setting == name) known = &row;
    }
    if (!known) {
      report("'" + std::string(name) + "' is not a setting");
      continue;
    }
    // A row takes a value only when it is right, so a wrong one leaves the
    // setting as it was.
    const auto& take = known->load ? known->load : known->set;
    if (auto wrong = take(value))
      report(std::string(name) + ": '" + std::string(value) + "' " + *wrong);
  }
}

std::string settings_text(std::span<const option_row> table) {
  std::string text = "# Gridfall's settings, saved when its window closes and read when it\n"
                     "# starts; an option on the command line wins over its line here.\n"
                     "# Lines are name = value; a line that starts with # is a comment.\n";
  for (const auto& row : table) {
    if (row.setting.empty() || !row.save) continue;
    if (auto value = row.save()) text += row.setting + " = " + *value + "\n";
  }
  return text;
}

bool write_settings(const std::filesystem::path& file, std::span<const option_row> table,
                    std::string& why) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) {
    why = "cannot make the folder " + file.parent_path().string() + ": " + error.message();
    return false;
  }
  if (replace_file(file.string(), settings_text(table), why)) return true;
  why = "cannot write " + file.string() + ": " + why;
  return false;
}

} // namespace platform
