// What the terminal host's tests share: a small model of a terminal's screen
// (cursor moves, colours, clearing and characters, which is all the symbol
// modes send), fed either with what the host sends or with what tmux's
// capture-pane prints; and the screen read back as the PC's colour codes,
// dot by dot, with the sextant and half-block characters decoded from their
// Unicode code points.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hosts/terminal/capabilities.h"
#include "platform/hosts/terminal/dots.h"
#include "platform/hosts/terminal/layout.h"
#include "platform/pc/palette.h"
#include "platform/pc/video.h"
#include "tests/hosts/window/support.h"

namespace terminal_test {

// A colour as the terminal was told it: 0xRRGGBB, 0x1000000 + an index of
// the 256 colours, or -1 for the terminal's default.
constexpr int indexed = 0x1000000;

struct cell {
  char32_t ch = U' ';
  int fg = -1, bg = -1;
};

struct screen_model {
  int cols, rows;
  std::vector<cell> cells;
  int x = 0, y = 0, fg = -1, bg = -1;

  screen_model(int c, int r) : cols(c), rows(r), cells(static_cast<std::size_t>(c * r)) {}

  cell& at(int cx, int cy) { return cells[static_cast<std::size_t>(cy * cols + cx)]; }
  const cell& at(int cx, int cy) const { return cells[static_cast<std::size_t>(cy * cols + cx)]; }

  void sgr(std::string_view parameters) {
    std::vector<int> p;
    std::size_t start = 0;
    while (start <= parameters.size()) {
      auto end = parameters.find(';', start);
      if (end == std::string_view::npos) end = parameters.size();
      std::string piece(parameters.substr(start, end - start));
      p.push_back(piece.empty() ? 0 : std::stoi(piece));
      start = end + 1;
    }
    for (std::size_t i = 0; i < p.size(); ++i) {
      int& target = p[i] == 38 || p[i] == 39 ? fg : bg;
      if (p[i] == 0) {
        fg = bg = -1;
      } else if ((p[i] == 38 || p[i] == 48) && i + 4 < p.size() && p[i + 1] == 2) {
        target = p[i + 2] << 16 | p[i + 3] << 8 | p[i + 4];
        i += 4;
      } else if ((p[i] == 38 || p[i] == 48) && i + 2 < p.size() && p[i + 1] == 5) {
        target = indexed + p[i + 2];
        i += 2;
      } else if (p[i] == 39 || p[i] == 49) {
        target = -1;
      }
    }
  }

  void put(char32_t ch) {
    if (x < cols && y < rows) at(x, y) = {ch, fg, bg};
    if (x < cols - 1) ++x;
  }

  // Feeds bytes; '\n' starts the next line (as capture-pane prints lines).
  void feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      auto c = static_cast<unsigned char>(bytes[i]);
      if (c == 0x1B && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        std::size_t j = i + 2;
        while (j < bytes.size() && static_cast<unsigned char>(bytes[j]) >= 0x20 &&
               static_cast<unsigned char>(bytes[j]) <= 0x3F)
          ++j;
        if (j == bytes.size()) break;
        std::string_view parameters = bytes.substr(i + 2, j - i - 2);
        char final = bytes[j];
        if (final == 'm') sgr(parameters);
        if (final == 'H') {
          auto semi = parameters.find(';');
          std::string row(parameters.substr(0, semi));
          std::string col(semi == std::string_view::npos ? "" : parameters.substr(semi + 1));
          y = row.empty() ? 0 : std::stoi(row) - 1;
          x = col.empty() ? 0 : std::stoi(col) - 1;
        }
        if (final == 'J' && parameters == "2") {
          for (auto& k : cells) k = {U' ', -1, bg};
        }
        i = j + 1;
      } else if (c == 0x1B && i + 1 < bytes.size() &&
                 (bytes[i + 1] == '_' || bytes[i + 1] == 'P')) {
        auto end = bytes.find("\x1b\\", i + 2);
        i = end == std::string_view::npos ? bytes.size() : end + 2;
      } else if (c == 0x1B) {
        i += 2;
      } else if (c == '\n') {
        x = 0;
        ++y;
        ++i;
      } else if (c == '\r') {
        x = 0;
        ++i;
      } else if (c < 0x20) {
        ++i;
      } else {
        int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        char32_t ch = length == 1 ? c : c & (0x7F >> length);
        for (int k = 1; k < length && i + k < bytes.size(); ++k)
          ch = ch << 6 | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
        put(ch);
        i += static_cast<std::size_t>(length);
      }
    }
  }
};

