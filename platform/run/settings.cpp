/*
 * Carries settings between the rows of an option table and a text of name = value lines. Reading
 * takes two passes: each line's value goes to the rows of that name, then the rows' settle
 * functions judge the values together. Both passes add to one count of wrong lines, so the limit
 * on messages holds for the file as a whole. Writing asks the same rows for their values and
 * replaces the file with the finished text.
 */
#include "platform/run/settings.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "platform/run/quote.h"
#include "platform/run/whole_file.h"

namespace platform {

// The result is a view into the text given. The carriage return is among the blanks so that lines
// ended the Windows way read the same.
std::string_view trim_blanks(std::string_view text) {
  const char* blank = " \t\r";
  auto first = text.find_first_not_of(blank);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blank) - first + 1);
}

void read_settings(const std::filesystem::path& file, std::span<const option_row> table,
                   std::vector<std::string>& faults) {
  if (file.empty()) return;
  auto read = read_config_file(file, settings_size_limit);
  if (!read.there) return;
  const std::string named = "the settings file " + quoted_file(file.string());
  if (!read.fault.empty()) {
    faults.push_back(named + " " + read.fault);
    return;
  }
  std::string_view text = read.text;
  // When the part read holds no line end, rfind gives npos, npos + 1 wraps to 0, and no line is
  // read.
  if (read.cut) {
    faults.push_back(named + " is longer than " + std::to_string(settings_size_limit >> 10) +
                     " KiB: the rest of it is passed over");
    // The line that the limit cuts is passed over with the rest.
    text = text.substr(0, text.rfind('\n') + 1);
  }
  const std::string where = shown_file(file.string());
  std::size_t wrong = 0;
  int number = 0;
  // The line that last set each setting.
  std::map<std::string, int> set_at;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t stop = std::min(text.find('\n', start), text.size());
    std::string_view line = trim_blanks(text.substr(start, stop - start));
    start = stop + 1;
    ++number;
    auto report = [&](const std::string& what) {
      // Counts past the limit too, since the closing message needs the total: 23 wrong lines give
      // 20 messages and one that says 3 more.
      if (++wrong <= settings_faults_told)
        faults.push_back(where + ":" + std::to_string(number) + ": " + what);
    };
    if (line.empty() || line.starts_with('#')) continue;
    // The first '=' splits the line, so a value may hold others: "a = b=c" sets a to "b=c".
    auto eq = line.find('=');
    if (eq == std::string_view::npos) {
      report(quoted(line) + " is not a line of the form name = value");
      continue;
    }
    std::string_view name = trim_blanks(line.substr(0, eq)),
                     value = trim_blanks(line.substr(eq + 1));
    bool known = false;
    fault wrong_value;
    // Goes on past a match, since several rows may share one setting and each must take the value.
    for (const auto& row : table) {
      if (row.setting.empty() || row.setting != name) continue;
      known = true;
      // A row takes a value only when it is right, so a wrong one leaves the
      // setting as it was.
      const auto& take = row.load ? row.load : row.set;
      wrong_value = take(value);
    }
    if (!known) {
      report(quoted(name) + " is not a setting");
      continue;
    }
    if (wrong_value) {
      report(std::string(name) + ": " + quoted(value) + " " + *wrong_value);
    } else {
      // A later right line replaces the number, a wrong one leaves it, so a fault found in the
      // second pass points at the line whose value stands.
      set_at[std::string(name)] = number;
    }
  }
  // What the lines say together.
  std::vector<std::string> refused;
  for (const auto& row : table) {
    if (!row.settle) continue;
    for (const auto& r : row.settle()) {
      auto at = set_at.find(r.setting);
      std::string line = at != set_at.end() ? std::to_string(at->second) : "0";
      std::string told = where + ":" + line + ": " + r.setting + ": " + r.why;
      // Rows may refuse the same thing in the same words; the repeat is dropped before it is
      // counted.
      if (std::find(refused.begin(), refused.end(), told) != refused.end()) continue;
      refused.push_back(told);
      if (++wrong <= settings_faults_told) faults.push_back(told);
    }
  }
  if (wrong > settings_faults_told)
    faults.push_back(where + ": " + std::to_string(wrong - settings_faults_told) +
                     " more wrong lines, passed over");
}

std::string settings_text(std::span<const option_row> table) {
  std::string text = "# Gridfall's settings, saved when its window or terminal closes and\n"
                     "# read when it starts; an option on the command line wins over its\n"
                     "# line here.\n"
                     "# Lines are name = value; a line that starts with # is a comment.\n";
  std::vector<std::string_view> written;
  for (const auto& row : table) {
    // A row that cannot save is skipped before its name is marked as written, so a later row of
    // that name may still write the line.
    if (row.setting.empty() || !row.save) continue;
    if (std::find(written.begin(), written.end(), row.setting) != written.end()) continue;
    written.push_back(row.setting);
    if (auto value = row.save()) text += row.setting + " = " + *value + "\n";
  }
  return text;
}

bool write_settings(const std::filesystem::path& file, std::span<const option_row> table,
                    std::string& why) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  // Only the error code tells a failure: create_directories also returns false when the folder is
  // already there.
  if (error) {
    why = "cannot make the folder " + quoted_file(file.parent_path().string()) + ": " +
          error.message();
    return false;
  }
  std::string folder;
  if (replace_file(file.string(), settings_text(table), why, &folder)) return true;
  // A folder that takes no new file is named, not the file, which may well
  // be one that the user may write.
  why = (folder.empty() ? "cannot write " + quoted_file(file.string())
                        : "cannot write in the folder " + quoted_file(folder)) +
        ": " + why;
  return false;
}

} // namespace platform
