#include "platform/hosts/web/text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>
#include <vector>

#include "platform/pc/font.h"
#include "platform/pc/palette.h"
#include "platform/pc/video.h"

namespace platform {

namespace {

constexpr int cell = 8;
// The most spaces that a run of text holds between two of its characters.
constexpr int widest_gap = 4;

// A character's cell as one number, a byte a row, the top row highest.
using shape = std::uint64_t;

shape shape_of(const std::uint8_t* rows) {
  shape s = 0;
  for (int r = 0; r < cell; ++r) s = s << 8 | rows[r];
  return s;
}

// The printable characters by their shapes, sorted for a binary search. A
// shape that two characters share would be ambiguous: the font has none.
struct known {
  shape s;
  char c;
  bool operator<(const known& other) const { return s < other.s; }
};

std::vector<known> known_shapes() {
  std::vector<known> all;
  for (int c = '!'; c <= '~'; ++c)
    all.push_back({shape_of(glyph(static_cast<unsigned char>(c))), static_cast<char>(c)});
  std::sort(all.begin(), all.end());
  return all;
}

struct found {
  int x, y;
  char c;
};

bool is_letter_or_digit(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// A lone sign at either end of a run, set apart by two spaces or more, is a
// piece of a figure beside the text (the crosshair's arm beside its words).
void trim_lone_signs(std::string& run) {
  if (run.size() >= 3 && !is_letter_or_digit(run[0]) && run[1] == ' ' && run[2] == ' ')
    run.erase(0, run.find_first_not_of(' ', 1));
  std::size_t n = run.size();
  if (n >= 3 && !is_letter_or_digit(run[n - 1]) && run[n - 2] == ' ' && run[n - 3] == ' ')
    run.erase(run.find_last_not_of(' ', n - 2) + 1);
}

} // namespace

std::string screen_text(const std::uint8_t* picture) {
  static const std::vector<known> shapes = known_shapes();
  // Which pixels are lit, and for each place the byte of the eight pixels
  // from there rightwards.
  std::vector<std::array<std::uint8_t, screen_width>> bytes(screen_height);
  for (int y = 0; y < screen_height; ++y) {
    std::uint8_t codes[screen_width];
    decode_row(picture, y, codes);
    unsigned run = 0;
    for (int x = screen_width - 1; x >= 0; --x) {
      run = (run >> 1) | (codes[x] != 0 ? 0x80u : 0u);
      bytes[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] =
          static_cast<std::uint8_t>(run);
    }
  }
  // Every place where a character's cell is exactly what is lit there.
  std::vector<found> chars;
  for (int y = 0; y + cell <= screen_height; ++y) {
    for (int x = 0; x + cell <= screen_width; ++x) {
      shape s = 0;
      for (int r = 0; r < cell; ++r)
        s = s << 8 | bytes[static_cast<std::size_t>(y + r)][static_cast<std::size_t>(x)];
      if (s == 0) continue;
      auto at = std::lower_bound(shapes.begin(), shapes.end(), known{s, 0});
      if (at != shapes.end() && at->s == s) chars.push_back({x, y, at->c});
    }
  }
  // Runs of characters a cell apart on one line, with blank cells between
  // words; the runs of a line in their order, the lines in theirs.
  std::sort(chars.begin(), chars.end(), [](const found& a, const found& b) {
    return std::pair(a.y, a.x) < std::pair(b.y, b.x);
  });
  std::string text;
  std::string line;
  int line_y = -1;
  auto end_line = [&] {
    if (!line.empty()) text += line + "\n";
    line.clear();
  };
  for (std::size_t i = 0; i < chars.size();) {
    std::string run(1, chars[i].c);
    int letters = is_letter_or_digit(chars[i].c) ? 1 : 0;
    std::size_t j = i + 1;
    int last_x = chars[i].x;
    for (; j < chars.size() && chars[j].y == chars[i].y; ++j) {
      int gap = chars[j].x - last_x;
      if (gap % cell != 0 || gap / cell > widest_gap + 1) break;
      run.append(static_cast<std::size_t>(gap / cell - 1), ' ');
      run += chars[j].c;
      letters += is_letter_or_digit(chars[j].c) ? 1 : 0;
      last_x = chars[j].x;
    }
    if (letters >= 2) {
      trim_lone_signs(run);
      if (chars[i].y != line_y) end_line();
      line_y = chars[i].y;
      line += (line.empty() ? "" : "   ") + run;
    }
    i = j;
  }
  end_line();
  return text;
}

} // namespace platform
