// The terminal's picture without a terminal: which graphics and symbols a
// terminal gets, where the picture goes, how chafa's symbols show the PC's
// dots, what a kitty or sixel terminal shows of what is sent, and what is
// sent when the picture changes.
#include <gtest/gtest.h>

#include <bitset>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/hosts/terminal/capabilities.h"
#include "platform/hosts/terminal/dots.h"
#include "platform/hosts/terminal/layout.h"
#include "platform/hosts/terminal/pacing.h"
#include "platform/hosts/terminal/painter.h"
#include "platform/hosts/terminal/symbols.h"
#include "platform/hosts/terminal/too_small.h"
#include "platform/pc/palette.h"
#include "platform/pc/video.h"
#include "tests/hosts/terminal/pixels.h"
#include "tests/hosts/terminal/screen.h"
#include "tests/hosts/window/support.h"
#include "tests/support/harness.h"

namespace {

using namespace platform::term;
using platform::screen_height;
using platform::screen_width;
using platform::video_size;
using terminal_test::cga_code;
using terminal_test::lit_dots;
using codes_t = std::uint8_t[screen_height][screen_width];

// Cells split into dots differently in each set: 2 x 3 for sextants, 2 x 2 for quadrants, 1 x 2
// for halves. So 160 x 60 cells of sextants hold 320 x 180 dots, and 67 x 25 cells of halves hold
// 67 x 50.
constexpr auto sextants = symbol_set::sextants, quadrants = symbol_set::quadrants,
               halves = symbol_set::halves;

// One row of the table: what terminal_capabilities is given, then what it must answer. An empty
// `mode` or `symbols` leaves the choice to the environment; a set one wins over it.
struct caps_case {
  std::vector<std::string> env;
  std::optional<graphics> mode;
  std::optional<symbol_set> symbols;
  // A graphics protocol is chosen by itself only when the size in pixels is known:
  // TERM=xterm-kitty gives kitty with it and symbols without. A mode that the player asks for
  // holds either way, as the row with sixel on a plain xterm shows.
  bool pixels_known;
  graphics want_mode;
  bool truecolor;
  symbol_set want_symbols;
};

TEST(TerminalPicture, TheEnvironmentSaysWhatTheTerminalCanShow) {
  const auto none = std::nullopt;
  // clang-format off
  const std::vector<caps_case> cases = {
    {{"TERM=xterm-256color", "COLORTERM=truecolor"}, none, none, true, graphics::symbols, true, quadrants},
    {{"TERM=xterm", "COLORTERM=24bit"},              none, none, false, graphics::symbols, true, quadrants},
    {{"TERM=xterm"},                                 none, none, true, graphics::symbols, false, quadrants},
    {{"TERM=xterm-direct"},                          none, none, false, graphics::symbols, true, quadrants},
    // The terminals that draw the sextants themselves.
    {{"TERM=xterm-kitty", "COLORTERM=truecolor"},    none, none, true, graphics::kitty, true, sextants},
    {{"TERM=xterm-kitty"},                           none, none, false, graphics::symbols, false, sextants},
    {{"TERM=xterm-256color", "KITTY_WINDOW_ID=1"},   none, none, false, graphics::symbols, false, sextants},
    {{"TERM=foot"},                                  none, none, true, graphics::sixel, false, sextants},
    {{"TERM=foot-extra"},                            none, none, false, graphics::symbols, false, sextants},
    {{"TERM=xterm-256color", "TERM_PROGRAM=WezTerm"},none, none, false, graphics::symbols, false, sextants},
    {{"TERM=wezterm"},                               none, none, false, graphics::symbols, false, sextants},
    {{"TERM=xterm-256color", "VTE_VERSION=7006"},    none, none, false, graphics::symbols, false, sextants},
    {{"TERM=xterm-256color", "KONSOLE_VERSION=220401"}, none, none, false, graphics::symbols, false, sextants},
    // An xterm started from one of them keeps its variables, with a TERM of its own.
    {{"TERM=xterm", "VTE_VERSION=7006"},             none, none, false, graphics::symbols, false, quadrants},
    {{"TERM=mlterm"},                                none, none, true, graphics::sixel, false, quadrants},
    // A multiplexer passes no kitty images through, and what draws its
    // symbols is not known.
    {{"TERM=tmux-256color", "TMUX=/tmp/s,1,0", "COLORTERM=truecolor"},
                                                     none, none, true, graphics::symbols, true, quadrants},
    {{"TERM=screen", "KITTY_WINDOW_ID=1"},           none, none, true, graphics::symbols, false, quadrants},
    {{"TERM=xterm-kitty", "TMUX=/tmp/s,1,0"},        none, none, true, graphics::symbols, false, quadrants},
    {{"TERM=linux"},                                 none, none, false, graphics::symbols, false, halves},
    // What the player asks for.
    {{"TERM=xterm"},                      graphics::sixel, none, false, graphics::sixel, false, quadrants},
    {{"TERM=xterm-kitty"},              graphics::symbols, none, true, graphics::symbols, false, sextants},
    {{"TERM=xterm-kitty"},                         none, halves, false, graphics::symbols, false, halves},
    {{"TERM=linux"},                             none, sextants, false, graphics::symbols, false, sextants},
  };
  // clang-format on
  for (const auto& c : cases) {
    auto caps = terminal_capabilities(c.env, c.mode, c.symbols, c.pixels_known);
    // The rows have no names, so the joined environment stands in the message of a failure.
    std::string what;
    for (const auto& e : c.env) what += e + " ";
    EXPECT_EQ(caps.mode, c.want_mode) << what;
    EXPECT_EQ(caps.truecolor, c.truecolor) << what;
    EXPECT_EQ(caps.symbols, c.want_symbols) << what;
  }
}

// The order of the tests inside kind_of_terminal matters: a multiplexer's TERM must win over a
// KITTY_WINDOW_ID inherited from outside, and a plain xterm over an inherited VTE_VERSION. A TERM
// that fits no known kind is the name itself, without its spaces and punctuation, so "my term: =
// 1" becomes "myterm1"; with no environment at all the name is "unknown".
TEST(TerminalPicture, EachKindOfTerminalHasANameOfItsOwn) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"TERM=xterm-kitty"}, "kitty"},
      {{"TERM=xterm-256color", "KITTY_WINDOW_ID=1"}, "kitty"},
      {{"TERM=linux"}, "linux"},
      {{"TERM=tmux-256color", "TMUX=/tmp/s,1,0", "KITTY_WINDOW_ID=1"}, "tmux"},
      {{"TERM=screen.xterm-256color"}, "screen"},
      {{"TERM=xterm-256color", "VTE_VERSION=7006"}, "vte"},
      {{"TERM=xterm-256color", "KONSOLE_VERSION=220401"}, "konsole"},
      // An xterm started from GNOME Terminal keeps its variables.
      {{"TERM=xterm", "VTE_VERSION=7006"}, "xterm"},
      {{"TERM=foot-extra"}, "foot"},
      {{"TERM=xterm-256color", "TERM_PROGRAM=WezTerm"}, "wezterm"},
      {{"TERM=xterm-256color"}, "xterm-256color"},
      {{"TERM=my term: = 1"}, "myterm1"},
      {{}, "unknown"},
  };
  for (const auto& [env, kind] : cases) EXPECT_EQ(kind_of_terminal(env), kind) << kind;
}

