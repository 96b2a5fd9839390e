#include <charconv>
#include <string_view>

#include "platform/session.h"

namespace platform {

const char* const usage =
    "usage: gridfall [OPTIONS]\n"
    "  --host auto|window|terminal|headless  where the game is shown (default auto)\n"
    "  --replay FILE        take the keys and the clock's seed from a key script\n"
    "  --record FILE        write the run's seed and keys as a key script\n"
    "  --trace FILE         write the game's variables at the end of every frame (JSON lines)\n"
    "  --shot WHEN=FILE     save the picture as PNG; WHEN is frame:N or wait:N (repeatable)\n"
    "  --scale N            open the window at N times 320 x 240\n"
    "  --integer-scale      scale the picture by whole pixels only\n"
    "  --fullscreen         start full-screen (Alt+Enter or F11 toggles)\n"
    "  --cpu FACTOR|max     run the emulated PC FACTOR times faster; max: no emulation\n"
    "  --fast               with --replay: run on the virtual clock as fast as it goes\n"
    "  --help               show this and exit\n";

namespace {

std::optional<long> whole_number(std::string_view text) {
  long value = 0;
  auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (fault != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<double> decimal(std::string_view text) {
  double value = 0;
  auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (fault != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

} // namespace

std::optional<options> parse_options(int argc, char** argv, std::string& error) {
  options opts;
  for (int i = 1; i < argc; ++i) {
    std::string_view word = argv[i];
    std::string_view name = word, value;
    bool inline_value = false;
    if (auto eq = word.find('='); word.starts_with("--") && eq != std::string_view::npos) {
      name = word.substr(0, eq);
      value = word.substr(eq + 1);
      inline_value = true;
    }
    auto flag = [&]() {
      if (inline_value) error = "option " + std::string(name) + " takes no value";
      return !inline_value;
    };
    auto argument = [&]() -> bool {
      if (inline_value) return true;
      if (i + 1 >= argc) {
        error = "option " + std::string(name) + " needs a value";
        return false;
      }
      value = argv[++i];
      return true;
    };
    auto bad_value = [&](const char* what) {
      error = "option " + std::string(name) + ": '" + std::string(value) + "' is not " + what;
      return std::nullopt;
    };

    if (name == "--help") {
      if (!flag()) return std::nullopt;
      error.clear();
      return std::nullopt;
    } else if (name == "--host") {
      if (!argument()) return std::nullopt;
      if (value != "auto" && value != "window" && value != "terminal" && value != "headless")
        return bad_value("auto, window, terminal or headless");
      opts.host = value;
    } else if (name == "--replay" || name == "--trace" || name == "--record") {
      if (!argument()) return std::nullopt;
      if (value.empty()) return bad_value("a file name");
      auto& slot = name == "--replay" ? opts.replay : name == "--trace" ? opts.trace : opts.record;
      slot = std::string(value);
    } else if (name == "--shot") {
      if (!argument()) return std::nullopt;
      auto eq = value.find('=');
      auto colon = value.find(':');
      std::string_view when = value.substr(0, colon);
      if (eq == std::string_view::npos || colon == std::string_view::npos || colon > eq ||
          (when != "frame" && when != "wait") || eq + 1 == value.size())
        return bad_value("frame:N=FILE or wait:N=FILE");
      auto number = whole_number(value.substr(colon + 1, eq - colon - 1));
      if (!number || *number < 1) return bad_value("frame:N=FILE or wait:N=FILE with N 1 or more");
      opts.shots.push_back({when == "wait", *number, std::string(value.substr(eq + 1))});
    } else if (name == "--scale") {
      if (!argument()) return std::nullopt;
      auto number = whole_number(value);
      if (!number || *number < 1 || *number > 16) return bad_value("a whole number from 1 to 16");
      opts.scale = static_cast<int>(*number);
    } else if (name == "--integer-scale") {
      if (!flag()) return std::nullopt;
      opts.integer_scale = true;
    } else if (name == "--fullscreen") {
      if (!flag()) return std::nullopt;
      opts.fullscreen = true;
    } else if (name == "--fast") {
      if (!flag()) return std::nullopt;
      opts.fast = true;
    } else if (name == "--cpu") {
      if (!argument()) return std::nullopt;
      if (value == "max") {
        opts.cpu = 0;
      } else {
        auto factor = decimal(value);
        if (!factor || !(*factor >= 0.01 && *factor <= 1000))
          return bad_value("a factor from 0.01 to 1000, or max");
        opts.cpu = *factor;
      }
    } else {
      error = word.starts_with("-") ? "unknown option " + std::string(name)
                                    : "unexpected argument '" + std::string(word) + "'";
      return std::nullopt;
    }
  }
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
