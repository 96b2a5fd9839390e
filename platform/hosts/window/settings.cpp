#include "platform/hosts/window/settings.h"

#include <string>
#include <string_view>

#include "platform/run/numbers.h"
#include "platform/run/settings.h"

namespace platform {

namespace {

// A whole number with an optional minus sign.
std::optional<long> signed_number(std::string_view text, long limit, std::string& why) {
  bool minus = text.starts_with('-');
  auto number = whole_number(minus ? text.substr(1) : text, 0, limit, why);
  if (!number) return std::nullopt;
  return minus ? -*number : *number;
}

// Two numbers with `between` between them ("960x720", "12,40").
fault set_pair(std::string_view value, char between, long low, long high, int& a, int& b) {
  auto at = value.find(between);
  if (at == std::string_view::npos) return "is not two numbers with " + std::string(1, between);
  std::string why;
  auto first = signed_number(trim_blanks(value.substr(0, at)), high, why);
  auto second = first ? signed_number(trim_blanks(value.substr(at + 1)), high, why) : std::nullopt;
  if (!first || !second) return "has a number that " + why;
  if (*first < low || *second < low) return "has a number that is too small";
  a = static_cast<int>(*first);
  b = static_cast<int>(*second);
  return std::nullopt;
}

// The window may be no smaller than the picture and no larger than a
// screen can be.
constexpr long smallest_width = 320, smallest_height = 200, largest = 32768;

fault set_size(window_options& chosen, std::string_view value) {
  int width = 0, height = 0;
  if (auto wrong = set_pair(value, 'x', 1, largest, width, height)) return wrong;
  if (width < smallest_width || height < smallest_height)
    return "is smaller than the picture (320x200)";
  chosen.width = width;
  chosen.height = height;
  return std::nullopt;
}

fault set_position(window_options& chosen, std::string_view value) {
  int x = 0, y = 0;
  if (auto wrong = set_pair(value, ',', -largest, largest, x, y)) return wrong;
  chosen.position = {x, y};
  return std::nullopt;
}

fault set_scale(window_options& chosen, std::string_view value) {
  std::string why;
  auto number = whole_number(value, 1, 16, why);
  if (!number) return why + " (a whole number from 1 to 16)";
  chosen.scale = static_cast<int>(*number);
  return std::nullopt;
}

// A setting that no option sets.
option_row setting_row(std::string setting, std::function<fault(std::string_view)> load,
                       std::function<std::optional<std::string>()> save) {
  return {"", "", "", nullptr, std::move(setting), std::move(load), std::move(save)};
}

} // namespace

void window_rows(window_options& chosen, std::vector<option_row>& rows) {
  rows.push_back({"--scale", "N", "open the window at N times 320 x 240",
                  [&chosen](std::string_view value) { return set_scale(chosen, value); }});
  rows.push_back(choice_row<scaling>(
      "--scale-mode",
      "sharp (the default): even pixels, edges soft by a pixel at most; nearest: no smoothing; "
      "crt: the CGA monitor's scan lines and glow",
      "a scale mode", chosen.mode,
      {{"sharp", scaling::sharp}, {"nearest", scaling::nearest}, {"crt", scaling::crt}},
      "scale-mode"));
  rows.push_back(flag_row("--integer-scale",
                          "scale pixels by whole numbers across and down, near 5:6",
                          chosen.integer_scale, true, "integer-scale"));
  rows.push_back(flag_row("--no-integer-scale",
                          "scale the picture to fill the window (the default)",
                          chosen.integer_scale, false));
  rows.push_back(flag_row("--fullscreen", "start full-screen (Alt+Enter or F11 toggles)",
                          chosen.fullscreen, true, "fullscreen"));
  rows.push_back(flag_row("--windowed", "start in a window, even if the last run ended full-screen",
                          chosen.fullscreen, false));
  rows.push_back(flag_row("--play-unfocused",
                          "play on when the window loses the focus (by default the game pauses; "
                          "Pause or P pauses and goes on, in a terminal P)",
                          chosen.pause_unfocused, false));
  rows.push_back(flag_row("--pause-unfocused",
                          "pause when the window loses the focus (the default)",
                          chosen.pause_unfocused, true, "pause-unfocused"));
  rows.push_back(setting_row(
      "window-size", [&chosen](std::string_view value) { return set_size(chosen, value); },
      [&chosen]() -> std::optional<std::string> {
        if (chosen.width <= 0 || chosen.height <= 0) return std::nullopt;
        return std::to_string(chosen.width) + "x" + std::to_string(chosen.height);
      }));
  rows.push_back(setting_row(
      "window-position", [&chosen](std::string_view value) { return set_position(chosen, value); },
      [&chosen]() -> std::optional<std::string> {
        if (!chosen.position) return std::nullopt;
        return std::to_string(chosen.position->first) + "," +
               std::to_string(chosen.position->second);
      }));
  // Set by the window manager, not by an option (--scale opens a window of
  // its size all the same), and written only when it holds.
  auto maximised = flag_row("", "", chosen.maximised, true, "maximised");
  rows.push_back(
      setting_row("maximised", maximised.load, [&chosen]() -> std::optional<std::string> {
        if (!chosen.maximised) return std::nullopt;
        return "yes";
      }));
  key_rows(chosen.keys, rows);
}

} // namespace platform
