#include "platform/run/options.h"

#include "platform/run/numbers.h"
#include "platform/run/quote.h"

namespace platform {

namespace {

using fault = std::optional<std::string>;

fault set_file(std::optional<std::string>& slot, std::string_view value) {
  if (value.empty()) return "is not a file name";
  slot = std::string(value);
  return std::nullopt;
}

fault set_shot(options& o, std::string_view value) {
  const std::string form = " (frame:N=FILE or wait:N=FILE, N 1 or more)";
  auto colon = value.find(':'), eq = value.find('=');
  if (colon == std::string_view::npos || eq == std::string_view::npos || colon > eq ||
      eq + 1 == value.size())
    return "is not a shot" + form;
  std::string_view when = value.substr(0, colon);
  if (when != "frame" && when != "wait") return "is not a shot" + form;
  std::string why;
  auto number = whole_number(value.substr(colon + 1, eq - colon - 1), 1, 1'000'000'000, why);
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

std::vector<option_row> run_rows(std::span<const host_kind> hosts) {
  std::string names;
  for (const auto& kind : hosts) {
    if (kind.open) names += std::string(names.empty() ? "" : "|") + std::string(kind.name);
  }
  return {
      {"--host", names, "where the game is shown (default auto)",
       [names, hosts](options& o, std::string_view value) -> fault {
         for (const auto& kind : hosts) {
           if (kind.name != value) continue;
           o.host = std::string(value);
           return std::nullopt;
         }
         return "is not a host (" + names + ")";
       }},
      {"--replay", "FILE", "take the keys and the clock's seed from a key script",
       [](options& o, std::string_view v) { return set_file(o.replay, v); }},
      {"--record", "FILE", "write the run's seed and keys as a key script",
       [](options& o, std::string_view v) { return set_file(o.record, v); }},
      {"--trace", "FILE", "write the game's variables at the end of every frame (JSON lines)",
       [](options& o, std::string_view v) { return set_file(o.trace, v); }},
      {"--shot", "WHEN=FILE", "save the picture as PNG; WHEN is frame:N or wait:N (repeatable)",
       set_shot},
      {"--cpu", "FACTOR|max", "run the emulated PC FACTOR times faster; max: no emulation",
       set_cpu},
      flag_row("--fast", "with --replay: run on the virtual clock as fast as it goes",
               &options::fast),
  };
}

} // namespace

option_row flag_row(std::string name, std::string help, bool options::*field, bool value) {
  return {std::move(name), "", std::move(help),
          [field, value](options& o, std::string_view) -> fault {
            o.*field = value;
            return std::nullopt;
          }};
}

std::vector<option_row> option_table(std::span<const host_kind> hosts) {
  auto rows = run_rows(hosts);
  for (const auto& kind : hosts) {
    if (kind.open && kind.rows) {
      for (auto& row : kind.rows()) rows.push_back(std::move(row));
    }
  }
  rows.push_back(flag_row("--no-config", "neither read nor save the remembered settings",
                          &options::no_config));
  rows.push_back(flag_row("--version", "print the version and exit", &options::version));
  rows.push_back({"--help", "", "show this and exit", nullptr});
  return rows;
}

std::string usage(std::span<const host_kind> hosts) {
  std::string text = "usage: gridfall [OPTIONS]\n";
  for (const auto& row : option_table(hosts)) {
    std::string left = "  " + row.name + (row.form.empty() ? "" : " " + row.form);
    if (left.size() < 23)
      left.resize(23, ' ');
    else
      left += "  ";
    text += left + row.help + "\n";
  }
  return text;
}

std::optional<options> parse_options(int argc, char** argv, std::span<const host_kind> hosts,
                                     std::string& error, options start) {
  auto table = option_table(hosts);
  options opts = std::move(start);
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
      if (candidate.name == name) row = &candidate;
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
    if (auto wrong = row->set(opts, value)) {
      error = "option " + row->name + ": " + quoted(value) + " " + *wrong;
      return std::nullopt;
    }
  }
  if (opts.version) return opts;
  if (opts.host == "headless" && !opts.replay) {
    error = "--host headless needs --replay FILE";
    return std::nullopt;
  }
  if (opts.fast && !opts.replay) {
    error = "--fast needs --replay FILE";
    return std::nullopt;
  }
  return opts;
}

} // namespace platform