// A terminal and the whole layout expected for it. The numbers hang together: with sextants at 200
// x 60 the picture starts at dot 40, which is column 20 at two dots a column, and its 320 dots end
// at column 180.
struct layout_case {
  const char* what;
  capabilities caps;
  terminal_size size;
  platform::area picture; // in dots
  // Screen pixels for each pixel of the PC, across and down: a picture of 1600 x 1200 for 320 x
  // 200 is 5 and 6. Both are 0 when dots do not stand for PC pixels at whole factors, as with
  // symbols and with kitty on too small a window.
  int scale_x, scale_y;
  // The ends are exclusive, and a cell that the picture covers only in part counts as covered.
  // With cells 20 pixels high, a picture from pixel 50 to 450 takes rows 2 to 22, so end_row is
  // 23.
  int first_col, end_col, first_row, end_row;
};

TEST(TerminalPicture, ThePictureHasTheShapeOfThePcsScreen) {
  const capabilities kitty{graphics::kitty, true}, sixel{graphics::sixel, true};
  // clang-format off
  const std::vector<layout_case> cases = {
    // Cells twice as high as wide (when the terminal does not say): a
    // sextant dot is 4 x 5.3 pixels, the picture 160 x 60 cells of 200 x 60.
    {"sextants 200 x 60",   {graphics::symbols, true, sextants}, {200, 60}, {40, 0, 320, 180},  0, 0, 20, 180, 0, 60},
    {"sextants 80 x 24",    {graphics::symbols, true, sextants}, {80, 24},  {16, 0, 128, 72},   0, 0,  8,  72, 0, 24},
    {"sextants, 9 x 18",    {graphics::symbols, true, sextants}, {100, 40, 900, 720}, {0, 4, 200, 113}, 0, 0, 0, 100, 1, 39},
    {"quadrants 80 x 24",   {graphics::symbols, true, quadrants}, {80, 24}, {16, 0, 128, 48},   0, 0,  8,  72, 0, 24},
    {"halves 80 x 25",      {graphics::symbols, true, halves},   {80, 25},  {7, 0, 67, 50},     0, 0,  7,  74, 0, 25},
    // The graphics protocols: the PC's pixels at whole factors, nearest the
    // 5 : 6 of its monitor; kitty's picture starts a whole number of them
    // into its first cell.
    {"kitty, 10 x 20 cells",kitty, {100, 25, 1000, 500},  {180, 50, 640, 400},   2, 2, 18, 82, 2, 23},
    {"kitty 200 x 60",      kitty, {200, 60, 2000, 1200}, {200, 0, 1600, 1200},  5, 6, 20, 180, 0, 60},
    {"kitty, 9 x 17 cells", kitty, {80, 24, 720, 408},    {40, 4, 640, 400},     2, 2, 4, 76, 0, 24},
    // Too few pixels for the PC's: the dots are the screen's pixels.
    {"kitty, 40 x 12 of 8 x 16", kitty, {40, 12, 320, 192}, {32, 0, 256, 192},  0, 0, 4, 36, 0, 12},
    // Sixel leaves the last row free.
    {"sixel, 10 x 20 cells",sixel, {100, 25, 1000, 500},  {180, 40, 640, 400},   2, 2, 18, 82, 2, 22},
    {"sixel, 8 x 16 cells", sixel, {80, 30, 640, 480},    {0, 32, 640, 400},     2, 2, 0, 80, 2, 27},
    {"sixel 200 x 60",      sixel, {200, 60, 2000, 1200}, {360, 90, 1280, 1000}, 4, 5, 36, 164, 4, 55},
    // A terminal larger than the picture can use: no dot smaller than the
    // PC's pixel, no image larger than a screen, the picture centred.
    {"sextants 65,535 square", {graphics::symbols, true, sextants}, {65535, 65535},
                            {65374, 98213, 320, 180}, 0, 0, 32687, 32847, 32737, 32798},
    {"halves 1000 x 3000",  {graphics::symbols, true, halves},   {1000, 3000}, {367, 2900, 267, 200}, 0, 0, 367, 634, 1450, 1550},
    {"kitty 1000 x 300",    kitty, {1000, 300, 10000, 6000}, {3390, 1800, 3200, 2400}, 10, 12, 339, 659, 90, 210},
  };
  // clang-format on
  for (const auto& c : cases) {
    auto l = plan_layout(c.caps, c.size);
    EXPECT_EQ(l.picture, c.picture) << c.what << ": " << l.picture.x << "," << l.picture.y << " "
                                    << l.picture.w << "x" << l.picture.h;
    EXPECT_EQ(l.scale_x, c.scale_x) << c.what;
    EXPECT_EQ(l.scale_y, c.scale_y) << c.what;
    EXPECT_EQ(l.first_col, c.first_col) << c.what;
    EXPECT_EQ(l.end_col, c.end_col) << c.what;
    EXPECT_EQ(l.first_row, c.first_row) << c.what;
    EXPECT_EQ(l.end_row, c.end_row) << c.what;
    EXPECT_FALSE(l.too_small) << c.what;
  }
}

