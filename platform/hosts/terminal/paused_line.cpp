/*
 * Builds the escape sequences that write or blank one centred line, keeping no state: row and
 * column are worked out from the layout on each call, so blanking needs the same layout and text
 * as showing did.
 */
#include "platform/hosts/terminal/paused_line.h"

#include <algorithm>

namespace platform::term {

namespace {

// The row (0 from the top) where the line goes.
int line_row(const layout& where) {
  if (where.end_row < where.size.rows) return where.end_row;
  if (where.first_row > 0) return where.first_row - 1;
  return std::max(0, where.end_row - 1);
}

} // namespace

bool paused_line_over_picture(const layout& where) {
  return where.end_row >= where.size.rows && where.first_row <= 0;
}

std::string paused_line(const layout& where, const std::string& text, bool shown) {
  if (!shown && paused_line_over_picture(where)) return "";
  int cols = std::max(1, where.size.cols);
  std::string line = text.substr(0, static_cast<std::size_t>(cols));
  // On 80 columns a 20-byte line starts after 30 cells; each byte counts as one column.
  int left = std::max(0, (cols - static_cast<int>(line.size())) / 2);
  std::string out =
      "\033[0m\033[" + std::to_string(line_row(where) + 1) + ";" + std::to_string(left + 1) + "H";
  if (shown) return out + "\033[7m" + line + "\033[0m";
  return out + std::string(line.size(), ' ');
}

} // namespace platform::term
