// The command line and the remembered settings, as one registry of rows. Each
// part registers its own rows: the run its options (below), each host its
// options and the settings it remembers, bound to values that the part keeps
// itself. The same rows make the parser, --help, the manual and the settings
// file (platform/run/settings.h).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/host.h"
#include "platform/run/link.h"

namespace platform {

// What is wrong with a value, in a few words that fit after it ("is too
// large (a whole number from 1 to 16)"); nothing when it was taken.
using fault = std::optional<std::string>;

// A setting that the file's lines, taken together, refuse: its name and
// what is wrong, in words that follow it.
struct refusal {
  std::string setting, why;
};

struct option_row {
  std::string name; // "--replay"; empty for a setting that no option sets
  std::string form; // what its value looks like ("FILE"); empty for a flag
  std::string help;
  // Takes the option's value (empty for a flag). Null for --help.
  std::function<fault(std::string_view value)> set;
  // The name of its line in the settings file; empty when it is not
  // remembered.
  std::string setting = {};
  // Takes that line's value; null: as `set` does.
  std::function<fault(std::string_view value)> load = nullptr;
  // The line's value as it stands, or nothing to leave the line out.
  std::function<std::optional<std::string>()> save = nullptr;
  // Once the whole settings file is read, checks what its lines say
  // together, puts back each setting that it refuses and gives them; each is
  // reported at the line that set it. Rows of several parts may share a
  // setting (the hosts' keys): the line is read into each of them, written
  // once, and a refusal reported once.
  std::function<std::vector<refusal>()> settle = nullptr;
};

// A flag: an option without a value that sets `flag` to `value`. With a
// `setting`, the flag is remembered too, as a line "SETTING = yes" or "no".
option_row flag_row(std::string name, std::string help, bool& flag, bool value = true,
                    std::string setting = {});

// An option whose value is one of `choices` by name, kept as a `T` (a host's
// enum); a wrong one "is not WHAT (NAME|NAME)". With a `setting`, the value
// is remembered too, by its name, and left out while it is none of them.
template <typename T>
struct choice {
  std::string_view name;
  T value;
};
template <typename T>
option_row choice_row(std::string name, std::string help, std::string what, T& slot,
                      std::vector<choice<T>> choices, std::string setting = {}) {
  std::string names;
  for (const auto& c : choices) {
    if (!names.empty()) names += '|';
    names += c.name;
  }
  std::string wrong = "is not ";
  wrong.append(what).append(" (").append(names).append(")");
  auto set = [&slot, choices, wrong](std::string_view value) -> fault {
    for (const auto& c : choices) {
      if (c.name != value) continue;
      slot = c.value;
      return std::nullopt;
    }
    return wrong;
  };
  option_row row{std::move(name), names, std::move(help), set};
  if (setting.empty()) return row;
  row.setting = std::move(setting);
  row.save = [&slot, choices]() -> std::optional<std::string> {
    for (const auto& c : choices) {
      if (c.value == slot) return std::string(c.name);
    }
    return std::nullopt;
  };
  return row;
}

// The run's own options; the hosts keep theirs.
struct shot {
  bool at_wait; // wait:N rather than frame:N
  long number;
  std::string file;
};
struct options {
  std::string host = "auto";
  std::optional<std::string> replay, trace, record;
  std::vector<shot> shots;
  // The run as a video (.mp4, .webm or .gif) of this size.
  std::optional<std::string> video;
  int video_width = 1440, video_height = 1080;
  // Print the link of this key script to `site`, and stop.
  std::optional<std::string> link;
  std::string site = std::string(default_site);
  double cpu = 1.0; // the emulated PC's speed; 0 for no emulation
  bool fast = false;
  bool no_config = false; // neither read nor save the settings file
  bool version = false;   // print the version and stop
};

// What a video's size may be: even (4:2:0 needs it), from 64 x 40 to
// 7680 x 4320.
inline constexpr int video_least_width = 64, video_least_height = 40;
inline constexpr int video_most_width = 7680, video_most_height = 4320;

// How the run opens a host: with the run's options, and those of the host's
// own as its rows have left them. Null, with `why` set, when it cannot be
// had.
using host_opener = std::function<std::unique_ptr<host>(const options& run, std::string& why)>;

// A host the program knows, by the name --host gives it.
struct host_kind {
  std::string_view name;
  // Adds the host's rows to `rows`, bound to an options record of the host's
  // own, made afresh at its defaults, and gives the opener that is handed
  // that record. Null for a host that this build does not have.
  host_opener (*declare)(std::vector<option_row>& rows);
  // Whether --host auto tries the host where the program runs, in the
  // table's order: false, with why not, when it is passed over. Null for a
  // host that auto never picks.
  bool (*suits)(std::string& why) = nullptr;
};

// The rows of a host whose options are a record of type `T`, bound to one
// made afresh, and its opener, which is handed that record: the `declare` of
// most hosts.
template <typename T, void (*add_rows)(T&, std::vector<option_row>&),
          std::unique_ptr<host> (*open)(const options&, T&, std::string&)>
host_opener declare_host(std::vector<option_row>& rows) {
  auto record = std::make_shared<T>();
  add_rows(*record, rows);
  return [record](const options& run, std::string& why) { return open(run, *record, why); };
}

// The `declare` of a host that has no options of its own: no rows, and its
// opener as it is.
template <std::unique_ptr<host> (*open)(const options&, std::string&)>
host_opener declare_plain_host(std::vector<option_row>&) {
  return open;
}

// Every row and every host's opener. The rows are the run's own, bound to
// `run`, then those of each host that is built, then --no-config, --version
// and --help; `openers` has one for each of `hosts`, empty for one that is
// not built.
struct option_table {
  std::vector<option_row> rows;
  std::vector<host_opener> openers;
};
option_table make_option_table(options& run, std::span<const host_kind> hosts);

// An option of the command line and the value it was given.
struct given_option {
  const option_row* row;
  std::string_view value;
};

// Reads the words of the command line against `table`, without taking their
// values yet. Nothing, with `error` empty, for --help; nothing, with `error`
// saying what is wrong, for a mistake.
std::optional<std::vector<given_option>>
read_command_line(int argc, char** argv, std::span<const option_row> table, std::string& error);

// Takes the values of the command line, in order; false, with `error`, on the
// first that is wrong, or when the options do not go together.
bool take_options(std::span<const given_option> given, const options& run, std::string& error);

// Whether the command line gives the option `name`.
bool gives(std::span<const given_option> given, std::string_view name);

// What --help prints.
std::string usage(std::span<const option_row> table);

} // namespace platform