// Checks the refusal from both sides: the size asked for must be accepted, and one column or one
// row less must be refused. Then the message itself is drawn on a model of the same small
// terminal, to see that its words fit there.
TEST(TerminalPicture, ATerminalTooSmallForAUsefulPictureSaysWhatWouldDoAndHowToQuit) {
  for (const auto& [set, size] :
       std::vector<std::pair<symbol_set, terminal_size>>{{sextants, {40, 12}},
                                                         {sextants, {200, 15}},
                                                         {quadrants, {60, 20}},
                                                         {halves, {80, 22}}}) {
    capabilities caps{graphics::symbols, true, set};
    auto l = plan_layout(caps, size);
    ASSERT_TRUE(l.too_small) << size.cols << "x" << size.rows;
    // The size it asks for is enough, on each axis just so.
    EXPECT_FALSE(plan_layout(caps, {l.need_cols, l.need_rows}).too_small);
    // The other axis gets 1000 so that only the one under test can be what is too small.
    EXPECT_TRUE(plan_layout(caps, {l.need_cols - 1, 1000}).too_small);
    EXPECT_TRUE(plan_layout(caps, {1000, l.need_rows - 1}).too_small);
    terminal_test::screen_model screen(size.cols, size.rows);
    screen.feed(too_small_screen(l));
    std::string text;
    // The cells are joined row by row into one string with no line ends; a character outside ASCII
    // becomes a '?', which keeps the text printable in a failure.
    for (const auto& c : screen.cells) text += c.ch < 0x80 ? static_cast<char>(c.ch) : '?';
    for (std::string words : {std::to_string(l.need_cols) + " x " + std::to_string(l.need_rows),
                              std::string("Esc or q quits")}) {
      // The words may be broken over lines, the spaces between them kept.
      std::string squeezed, found;
      // Spaces are dropped from both strings before the search, so "64 x 24" is found as "64x24"
      // even where the message wraps in the middle of it and pads the line.
      for (char c : words) squeezed += c == ' ' ? "" : std::string(1, c);
      for (char c : text) found += c == ' ' ? "" : std::string(1, c);
      EXPECT_NE(found.find(squeezed), std::string::npos) << words << " in " << text;
    }
  }
  // What it is told hangs not on the pixels that its cells have: 64 x 24
  // with quadrants, and that is enough whatever their shape.
  for (auto [w, h] : {std::pair{6, 13}, {7, 14}, {9, 18}, {10, 20}}) {
    capabilities caps{graphics::symbols, true, quadrants};
    // The first size is short on both axes, the second only in rows (22 of 24). The answer must be
    // the same for both.
    for (auto [cols, rows] : {std::pair{44, 10}, {77, 22}}) {
      // Four pixels more than the cells fill, as with a window's border: 44 columns of 9 give 400
      // pixels, not 396. The leftover must not change the size asked for.
      auto l = plan_layout(caps, {cols, rows, cols * w + 4, rows * h + 4});
      ASSERT_TRUE(l.too_small);
      EXPECT_EQ(std::pair(l.need_cols, l.need_rows), std::pair(64, 24))
          << cols << "x" << rows << ", cells " << w << "x" << h;
    }
    EXPECT_FALSE(plan_layout(caps, {64, 24, 64 * w + 4, 24 * h + 4}).too_small) << w << "x" << h;
  }
  // The smallest common terminals are big enough, in every set: the Linux
  // console's 80 x 25 in half blocks too.
  for (auto set : {sextants, quadrants, halves}) {
    EXPECT_FALSE(plan_layout({graphics::symbols, true, set}, {80, 24}).too_small);
    EXPECT_FALSE(plan_layout({graphics::symbols, true, set}, {80, 25}).too_small);
  }
}