// The dots that a character lights, one bit a dot from the top left, row by
// row, in the symbol set; nothing for a character that is not of the set.
inline std::optional<int> lit_dots(char32_t ch, platform::term::symbol_set set) {
  using platform::term::symbol_set;
  if (ch == U' ') return 0;
  switch (set) {
  case symbol_set::sextants:
    if (ch == U'\u2588') return 63;
    if (ch == U'\u258C') return 1 | 4 | 16;
    if (ch == U'\u2590') return 2 | 8 | 32;
    if (ch >= 0x1FB00 && ch <= 0x1FB3B) {
      // The sextants in the order of their bits, without the four patterns
      // that older blocks already have (empty, both halves, full).
      int n = static_cast<int>(ch - 0x1FB00) + 1;
      if (n >= 21) ++n;
      if (n >= 42) ++n;
      return n;
    }
    return std::nullopt;
  case symbol_set::quadrants: {
    // Top left, top right, bottom left, bottom right.
    static constexpr std::pair<char32_t, int> quadrants[] = {
        {U'\u2598', 1},  {U'\u259D', 2},  {U'\u2580', 3},  {U'\u2596', 4},  {U'\u258C', 5},
        {U'\u259E', 6},  {U'\u259B', 7},  {U'\u2597', 8},  {U'\u259A', 9},  {U'\u2590', 10},
        {U'\u259C', 11}, {U'\u2584', 12}, {U'\u2599', 13}, {U'\u259F', 14}, {U'\u2588', 15}};
    for (auto [symbol, bits] : quadrants) {
      if (ch == symbol) return bits;
    }
    return std::nullopt;
  }
  case symbol_set::halves:
    if (ch == U'\u2588') return 3;
    if (ch == U'\u2580') return 1;
    if (ch == U'\u2584') return 2;
    return std::nullopt;
  }
  return std::nullopt;
}

// The colour code that a colour stands for in the mode; -1 for a colour
// that is no CGA colour. The terminal's default background reads as black
// (capture-pane leaves black cells out at the end of a line).
inline int cga_code(int colour, bool truecolor, bool background) {
  if (colour == -1) return background ? 0 : -1;
  static constexpr int indexes[4] = {16, 87, 207, 231};
  for (int code = 0; code < 4; ++code) {
    if (truecolor ? colour == static_cast<int>(platform::cga_rgb(code))
                  : colour == indexed + indexes[code])
      return code;
  }
  return -1;
}

using dot_picture = std::vector<std::vector<int>>;

// The screen's dots over the picture's cells; -1 where a cell shows no
// symbol or no CGA colour.
inline dot_picture screen_dots(const screen_model& s, const platform::term::layout& l,
                               const platform::term::capabilities& caps) {
  int wide = (l.end_col - l.first_col) * l.dot_cols;
  dot_picture dots(static_cast<std::size_t>((l.end_row - l.first_row) * l.dot_rows),
                   std::vector<int>(static_cast<std::size_t>(wide), -1));
  for (int row = l.first_row; row < l.end_row; ++row) {
    for (int col = l.first_col; col < l.end_col; ++col) {
      const cell& c = s.at(col, row);
      auto bits = lit_dots(c.ch, caps.symbols);
      int fg = cga_code(c.fg, caps.truecolor, false), bg = cga_code(c.bg, caps.truecolor, true);
      for (int j = 0; j < l.dot_rows; ++j) {
        for (int i = 0; i < l.dot_cols; ++i) {
          bool on = bits && (*bits >> (j * l.dot_cols + i) & 1);
          int code = !bits ? -1 : on ? fg : bg;
          dots[static_cast<std::size_t>((row - l.first_row) * l.dot_rows + j)]
              [static_cast<std::size_t>((col - l.first_col) * l.dot_cols + i)] = code;
        }
      }
    }
  }
  return dots;
}

