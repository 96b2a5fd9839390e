#include "platform/run/config.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/run/numbers.h"

namespace platform {

namespace {

using fault = std::optional<std::string>;

std::string_view trim(std::string_view text) {
  const char* blank = " \t\r";
  auto first = text.find_first_not_of(blank);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blank) - first + 1);
}

// An environment variable that holds an absolute path (the XDG rule: any
// other value is passed over).
std::optional<std::filesystem::path> absolute_from(const char* variable) {
  const char* value = std::getenv(variable);
  if (!value || *value != '/') return std::nullopt;
  return std::filesystem::path(value);
}

std::optional<std::filesystem::path> config_home() {
  if (auto named = absolute_from("XDG_CONFIG_HOME")) return named;
  if (auto home = absolute_from("HOME")) return *home / ".config";
  return std::nullopt;
}

fault set_flag(bool& flag, std::string_view value) {
  if (value == "yes" || value == "true" || value == "on" || value == "1") {
    flag = true;
  } else if (value == "no" || value == "false" || value == "off" || value == "0") {
    flag = false;
  } else {
    return "is not yes or no";
  }
  return std::nullopt;
}

// A whole number with an optional minus sign.
std::optional<long> signed_number(std::string_view text, long limit, std::string& why) {
  bool minus = text.starts_with('-');
  auto number = whole_number(minus ? text.substr(1) : text, 0, limit, why);
  if (!number) return std::nullopt;
  return minus ? -*number : *number;
}

// Two numbers with `between` between them ("960x720", "12,40").
fault set_pair(std::string_view value, char between, long low, long high, long& a, long& b) {
  auto at = value.find(between);
  if (at == std::string_view::npos) return "is not two numbers with " + std::string(1, between);
  std::string why;
  auto first = signed_number(trim(value.substr(0, at)), high, why);
  auto second = first ? signed_number(trim(value.substr(at + 1)), high, why) : std::nullopt;
  if (!first || !second) return "has a number that " + why;
  if (*first < low || *second < low) return "has a number that is too small";
  a = *first;
  b = *second;
  return std::nullopt;
}

// The window may be no smaller than the picture and no larger than a
// screen can be.
constexpr long smallest_width = 320, smallest_height = 200, largest = 32768;

struct setting {
  std::string_view name;
  std::function<fault(options&, std::string_view)> set;
};

const std::vector<setting>& settings() {
  static const std::vector<setting> table = {
      {"window-size",
       [](options& o, std::string_view v) -> fault {
         long width = 0, height = 0;
         if (auto wrong = set_pair(v, 'x', 1, largest, width, height)) return wrong;
         if (width < smallest_width || height < smallest_height)
           return "is smaller than the picture (320x200)";
         o.width = static_cast<int>(width);
         o.height = static_cast<int>(height);
         return std::nullopt;
       }},
      {"window-position",
       [](options& o, std::string_view v) -> fault {
         long x = 0, y = 0;
         if (auto wrong = set_pair(v, ',', -largest, largest, x, y)) return wrong;
         o.position = {static_cast<int>(x), static_cast<int>(y)};
         return std::nullopt;
       }},
      {"fullscreen", [](options& o, std::string_view v) { return set_flag(o.fullscreen, v); }},
      {"integer-scale",
       [](options& o, std::string_view v) { return set_flag(o.integer_scale, v); }},
      // The command line's own reading of --cpu, so that both take the same.
      {"cpu",
       [](options& o, std::string_view v) -> fault {
         for (const auto& row : option_table({})) {
           if (row.name == "--cpu") return row.set(o, v);
         }
         return "is not understood";
       }},
  };
  return table;
}

std::string number_text(double value) {
  // Fifteen digits give back every factor that a person writes.
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

std::string errno_text() {
  return std::strerror(errno);
}

} // namespace

std::filesystem::path settings_file() {
  auto home = config_home();
  if (!home) return {};
  return *home / "gridfall" / "gridfall.conf";
}

void read_settings(const std::filesystem::path& file, options& opts,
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
    std::string_view line = trim(text);
    if (line.empty() || line.starts_with('#')) continue;
    auto eq = line.find('=');
    if (eq == std::string_view::npos) {
      report("is not a line of the form name = value");
      continue;
    }
    std::string_view name = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
    const setting* known = nullptr;
    for (const auto& s : settings()) {
      if (s.name == name) known = &s;
    }
    if (!known) {
      report("'" + std::string(name) + "' is not a setting");
      continue;
    }
    // A wrong value leaves the setting as it was.
    options tried = opts;
    if (auto wrong = known->set(tried, value)) {
      report(std::string(name) + ": '" + std::string(value) + "' " + *wrong);
      continue;
    }
    opts = std::move(tried);
  }
}

std::string settings_text(const options& opts) {
  std::string text = "# Gridfall's settings, saved when its window closes and read when it\n"
                     "# starts; an option on the command line wins over its line here.\n"
                     "# Lines are name = value; a line that starts with # is a comment.\n";
  if (opts.width > 0 && opts.height > 0)
    text +=
        "window-size = " + std::to_string(opts.width) + "x" + std::to_string(opts.height) + "\n";
  if (opts.position)
    text += "window-position = " + std::to_string(opts.position->first) + "," +
            std::to_string(opts.position->second) + "\n";
  text += std::string("fullscreen = ") + (opts.fullscreen ? "yes" : "no") + "\n";
  text += std::string("integer-scale = ") + (opts.integer_scale ? "yes" : "no") + "\n";
  text += "cpu = " + (opts.cpu == 0 ? std::string("max") : number_text(opts.cpu)) + "\n";
  return text;
}

bool write_settings(const std::filesystem::path& file, const options& opts, std::string& why) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) {
    why = "cannot make the folder " + file.parent_path().string() + ": " + error.message();
    return false;
  }
  std::string temporary = (file.parent_path() / ("." + file.filename().string() + ".XXXXXX"));
  int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    why = "cannot write in " + file.parent_path().string() + ": " + errno_text();
    return false;
  }
  std::string text = settings_text(opts);
  bool written = true;
  for (std::size_t done = 0; written && done < text.size();) {
    auto n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    written = n > 0;
    if (written) done += static_cast<std::size_t>(n);
  }
  // On disk before the rename, so that a crash leaves one whole file.
  written = written && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
  if (!written) why = "cannot write " + temporary + ": " + errno_text();
  if (::close(fd) != 0 && written) {
    why = "cannot write " + temporary + ": " + errno_text();
    written = false;
  }
  if (written && std::rename(temporary.c_str(), file.c_str()) != 0) {
    why = "cannot replace " + file.string() + ": " + errno_text();
    written = false;
  }
  if (!written) ::unlink(temporary.c_str());
  return written;
}

std::filesystem::path screenshot_folder() {
  std::optional<std::filesystem::path> pictures;
  auto home = absolute_from("HOME");
  // user-dirs.dirs holds shell assignments: XDG_PICTURES_DIR="$HOME/Pictures"
  // or an absolute path; the last one counts.
  if (auto folder = config_home()) {
    std::ifstream in(*folder / "user-dirs.dirs");
    for (std::string text; std::getline(in, text);) {
      std::string_view line = trim(text);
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