// Tries every possible cell. A pattern holds two bits of colour for each dot, dot 0 lowest, so
// there are 4096 patterns for sextants, 256 for quadrants and 16 for halves. Pattern 9, binary
// 1001, is a dot of colour 1 followed by one of colour 2.
TEST(TerminalPicture, EveryCellOfTwoColoursIsDrawnExactlyAndNoneInOtherColours) {
  for (const auto& caps : {capabilities{graphics::symbols, true, sextants},
                           capabilities{graphics::symbols, false, sextants},
                           capabilities{graphics::symbols, true, quadrants},
                           capabilities{graphics::symbols, false, quadrants},
                           capabilities{graphics::symbols, true, halves},
                           capabilities{graphics::symbols, false, halves}}) {
    int dots = symbol_dot_cols(caps.symbols) * symbol_dot_rows(caps.symbols);
    int wrong = 0;
    for (int pattern = 0; pattern < 1 << (2 * dots); ++pattern) {
      auto s = symbol_for(caps, pattern);
      // The text is played into a terminal of one cell, so what is judged is the character and
      // colours that would be on the screen, not the fields of the symbol alone.
      terminal_test::screen_model model(1, 1);
      model.feed(s.text);
      auto bits = lit_dots(model.at(0, 0).ch, caps.symbols);
      // Without 24-bit colour, fg and bg are numbers in the 256-colour palette; the flag marks
      // them so that cga_code does not read them as RGB values.
      int flag = caps.truecolor ? 0 : terminal_test::indexed;
      int fg = cga_code(s.fg + flag, caps.truecolor, false);
      int bg = cga_code(s.bg + flag, caps.truecolor, true);
      bool seen[4] = {};
      for (int d = 0; d < dots; ++d) seen[pattern >> (2 * d) & 3] = true;
      int colours = seen[0] + seen[1] + seen[2] + seen[3];
      // Asked of every pattern, also of those with three or four colours: the character must be
      // one of the set's, and both colours must be among the PC's four, as a negative code means
      // no match.
      bool right = bits.has_value() && fg >= 0 && bg >= 0;
      // A cell has only a foreground and a background, so only patterns of one or two colours can
      // be exact. There each lit dot must have the foreground's code and each unlit one the
      // background's. With more colours some dots have to differ, and the loop is skipped.
      for (int d = 0; right && colours <= 2 && d < dots; ++d)
        right = (*bits >> d & 1 ? fg : bg) == (pattern >> (2 * d) & 3);
      // Only the first five wrong patterns of a set are printed, but all are counted for the check
      // below.
      if (!right && ++wrong <= 5)
        ADD_FAILURE() << "pattern " << pattern << " (" << colours << " colours) in set "
                      << static_cast<int>(caps.symbols) << ", "
                      << (caps.truecolor ? "24-bit" : "256") << " colours";
    }
    EXPECT_EQ(wrong, 0);
  }
}

// The dots of the layout whose pixels of the PC include one of `pixels`
// (with fewer dots than pixels, as in symbols at 80 x 24).
std::set<std::pair<int, int>> dots_over(const layout& l,
                                        const std::vector<std::pair<int, int>>& pixels) {
  std::set<std::pair<int, int>> found;
  const auto& p = l.picture;
  // The columns of the PC under dot dx, the end exclusive. With 128 dots for 320 columns, dot 0
  // has columns 0 and 1, dot 1 has 2 to 4. The max keeps at least one column when there are more
  // dots than pixels.
  auto cols_under = [&](int dx) {
    int c0 = dx * screen_width / p.w;
    return std::pair{c0, std::max(c0 + 1, (dx + 1) * screen_width / p.w)};
  };
  for (auto [x, y] : pixels) {
    // Only a first guess, since rounding down can miss by one: at 128 dots, x = 2 gives 2 * 128 /
    // 320 = 0, though column 2 belongs to dot 1. So the neighbours on each side are tried too, and
    // the exact ranges decide.
    int dx = x * p.w / screen_width, dy = y * p.h / screen_height;
    for (int i = std::max(0, dx - 1); i <= std::min(p.w - 1, dx + 1); ++i) {
      for (int j = std::max(0, dy - 1); j <= std::min(p.h - 1, dy + 1); ++j) {
        auto [c0, c1] = cols_under(i);
        auto [r0, r1] = rows_under(p, j);
        // A set, because many pixels share a dot and callers list the corners of an outline more
        // than once; each dot must count once.
        if (x >= c0 && x < c1 && y >= r0 && y < r1) found.insert({i, j});
      }
    }
  }
  return found;
}