// What the picture's cells should show of `picture` (in the video memory's
// layout). A cell of two colours shows its dots exactly; one of more shows
// some CGA colour in each dot (-2).
inline dot_picture expected_dots(const std::uint8_t* picture, const platform::term::layout& l) {
  static std::uint8_t codes[platform::screen_height][platform::screen_width];
  for (int y = 0; y < platform::screen_height; ++y) platform::decode_row(picture, y, codes[y]);
  int wide = (l.end_col - l.first_col) * l.dot_cols;
  dot_picture dots(static_cast<std::size_t>((l.end_row - l.first_row) * l.dot_rows),
                   std::vector<int>(static_cast<std::size_t>(wide), 0));
  std::vector<std::uint8_t> row(static_cast<std::size_t>(l.picture.w));
  for (int y = 0; y < l.picture.h; ++y) {
    platform::term::sample_dots(codes, l.picture, y, row.data());
    auto& line = dots[static_cast<std::size_t>(l.picture.y + y - l.first_row * l.dot_rows)];
    for (int x = 0; x < l.picture.w; ++x)
      line[static_cast<std::size_t>(l.picture.x + x - l.first_col * l.dot_cols)] = row[x];
  }
  for (std::size_t y = 0; y < dots.size(); y += static_cast<std::size_t>(l.dot_rows)) {
    for (std::size_t x = 0; x < dots[y].size(); x += static_cast<std::size_t>(l.dot_cols)) {
      bool seen[4] = {};
      for (int j = 0; j < l.dot_rows; ++j) {
        for (int i = 0; i < l.dot_cols; ++i) seen[dots[y + j][x + i]] = true;
      }
      if (seen[0] + seen[1] + seen[2] + seen[3] <= 2) continue;
      for (int j = 0; j < l.dot_rows; ++j) {
        for (int i = 0; i < l.dot_cols; ++i) dots[y + j][x + i] = -2;
      }
    }
  }
  return dots;
}

// How many dots differ, with the first few differences reported.
inline int differences(const dot_picture& shown, const dot_picture& wanted, bool report) {
  int wrong = 0;
  for (std::size_t y = 0; y < wanted.size() && y < shown.size(); ++y) {
    for (std::size_t x = 0; x < wanted[y].size(); ++x) {
      if (shown[y][x] == wanted[y][x] || (wanted[y][x] == -2 && shown[y][x] >= 0)) continue;
      if (report && ++wrong <= 5)
        ADD_FAILURE() << "dot " << x << "," << y << ": " << shown[y][x] << " instead of "
                      << wanted[y][x];
      else if (!report)
        ++wrong;
    }
  }
  return wrong + (shown.size() == wanted.size() ? 0 : 1);
}

// A PNG shot as a picture in the video memory's layout.
inline std::optional<std::vector<std::uint8_t>> shot_picture(const std::string& file) {
  auto png = window_test::read_png(file);
  if (!png || png->width != 320 || png->height != 200) return std::nullopt;
  std::vector<std::uint8_t> picture(platform::video_size, 0);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      int code = 0;
      while (code < 4 && platform::cga_rgb(code) != png->at(x, y)) ++code;
      if (code == 4) return std::nullopt;
      picture[platform::video_offset(x, y)] |= static_cast<std::uint8_t>(code << (2 * (3 - x % 4)));
    }
  }
  return picture;
}

} // namespace terminal_test
