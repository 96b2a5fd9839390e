#include "platform/run/options.h"

#include <cstdio>

#include "platform/run/link.h"
#include "platform/run/numbers.h"
#include "platform/run/quote.h"

namespace platform {

namespace {

fault set_file(std::optional<std::string>& slot, std::string_view value) {
  if (value.empty()) return "is not a file name";
  slot = std::string(value);
  return std::nullopt;
}

// The last frame or key wait that a shot may name.
constexpr long shot_limit = 1'000'000'000;

fault set_shot(options& o, std::string_view value) {
  const std::string form =
      " (frame:N=FILE or wait:N=FILE, N from 1 to " + std::to_string(shot_limit) + ")";
  auto colon = value.find(':'), eq = value.find('=');
  if (colon == std::string_view::npos || eq == std::string_view::npos || colon > eq ||
      eq + 1 == value.size())
    return "is not a shot" + form;
  std::string_view when = value.substr(0, colon);
  if (when != "frame" && when != "wait") return "is not a shot" + form;
  std::string why;
  auto number = whole_number(value.substr(colon + 1, eq - colon - 1), 1, shot_limit, why);
  if (!number) return "has a number that " + why + form;
  o.shots.push_back({when == "wait", *number, std::string(value.substr(eq + 1))});
  return std::nullopt;
}

fault set_cpu(options& o, std::string_view value) {
  if (value == "max") {
    o.cpu = 0;
    return std::nullopt;
  }
  std::string why;
  auto factor = decimal_number(value, 0.01, 1000, why);
  if (!factor) return why + " (a factor from 0.01 to 1000, or max)";
  o.cpu = *factor;
  return std::nullopt;
}

std::string cpu_text(double cpu) {
  if (cpu == 0) return "max";
  // Fifteen digits give back every factor that a person writes.
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", cpu);
  return text;
}

// The Windows build makes no videos (it is built without FFmpeg's libraries);
// links are made everywhere but in the page itself.
#if !defined(_WIN32)
fault set_video_size(options& o, std::string_view value) {
  const std::string form =
      " (WIDTHxHEIGHT, even numbers from " + std::to_string(video_least_width) + "x" +
      std::to_string(video_least_height) + " to " + std::to_string(video_most_width) + "x" +
      std::to_string(video_most_height) + ")";
  auto x = value.find_first_of("xX");
  if (x == std::string_view::npos) return "is not a size" + form;
  std::string why;
  auto w = whole_number(value.substr(0, x), video_least_width, video_most_width, why);
  if (!w) return "has a width that " + why + form;
  auto h = whole_number(value.substr(x + 1), video_least_height, video_most_height, why);
  if (!h) return "has a height that " + why + form;
  if (*w % 2 || *h % 2) return "is not even" + form;
  o.video_width = static_cast<int>(*w);
  o.video_height = static_cast<int>(*h);
  return std::nullopt;
}
#endif

#ifndef __EMSCRIPTEN__

fault set_site(options& o, std::string_view value) {
  if (auto wrong = site_fault(value)) return *wrong;
  o.site = std::string(value);
  return std::nullopt;
}
#endif

fault set_yes_no(bool& flag, std::string_view value) {
  if (value == "yes" || value == "true" || value == "on" || value == "1") {
    flag = true;
  } else if (value == "no" || value == "false" || value == "off" || value == "0") {
    flag = false;
  } else {
    return "is not yes or no";
  }
  return std::nullopt;
}

// The names that --host takes: auto, when a host of the build suits it, and
// every host that is built.
std::string host_names(std::span<const host_kind> hosts) {
  std::string names;
  for (const auto& kind : hosts) {
    if (kind.declare && kind.suits) names = "auto";
  }
  for (const auto& kind : hosts) {
    if (kind.declare) names += std::string(names.empty() ? "" : "|") + std::string(kind.name);
  }
  return names;
}

std::vector<option_row> run_rows(options& o, std::span<const host_kind> hosts) {
  std::string names = host_names(hosts);
  option_row cpu{"--cpu", "FACTOR|max", "emulate a PC FACTOR times as fast; max: no emulation",
                 [&o](std::string_view v) { return set_cpu(o, v); }};
  cpu.setting = "cpu";
  cpu.save = [&o]() -> std::optional<std::string> { return cpu_text(o.cpu); };
  std::vector<option_row> rows = {
      {"--host", names, "where the game is shown (default auto)",
       [&o, names, hosts](std::string_view value) -> fault {
         // A host that the build was made without is named, to be told so
         // as the run starts.
         bool known = value == "auto" && names.starts_with("auto");
         for (const auto& kind : hosts) known = known || kind.name == value;
         if (!known) return "is not a host (" + names + ")";
         o.host = std::string(value);
         return std::nullopt;
       }},
      {"--replay", "FILE", "take the keys and the clock's seed from a key script or a game's link",
       [&o](std::string_view v) { return set_file(o.replay, v); }},
      {"--record", "FILE", "write the run's seed and keys as a key script",
       [&o](std::string_view v) { return set_file(o.record, v); }},
      {"--trace", "FILE", "write the game's variables after every frame (JSON lines)",
       [&o](std::string_view v) { return set_file(o.trace, v); }},
      {"--shot", "WHEN=FILE", "save the picture as PNG at frame:N or wait:N (repeatable)",
       [&o](std::string_view v) { return set_shot(o, v); }},
      std::move(cpu),
      flag_row("--fast", "with --replay: as fast as it goes, on a virtual clock", o.fast),
  };
#if !defined(_WIN32)
  rows.push_back({"--video", "FILE", "write the run as a video: FILE.mp4, FILE.webm or FILE.gif",
                  [&o](std::string_view v) { return set_file(o.video, v); }});
  rows.push_back({"--video-size", "WxH", "the video's size (default 1440x1080)",
                  [&o](std::string_view v) { return set_video_size(o, v); }});
#endif
#ifndef __EMSCRIPTEN__
  rows.push_back({"--link", "FILE", "print the link that replays a key script in a browser",
                  [&o](std::string_view v) { return set_file(o.link, v); }});
  option_row site{"--site", "URL", "the site of the links (default " + o.site + ")",
                  [&o](std::string_view v) { return set_site(o, v); }};
  site.setting = "site";
  // Remembered when it is not the default, which a later build may change.
  site.save = [&o]() -> std::optional<std::string> {
    if (o.site == default_site) return std::nullopt;
    return o.site;
  };
  rows.push_back(std::move(site));
#endif
  return rows;
}

} // namespace

option_row flag_row(std::string name, std::string help, bool& flag, bool value,
                    std::string setting) {
  option_row row{std::move(name), "", std::move(help), [&flag, value](std::string_view) -> fault {
                   flag = value;
                   return std::nullopt;
                 }};
  if (setting.empty()) return row;
  row.setting = std::move(setting);
  row.load = [&flag](std::string_view v) { return set_yes_no(flag, v); };
  row.save = [&flag]() -> std::optional<std::string> { return flag ? "yes" : "no"; };
  return row;
}

option_table make_option_table(options& run, std::span<const host_kind> hosts) {
  option_table table{run_rows(run, hosts), {}};
  for (const auto& kind : hosts)
    table.openers.push_back(kind.declare ? kind.declare(table.rows) : nullptr);
  auto& rows = table.rows;
  rows.push_back(
      flag_row("--no-config", "neither read nor save the remembered settings", run.no_config));
  rows.push_back(flag_row("--version", "print the version and exit", run.version));
  rows.push_back({"--help", "", "show this and exit", nullptr});
  rows.push_back(flag_row("-V", "the same as --version", run.version));
  rows.push_back({"-h", "", "the same as --help", nullptr});
  return table;
}

// One option a line: the option from the third column, its help from the
// twenty-fourth (on the next line when the option reaches that far), wrapped
// so that no line is wider than 80 columns. A short option, whose help is
// "the same as --LONG", is named on the line of --LONG.
std::string usage(std::span<const option_row> table) {
  constexpr std::size_t column = 23, width = 80;
  auto is_short = [](const option_row& row) {
    return row.name.size() > 1 && row.name[0] == '-' && row.name[1] != '-';
  };
  std::string text = "usage: gridfall [OPTIONS]\n";
  for (const auto& row : table) {
    if (row.name.empty() || is_short(row)) continue;
    std::string line = "  ";
    for (const auto& other : table) {
      if (is_short(other) && other.help == "the same as " + row.name) line += other.name + ", ";
    }
    line += row.name + (row.form.empty() ? "" : " " + row.form);
    if (line.size() + 2 > column) {
      text += line + "\n";
      line.clear();
    }
    line.resize(column, ' ');
    std::size_t start = column;
    for (std::size_t at = 0; at < row.help.size();) {
      std::size_t end = row.help.find(' ', at);
      if (end == std::string::npos) end = row.help.size();
      std::string word = row.help.substr(at, end - at);
      if (line.size() > start && line.size() + 1 + word.size() > width) {
        text += line + "\n";
        line.assign(column, ' ');
      }
      if (line.size() > start) line += ' ';
      line += word;
      at = end + 1;
    }
    text += line + "\n";
  }
  return text;
}

std::optional<std::vector<given_option>>
read_command_line(int argc, char** argv, std::span<const option_row> table, std::string& error) {
  std::vector<given_option> given;
  for (int i = 1; i < argc; ++i) {
    std::string_view word = argv[i];
    std::string_view name = word, value;
    bool inline_value = false;
    if (auto eq = word.find('='); word.starts_with("--") && eq != std::string_view::npos) {
      name = word.substr(0, eq);
      value = word.substr(eq + 1);
      inline_value = true;
    }
    const option_row* row = nullptr;
    for (const auto& candidate : table) {
      if (!candidate.name.empty() && candidate.name == name) row = &candidate;
    }
    if (!row) {
      error = word.starts_with("-") ? "unknown option " + quoted(name)
                                    : "unexpected argument " + quoted(word);
      return std::nullopt;
    }
    if (row->form.empty() && inline_value) {
      error = "option " + row->name + " takes no value";
      return std::nullopt;
    }
    if (!row->form.empty() && !inline_value) {
      if (i + 1 >= argc) {
        error = "option " + row->name + " needs a value";
        return std::nullopt;
      }
      value = argv[++i];
    }
    if (!row->set) { // --help
      error.clear();
      return std::nullopt;
    }
    given.push_back({row, value});
  }
  return given;
}

bool gives(std::span<const given_option> given, std::string_view name) {
  for (const auto& g : given) {
    if (g.row->name == name) return true;
  }
  return false;
}

bool take_options(std::span<const given_option> given, const options& run, std::string& error) {
  for (const auto& g : given) {
    if (auto wrong = g.row->set(g.value)) {
      error = "option " + g.row->name + ": " + quoted(g.value) + " " + *wrong;
      return false;
    }
  }
  if (run.version || run.link) return true;
  if (run.host == "headless" && !run.replay) {
    error = "--host headless needs --replay FILE";
    return false;
  }
  if (run.fast && !run.replay) {
    error = "--fast needs --replay FILE";
    return false;
  }
  return true;
}

} // namespace platform