TEST(TerminalPicture, ADotOfManyPixelsKeepsALoneLitOneAndEveryThinLine) {
  // Static because 64,000 bytes are much for the stack. It keeps its contents from one round to
  // the next, so each round clears it first.
  static codes_t codes;
  std::uint8_t row[400];
  for (auto set : {sextants, quadrants, halves}) {
    auto l = plan_layout({graphics::symbols, true, set}, {80, 24});
    const platform::area& picture = l.picture;
    // Samples the whole row of dots again on every call and overwrites the shared `row`, so
    // nothing read from `row` earlier is valid after it.
    auto lit = [&](int dx, int dy) {
      sample_dots(codes, picture, dy, row);
      return row[dx] != 0;
    };
    // Two opposite corners, where rounding would drop a pixel first, and three places in between.
    for (auto [x, y] : {std::pair{0, 0}, {7, 13}, {161, 99}, {319, 199}, {100, 150}}) {
      std::memset(codes, 0, sizeof codes);
      codes[y][x] = 2;
      int found = 0;
      for (int dy = 0; dy < picture.h; ++dy) {
        sample_dots(codes, picture, dy, row);
        for (int dx = 0; dx < picture.w; ++dx) found += row[dx] == 2;
      }
      // Exactly one: 0 would mean that the lone pixel was lost among the dark ones of its dot, 2
      // or more that it was drawn in neighbouring dots as well.
      EXPECT_EQ(found, 1) << "set " << static_cast<int>(set) << " at " << x << "," << y;
    }
    // The cube: a grid of lines every other pixel, its outline closed, at
    // every offset from the dots' edges.
    for (int x0 = 100; x0 < 108; ++x0) {
      for (int y0 = 60; y0 < 68; ++y0) {
        std::memset(codes, 0, sizeof codes);
        std::vector<std::pair<int, int>> outline;
        // 49 is odd on purpose: lines lie at the even offsets 0 to 48, so both the first and the
        // last one are drawn and the square is closed on all four sides.
        for (int i = 0; i < 49; ++i) {
          for (int j = 0; j < 49; ++j) {
            if (i % 2 == 0 || j % 2 == 0) codes[y0 + j][x0 + i] = 1;
          }
          outline.insert(outline.end(),
                         {{x0 + i, y0}, {x0 + i, y0 + 48}, {x0, y0 + i}, {x0 + 48, y0 + i}});
        }
        int dark = 0;
        // Only dark or lit is asked, not the colour. The grid covers every pixel of the outline,
        // so each dot over the outline has a lit pixel and none may come out dark.
        for (auto [dx, dy] : dots_over(l, outline)) dark += !lit(dx, dy);
        EXPECT_EQ(dark, 0) << "set " << static_cast<int>(set) << ", cube at " << x0 << "," << y0;
      }
    }
  }
}

// A PNG shot as the PC's colour codes, and as a picture in the video
// memory's layout.
bool read_shot(const std::string& file, codes_t& codes, std::vector<std::uint8_t>& picture) {
  // False when the file cannot be read, is not 320 x 200, or has a colour that is not one of the
  // PC's four. The outputs may be half filled then, so callers must stop.
  auto png = window_test::read_png(file);
  if (!png || png->width != screen_width || png->height != screen_height) return false;
  // Cleared first, because the pixels are only ORed in below, four to a byte.
  picture.assign(video_size, 0);
  for (int y = 0; y < screen_height; ++y) {
    for (int x = 0; x < screen_width; ++x) {
      // Ends at 4 when no colour of the palette matches, which cannot be stored in two bits.
      int code = 0;
      while (code < 4 && platform::cga_rgb(code) != png->at(x, y)) ++code;
      if (code == 4) return false;
      codes[y][x] = static_cast<std::uint8_t>(code);
      // The leftmost pixel of a byte is in its highest bits: x = 4 is shifted by 6, x = 5 by 4, x
      // = 7 by 0.
      picture[platform::video_offset(x, y)] |= static_cast<std::uint8_t>(code << (2 * (3 - x % 4)));
    }
  }
  return true;
}

std::bitset<screen_height> rows_changed(const std::vector<std::uint8_t>& a,
                                        const std::vector<std::uint8_t>& b) {
  // The painter is told which rows may differ; this finds them as the full set of rows with any
  // difference. Two equal pictures give no rows at all.
  std::bitset<screen_height> changed;
  for (int y = 0; y < screen_height; ++y) {
    unsigned row = platform::video_offset(0, y);
    // 80 bytes are one row: 320 pixels of two bits each.
    changed[static_cast<std::size_t>(y)] = std::memcmp(&a[row], &b[row], 80) != 0;
  }
  return changed;
}

