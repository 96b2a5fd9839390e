/*
 * Breaks one message at its spaces into lines no wider than the terminal, then returns them as a
 * string that clears the screen and places each line by a cursor move.
 */
#include "platform/hosts/terminal/too_small.h"

#include <algorithm>
#include <vector>

namespace platform::term {

std::string too_small_screen(const layout& where) {
  std::string message = "Gridfall needs a bigger terminal: at least " +
                        std::to_string(where.need_cols) + " x " + std::to_string(where.need_rows) +
                        " (this one is " + std::to_string(where.size.cols) + " x " +
                        std::to_string(where.size.rows) +
                        "). Enlarge the window or make the font smaller. Esc or q quits.";
  // The words in lines that fit, each line centred.
  std::vector<std::string> lines;
  std::size_t width = static_cast<std::size_t>(where.size.cols);
  std::size_t at = 0;
  while (at < message.size()) {
    std::size_t end = std::min(message.size(), at + width);
    if (end < message.size()) {
      // The search includes the character just past the width, so a line that fits exactly stays
      // whole: at width 14 the first is "Gridfall needs". A word longer than the width is cut.
      std::size_t space = message.rfind(' ', end);
      if (space != std::string::npos && space > at) end = space;
    }
    lines.push_back(message.substr(at, end - at));
    at = end;
    while (at < message.size() && message[at] == ' ') ++at;
  }
  std::string out = "\033[0m\033[2J";
  int n = static_cast<int>(lines.size());
  // With 24 rows and 3 lines, top is 10 and the first line goes to row 11, as the terminal counts
  // from 1. Lines past the bottom are dropped.
  int top = std::max(0, (where.size.rows - n) / 2);
  for (int i = 0; i < n && top + i < where.size.rows; ++i) {
    const std::string& text = lines[static_cast<std::size_t>(i)];
    int left = std::max(0, (where.size.cols - static_cast<int>(text.size())) / 2);
    out += "\033[" + std::to_string(top + i + 1) + ";" + std::to_string(left + 1) + "H" + text;
  }
  return out;
}

} // namespace platform::term