TEST(TerminalPicture, TheCubesOutlineIsAClosedSquareOnTheScreenInEveryFrameAt80x24) {
  // A game with the ship gliding, whose cube drifts along the top and then
  // down: a shot at every place that the cube takes (it moves every fifth
  // frame), from its first on.
  std::string folder = harness::temp_file("cube-shots");
  std::filesystem::create_directories(folder);
  std::vector<std::string> extra;
  std::vector<int> frames;
  // 220 frames, 404 to 1499; the script runs to 1501, so that the last shot is still taken.
  for (int f = 404; f < 1500; f += 5) {
    frames.push_back(f);
    extra.insert(extra.end(), {"--shot", "frame:" + std::to_string(f) + "=" + folder + "/" +
                                             std::to_string(f) + ".png"});
  }
  auto run = harness::run("seed 5\nat 0 key space\nat 0 key 2\nat 300 key left\nend 1501\n", extra);
  ASSERT_EQ(run.status, 0);
  for (auto set : {sextants, quadrants, halves}) {
    // Sextants are tried with 256 colours and the other sets with 24 bits, so both ways of sending
    // a colour are run over the game's frames.
    capabilities caps{graphics::symbols, set != sextants, set};
    layout l = plan_layout(caps, {80, 24});
    // Painter and screen live through all the frames. Each picture is sent as a change to the one
    // before, so a cell wrongly left out would stay wrong on the model and show up as a gap.
    painter paint(caps, l);
    terminal_test::screen_model screen(80, 24);
    std::string out;
    paint.forget(out);
    std::vector<std::uint8_t> last;
    int open = 0;
    for (int f : frames) {
      static codes_t codes;
      std::vector<std::uint8_t> picture;
      ASSERT_TRUE(read_shot(folder + "/" + std::to_string(f) + ".png", codes, picture)) << f;
      paint.paint(picture.data(),
                  last.empty() ? std::bitset<screen_height>().set() : rows_changed(last, picture),
                  out);
      screen.feed(out);
      out.clear();
      last = picture;
      // The cube's outline, from the trace; the end of frame f is line f.
      const auto& frame = run.frames.at(static_cast<std::size_t>(f - 1));
      // The trace gives the centre of the cube: its sides lie 24 pixels away on each side, which
      // makes the 49 pixels of its width.
      int cx = static_cast<int>(frame.at("zemmx")), cy = static_cast<int>(frame.at("zemmy"));
      std::vector<std::pair<int, int>> outline;
      for (int i = -24; i <= 24; ++i)
        outline.insert(
            outline.end(),
            {{cx + i, cy - 24}, {cx + i, cy + 24}, {cx - 24, cy + i}, {cx + 24, cy + i}});
      auto dots = terminal_test::screen_dots(screen, l, caps);
      // screen_dots counts from the corner of the picture's first cell, while dots_over counts
      // from the picture itself. These are the dots between the two: 0 across for sextants at 80 x
      // 24, as 16 - 8 * 2 = 0, but not 0 when the picture starts inside a cell.
      int x0 = l.picture.x - l.first_col * l.dot_cols, y0 = l.picture.y - l.first_row * l.dot_rows;
      int dark = 0;
      for (auto [dx, dy] : dots_over(l, outline)) {
        // Zero is the background, and a negative value is no colour of the PC; both count as a gap
        // in the outline.
        dark += dots[static_cast<std::size_t>(y0 + dy)][static_cast<std::size_t>(x0 + dx)] <= 0;
      }
      // `open` counts frames, not dots, and only the first three of a set are printed.
      if (dark && ++open <= 3)
        ADD_FAILURE() << "set " << static_cast<int>(set) << ", frame " << f << ": " << dark
                      << " dots of the outline dark, cube at " << cx << "," << cy;
    }
    EXPECT_EQ(open, 0) << "set " << static_cast<int>(set);
  }
}

// A picture in the video memory's layout: a few blocks and many single
// pixels, as the game's screens have.
std::vector<std::uint8_t> test_picture(unsigned seed) {
  // The same seed gives the same picture everywhere, as the standard fixes the numbers of mt19937.
  std::vector<std::uint8_t> picture(video_size, 0);
  std::mt19937 random(seed);
  // Replaces the two bits of one pixel and leaves the other three of its byte alone, so a later
  // pixel may overwrite an earlier one.
  auto set = [&](int x, int y, int colour) {
    auto& byte = picture[platform::video_offset(x, y)];
    int shift = 2 * (3 - (x & 3));
    byte = static_cast<std::uint8_t>((byte & ~(3 << shift)) | colour << shift);
  };
  for (int i = 0; i < 300; ++i) {
    // x and y are drawn in statements of their own: as arguments of one call their order would be
    // up to the compiler, and the picture with it.
    int x = static_cast<int>(random() % 320);
    int y = static_cast<int>(random() % 200);
    set(x, y, static_cast<int>(random() % 3 + 1));
  }
  // A patch of 60 x 30 pixels in squares of 10, whose colours go through all four in turn, for
  // cells and dots that are wholly of one colour or on an edge.
  for (int y = 60; y < 90; ++y) {
    for (int x = 200; x < 260; ++x) set(x, y, (x / 10 + y / 10) % 4);
  }
  return picture;
}

// The picture moved on: a star moves a pixel down, one appears.
std::vector<std::uint8_t> moved_on(std::vector<std::uint8_t> picture) {
  // XOR with 0xC0 flips both bits of the byte's leftmost pixel, so it changes whatever was there:
  // 0 becomes 3, and 3 becomes 0. With the byte set below, the change touches rows 30, 31 and 199,
  // the last being the picture's lowest.
  picture[platform::video_offset(20, 30)] ^= 0xC0;
  picture[platform::video_offset(20, 31)] ^= 0xC0;
  picture[platform::video_offset(300, 199)] = 0x03;
  return picture;
}

TEST(TerminalPicture, EachPictureInSymbolsSendsOnlyTheCellsThatChanged) {
  for (const auto& [caps, size] : std::vector<std::pair<capabilities, terminal_size>>{
           {{graphics::symbols, true, sextants}, {200, 60}},
           {{graphics::symbols, false, sextants}, {80, 24}},
           {{graphics::symbols, false, quadrants}, {80, 24}},
           {{graphics::symbols, true, halves}, {170, 60}}}) {
    auto l = plan_layout(caps, size);
    // The order matters: forget first, then a paint of all rows, then only the rows that changed.
    // The painter relies on the screen still showing what it sent before.
    painter paint(caps, l);
    terminal_test::screen_model screen(size.cols, size.rows);
    auto first = test_picture(1);
    std::string all;
    paint.forget(all);
    paint.paint(first.data(), std::bitset<screen_height>().set(), all);
    screen.feed(all);
    EXPECT_EQ(terminal_test::differences(terminal_test::screen_dots(screen, l, caps),
                                         terminal_test::expected_dots(first.data(), l), true),
              0);
    auto next = moved_on(first);
    std::string step;
    paint.paint(next.data(), rows_changed(first, next), step);
    screen.feed(step);
    EXPECT_EQ(terminal_test::differences(terminal_test::screen_dots(screen, l, caps),
                                         terminal_test::expected_dots(next.data(), l), true),
              0);
    EXPECT_LT(step.size(), 200u) << "a few cells, not rows: " << all.size() << " for all";
    // Nothing changed: nothing is sent.
    std::string none;
    paint.paint(next.data(), rows_changed(next, next), none);
    EXPECT_EQ(none, "");
    // After the screen was cleared, all of it comes again.
    std::string again;
    paint.forget(again);
    paint.paint(next.data(), std::bitset<screen_height>().set(), again);
    // A new, empty screen shows that the output after forget stands alone; on the old one, cells
    // left out would go unseen because they are already right.
    terminal_test::screen_model fresh(size.cols, size.rows);
    fresh.feed(again);
    EXPECT_EQ(terminal_test::differences(terminal_test::screen_dots(fresh, l, caps),
                                         terminal_test::expected_dots(next.data(), l), true),
              0);
  }
}

void decode(const std::vector<std::uint8_t>& picture, codes_t& codes) {
  for (int y = 0; y < screen_height; ++y) platform::decode_row(picture.data(), y, codes[y]);
}

// Each protocol at the same four sizes, with cells of 10 x 20 (large and small window), 9 x 18 and
// 11 x 23 pixels, so that the picture does not always meet the cells' edges in the same way.
const std::vector<std::pair<graphics, terminal_size>> pixel_terminals = {
    {graphics::kitty, {200, 60, 2000, 1200}}, {graphics::kitty, {80, 24, 800, 480}},
    {graphics::kitty, {81, 25, 729, 450}},    {graphics::kitty, {100, 31, 1100, 713}},
    {graphics::sixel, {200, 60, 2000, 1200}}, {graphics::sixel, {80, 24, 800, 480}},
    {graphics::sixel, {81, 25, 729, 450}},    {graphics::sixel, {100, 31, 1100, 713}}};

TEST(TerminalPicture, KittyAndSixelShowEveryPixelOfThePcAsLargeAsEveryOther) {
  for (const auto& [mode, size] : pixel_terminals) {
    capabilities caps{mode, true};
    auto l = plan_layout(caps, size);
    std::string what = std::string(mode == graphics::kitty ? "kitty " : "sixel ") +
                       std::to_string(size.width) + " x " + std::to_string(size.height);
    // Needed for the test to mean anything: at scale 0 the dots are not whole pixels of the PC,
    // and these could not all be the same size.
    ASSERT_GT(l.scale_x, 0) << what;
    painter paint(caps, l);
    terminal_test::pixel_screen screen(l);
    static codes_t codes;
    auto first = test_picture(2);
    std::string all;
    paint.forget(all);
    paint.paint(first.data(), std::bitset<screen_height>().set(), all);
    screen.feed(all);
    decode(first, codes);
    EXPECT_EQ(terminal_test::wrong_pixels(screen, l, codes), 0) << what;
    // A change is one image of what changed: for kitty an edit of the one
    // image in place.
    auto next = moved_on(first);
    std::string step;
    paint.paint(next.data(), rows_changed(first, next), step);
    screen.feed(step);
    decode(next, codes);
    EXPECT_EQ(terminal_test::wrong_pixels(screen, l, codes), 0) << what;
    EXPECT_LT(step.size(), 400u) << what << ": " << all.size() << " for all";
    if (mode == graphics::kitty) {
      // The counts run from the start of this terminal: the one transmission is the first picture,
      // and the change must come as an edit. Sixel has no edit, so there the first picture and the
      // change make two images.
      EXPECT_EQ(screen.transmits, 1) << what;
      EXPECT_EQ(screen.edits, 1) << what;
    } else {
      EXPECT_EQ(screen.sixels, 2) << what;
    }
    std::string none;
    paint.paint(next.data(), rows_changed(next, next), none);
    EXPECT_EQ(none, "") << what;
    // A large change, whose data comes in many pieces.
    auto noise = test_picture(4);
    std::mt19937 random(5);
    for (auto& byte : noise) byte = static_cast<std::uint8_t>(random());
    std::string large;
    paint.paint(noise.data(), rows_changed(next, noise), large);
    screen.feed(large);
    decode(noise, codes);
    EXPECT_EQ(terminal_test::wrong_pixels(screen, l, codes), 0) << what;
    // Makes sure that the change really was large; a small one would pass the check above without
    // being split.
    EXPECT_GT(large.size(), 8192u) << what;
  }
}

TEST(TerminalPicture, APictureCutShortAtItsLimitIsFinishedByTheNext) {
  struct cut_case {
    capabilities caps;
    terminal_size size;
  };
  for (const auto& c : {cut_case{{graphics::symbols, true, sextants}, {200, 60}},
                        cut_case{{graphics::kitty, true}, {200, 60, 2000, 1200}},
                        cut_case{{graphics::sixel, true}, {200, 60, 2000, 1200}}}) {
    auto l = plan_layout(c.caps, c.size);
    // paint sends the picture in parts, while `full` sends it at once, only to measure it. They
    // must be two painters, since each remembers what it has sent.
    painter paint(c.caps, l);
    terminal_test::screen_model cells(c.size.cols, c.size.rows);
    terminal_test::pixel_screen pixels(l);
    // A full picture: the title screen's text is the heaviest there is.
    auto picture = test_picture(3);
    // Every other row gets a pattern over its whole width: on an empty byte 0x9C is the colours 2,
    // 1, 3, 0, so neighbouring pixels differ and the picture is costly to send.
    for (int y = 0; y < screen_height; y += 2) {
      for (int x = 0; x < 80; ++x) picture[platform::video_offset(x * 4, y)] ^= 0x9C;
    }
    std::string whole;
    paint.forget(whole);
    painter full(c.caps, l);
    std::string once;
    full.paint(picture.data(), std::bitset<screen_height>().set(), once);
    std::size_t limit = once.size() / 6;
    // The rows still to be sent. paint returns those it did not get to, and they go back in with
    // the next call until none are left.
    auto left = std::bitset<screen_height>().set();
    int pictures = 0;
    std::string out = whole;
    // The cap of 100 ends the loop if a call makes no progress; the check that no rows are left
    // then fails instead of the test hanging.
    while (left.any() && pictures < 100) {
      std::string step;
      left = paint.paint(picture.data(), left, step, limit);
      ++pictures;
      // The limit is not exact: a picture may go over it by up to a quarter of the whole. For a
      // whole of 60,000 bytes the limit is 10,000, and a part must stay under 25,000.
      EXPECT_LT(step.size(), limit + once.size() / 4) << "picture " << pictures;
      out += step;
    }
    // Shows that the limit really cut the picture up; one that was ignored would give a single
    // picture.
    EXPECT_GT(pictures, 3);
    EXPECT_TRUE(left.none());
    if (c.caps.mode == graphics::symbols) {
      cells.feed(out);
      EXPECT_EQ(terminal_test::differences(terminal_test::screen_dots(cells, l, c.caps),
                                           terminal_test::expected_dots(picture.data(), l), true),
                0);
    } else {
      static codes_t codes;
      pixels.feed(out);
      decode(picture, codes);
      EXPECT_EQ(terminal_test::wrong_pixels(pixels, l, codes), 0);
    }
  }
}

TEST(TerminalPicture, EveryStillScreenIsWholeInASixelTerminalThatKeepsOneImageACell) {
  // The title, the speed screen, a hint page and the closing screen, from a
  // headless game.
  std::string folder = harness::temp_file("still-shots");
  std::filesystem::create_directories(folder);
  std::vector<std::string> extra;
  // Each number picks a wait for a key at which the shot is taken, and names its file. The loop
  // over the screens below must use the same numbers.
  for (int wait : {1, 2, 4, 6})
    extra.insert(extra.end(), {"--shot", "wait:" + std::to_string(wait) + "=" + folder + "/" +
                                             std::to_string(wait) + ".png"});
  auto run = harness::run("seed 5\nat 0 key space\nat 0 key 2\nat 30 key f1\nat 31 key x\n"
                          "at 60 key esc\nat 60 key x\n",
                          extra);
  ASSERT_EQ(run.status, 0);
  // mlterm at 120 x 40 in cells of several fonts' sizes. Each screen comes
  // in pictures of a few kilobytes, as before the terminal's speed is known,
  // all of them read before the screen is drawn.
  for (auto [w, h] : {std::pair{7, 14}, {8, 16}, {9, 18}, {10, 20}, {10, 17}}) {
    capabilities caps{graphics::sixel, true};
    layout l = plan_layout(caps, {120, 40, 120 * w, 40 * h});
    painter paint(caps, l);
    terminal_test::pixel_screen screen(l);
    // In this mode a new image replaces what a cell held, so an image that covers a cell only in
    // part would wipe out the rest of it. Pictures cut at a limit must therefore not split a
    // cell's content between them.
    screen.replacing = true;
    std::string out;
    paint.forget(out);
    screen.feed(out);
    std::vector<std::uint8_t> last;
    // One painter and one screen go through all four screens in order, so what a screen leaves
    // behind on the next is caught too.
    for (int wait : {1, 2, 4, 6}) {
      static codes_t codes;
      std::vector<std::uint8_t> picture;
      ASSERT_TRUE(read_shot(folder + "/" + std::to_string(wait) + ".png", codes, picture));
      // Called once before each screen and not between its pictures, so that all the pictures of
      // one screen reach the model together.
      screen.draw();
      auto left = last.empty() ? std::bitset<screen_height>().set() : rows_changed(last, picture);
      for (int pictures = 0; left.any() && pictures < 100; ++pictures) {
        std::string step;
        // The same loop as for a cut picture, with first_pictures as the limit: the rows not yet
        // sent go into the next call.
        left = paint.paint(picture.data(), left, step, first_pictures);
        screen.feed(step);
      }
      EXPECT_EQ(terminal_test::wrong_pixels(screen, l, codes), 0)
          << "key wait " << wait << ", cells of " << w << " x " << h;
      last = picture;
    }
  }
}

} // namespace
