// The terminal's picture without a terminal: which graphics a terminal gets,
// where the picture goes, how chafa's symbols show the PC's dots, and what
// is sent when the picture changes.
#include <gtest/gtest.h>

#include <bitset>
#include <cstring>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "platform/hosts/terminal/picture.h"
#include "platform/pc/video.h"
#include "tests/hosts/terminal/screen.h"

namespace {

using namespace platform::term;
using platform::screen_height;
using platform::screen_width;
using platform::video_size;
using terminal_test::cga_code;
using terminal_test::lit_dots;

struct caps_case {
  std::vector<std::string> env;
  std::optional<graphics> forced;
  bool pixels_known;
  graphics mode;
  bool truecolor, sextants;
};

TEST(TerminalPicture, TheEnvironmentSaysWhatTheTerminalCanShow) {
  // clang-format off
  const std::vector<caps_case> cases = {
    {{"TERM=xterm-256color", "COLORTERM=truecolor"},    {}, true,  graphics::symbols, true,  true},
    {{"TERM=xterm", "COLORTERM=24bit"},                 {}, false, graphics::symbols, true,  true},
    {{"TERM=xterm"},                                    {}, true,  graphics::symbols, false, true},
    {{"TERM=xterm-direct"},                             {}, false, graphics::symbols, true,  true},
    {{"TERM=tmux-256color", "TMUX=/tmp/s,1,0", "COLORTERM=truecolor"},
                                                        {}, true,  graphics::symbols, true,  true},
    {{"TERM=xterm-kitty", "COLORTERM=truecolor"},       {}, true,  graphics::kitty,   true,  true},
    {{"TERM=xterm-kitty"},                              {}, false, graphics::symbols, false, true},
    // A multiplexer started from kitty passes no kitty images through.
    {{"TERM=screen", "KITTY_WINDOW_ID=1"},              {}, true,  graphics::symbols, false, true},
    {{"TERM=xterm-kitty", "TMUX=/tmp/s,1,0"},           {}, true,  graphics::symbols, false, true},
    {{"TERM=foot"},                                     {}, true,  graphics::sixel,   false, true},
    {{"TERM=mlterm"},                                   {}, true,  graphics::sixel,   false, true},
    {{"TERM=linux"},                                    {}, false, graphics::symbols, false, false},
    {{"TERM=xterm"},                    graphics::sixel,    false, graphics::sixel,   false, true},
    {{"TERM=xterm-kitty"},              graphics::symbols,  true,  graphics::symbols, false, true},
  };
  // clang-format on
  for (const auto& c : cases) {
    auto caps = terminal_capabilities(c.env, c.forced, c.pixels_known);
    std::string what = c.env[0] + (c.env.size() > 1 ? " " + c.env[1] : "");
    EXPECT_EQ(caps.mode, c.mode) << what;
    EXPECT_EQ(caps.truecolor, c.truecolor) << what;
    EXPECT_EQ(caps.sextants, c.sextants) << what;
  }
}

struct layout_case {
  const char* what;
  capabilities caps;
  terminal_size size;
  platform::area picture; // in dots
  int first_col, end_col, first_row, end_row;
};

TEST(TerminalPicture, ThePictureHasTheShapeOfThePcsScreen) {
  const capabilities sextants{graphics::symbols, true, true};
  const capabilities kitty{graphics::kitty, true, true}, sixel{graphics::sixel, true, true};
  // clang-format off
  const std::vector<layout_case> cases = {
    // Cells twice as high as wide (when the terminal does not say): a dot
    // is 4 x 5.3 pixels, the picture 160 x 60 cells of 200 x 60.
    {"200 x 60",            sextants, {200, 60},            {40, 0, 320, 180},   20, 180, 0, 60},
    {"80 x 24",             sextants, {80, 24},             {16, 0, 128, 72},     8,  72, 0, 24},
    {"wide cells of 9 x 18",sextants, {100, 40, 900, 720},  {0, 4, 200, 113},     0, 100, 1, 39},
    // Kitty scales its images: two dots a pixel of the PC, 10 x 16 a cell.
    {"kitty, 10 x 20 cells",kitty,    {100, 25, 1000, 500}, {166, 0, 667, 400},  16,  84, 0, 25},
    // Sixel leaves the last row free, and fills whole bands of 6 pixels.
    {"sixel, 10 x 20 cells",sixel,    {100, 25, 1000, 500}, {180, 0, 640, 480},  18,  82, 0, 24},
    {"sixel, 8 x 16 cells", sixel,    {80, 30, 640, 480},   {12, 0, 616, 462},    1,  79, 0, 29},
  };
  // clang-format on
  for (const auto& c : cases) {
    auto l = plan_layout(c.caps, c.size);
    EXPECT_EQ(l.picture, c.picture) << c.what << ": " << l.picture.x << "," << l.picture.y << " "
                                    << l.picture.w << "x" << l.picture.h;
    EXPECT_EQ(l.first_col, c.first_col) << c.what;
    EXPECT_EQ(l.end_col, c.end_col) << c.what;
    EXPECT_EQ(l.first_row, c.first_row) << c.what;
    EXPECT_EQ(l.end_row, c.end_row) << c.what;
    EXPECT_FALSE(l.too_small) << c.what;
  }
}

TEST(TerminalPicture, ATerminalTooSmallForAUsefulPictureSaysWhatWouldDo) {
  const capabilities sextants{graphics::symbols, true, true},
      halves{graphics::symbols, true, false};
  for (const auto& [caps, size] : std::vector<std::pair<capabilities, terminal_size>>{
           {sextants, {40, 12}}, {sextants, {200, 15}}, {halves, {80, 25}}}) {
    auto l = plan_layout(caps, size);
    ASSERT_TRUE(l.too_small) << size.cols << "x" << size.rows;
    // The size it asks for is enough, on each axis just so.
    EXPECT_FALSE(plan_layout(caps, {l.need_cols, l.need_rows}).too_small);
    EXPECT_TRUE(plan_layout(caps, {l.need_cols - 1, 1000}).too_small);
    EXPECT_TRUE(plan_layout(caps, {1000, l.need_rows - 1}).too_small);
    std::string screen = too_small_screen(l);
    EXPECT_NE(screen.find(std::to_string(l.need_cols) + " x " + std::to_string(l.need_rows)),
              std::string::npos);
  }
  // The smallest common terminal is big enough.
  EXPECT_FALSE(plan_layout(sextants, {80, 24}).too_small);
}

TEST(TerminalPicture, EveryCellOfTwoColoursIsDrawnExactlyAndNoneInOtherColours) {
  for (const auto& caps :
       {capabilities{graphics::symbols, true, true}, capabilities{graphics::symbols, false, true},
        capabilities{graphics::symbols, true, false}}) {
    int dots = caps.sextants ? 6 : 2;
    int wrong = 0;
    for (int pattern = 0; pattern < 1 << (2 * dots); ++pattern) {
      auto s = symbol_for(caps, pattern);
      terminal_test::screen_model model(1, 1);
      model.feed(s.text);
      auto bits = lit_dots(model.at(0, 0).ch, caps.sextants);
      int flag = caps.truecolor ? 0 : terminal_test::indexed;
      int fg = cga_code(s.fg + flag, caps.truecolor, false);
      int bg = cga_code(s.bg + flag, caps.truecolor, true);
      bool seen[4] = {};
      for (int d = 0; d < dots; ++d) seen[pattern >> (2 * d) & 3] = true;
      int colours = seen[0] + seen[1] + seen[2] + seen[3];
      bool right = bits.has_value() && fg >= 0 && bg >= 0;
      for (int d = 0; right && colours <= 2 && d < dots; ++d)
        right = (*bits >> d & 1 ? fg : bg) == (pattern >> (2 * d) & 3);
      if (!right && ++wrong <= 5)
        ADD_FAILURE() << "pattern " << pattern << " (" << colours << " colours) in "
                      << (caps.truecolor ? "24-bit" : "256") << " colours";
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(TerminalPicture, ADotOfManyPixelsKeepsALoneLitOrDarkOne) {
  // 80 x 24 cells: 128 x 72 dots for 320 x 200 pixels.
  static std::uint8_t codes[screen_height][screen_width];
  const platform::area picture{0, 0, 128, 72};
  std::uint8_t row[128];
  for (int fill : {0, 3}) {
    for (auto [x, y] : {std::pair{0, 0}, {7, 13}, {161, 99}, {319, 199}, {100, 150}}) {
      std::memset(codes, fill, sizeof codes);
      int lone = fill == 0 ? 2 : 0;
      codes[y][x] = static_cast<std::uint8_t>(lone);
      int found = 0;
      for (int dy = 0; dy < picture.h; ++dy) {
        platform::term::sample_dots(codes, picture, dy, row);
        for (int dx = 0; dx < picture.w; ++dx) found += row[dx] == lone;
      }
      EXPECT_EQ(found, 1) << "fill " << fill << " at " << x << "," << y;
    }
  }
}

// A picture in the video memory's layout: a few blocks and many single
// pixels, as the game's screens have.
std::vector<std::uint8_t> test_picture(unsigned seed) {
  std::vector<std::uint8_t> picture(video_size, 0);
  std::mt19937 random(seed);
  auto set = [&](int x, int y, int colour) {
    auto& byte = picture[platform::video_offset(x, y)];
    int shift = 2 * (3 - (x & 3));
    byte = static_cast<std::uint8_t>((byte & ~(3 << shift)) | colour << shift);
  };
  for (int i = 0; i < 300; ++i)
    set(static_cast<int>(random() % 320), static_cast<int>(random() % 200),
        static_cast<int>(random() % 3 + 1));
  for (int y = 60; y < 90; ++y) {
    for (int x = 200; x < 260; ++x) set(x, y, (x / 10 + y / 10) % 4);
  }
  return picture;
}

std::bitset<screen_height> rows_changed(const std::vector<std::uint8_t>& a,
                                        const std::vector<std::uint8_t>& b) {
  std::bitset<screen_height> changed;
  for (int y = 0; y < screen_height; ++y) {
    unsigned row = platform::video_offset(0, y);
    changed[static_cast<std::size_t>(y)] = std::memcmp(&a[row], &b[row], 80) != 0;
  }
  return changed;
}

TEST(TerminalPicture, EachPictureSendsOnlyTheCellsThatChanged) {
  for (const auto& [caps, size] : std::vector<std::pair<capabilities, terminal_size>>{
           {{graphics::symbols, true, true}, {200, 60}},
           {{graphics::symbols, false, true}, {80, 24}},
           {{graphics::symbols, true, false}, {170, 60}}}) {
    auto l = plan_layout(caps, size);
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
    // A star moves a pixel, and one appears.
    auto next = first;
    next[platform::video_offset(20, 30)] ^= 0xC0;
    next[platform::video_offset(21, 30)] ^= 0x30;
    next[platform::video_offset(300, 199)] = 0x03;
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
    terminal_test::screen_model fresh(size.cols, size.rows);
    fresh.feed(again);
    EXPECT_EQ(terminal_test::differences(terminal_test::screen_dots(fresh, l, caps),
                                         terminal_test::expected_dots(next.data(), l), true),
              0);
  }
}

// The images in what was sent: their width and height in pixels.
std::vector<std::pair<int, int>> images(const std::string& sent, graphics mode) {
  std::regex form(mode == graphics::kitty ? "\x1b_Ga=T,f=32,s=([0-9]+),v=([0-9]+)"
                                          : "\x1bP0;1;0q\"1;1;([0-9]+);([0-9]+)");
  std::vector<std::pair<int, int>> found;
  for (std::sregex_iterator it(sent.begin(), sent.end(), form), end; it != end; ++it)
    found.emplace_back(std::stoi((*it)[1]), std::stoi((*it)[2]));
  return found;
}

TEST(TerminalPicture, ProtocolImagesAreTilesOfCellsAndOnlyChangedOnesAreSent) {
  struct protocol_case {
    graphics mode;
    terminal_size size;
    // Bands of rows, their height in pixels of the image and the last one's.
    int bands, height, last_height;
  };
  for (const auto& c :
       std::vector<protocol_case>{// Kitty scales the images: two dots a pixel of the PC will do.
                                  {graphics::kitty, {100, 25, 1000, 500}, 25, 16, 16},
                                  {graphics::kitty, {200, 60, 2000, 1200}, 60, 7, 7},
                                  // Sixel images are the screen's pixels, in bands of 6: three rows
                                  // of 20 pixels, or of 16; the last one ends with the picture.
                                  {graphics::sixel, {100, 25, 1000, 500}, 8, 60, 60},
                                  {graphics::sixel, {80, 30, 640, 480}, 10, 48, 30}}) {
    capabilities caps{c.mode, true, true};
    auto l = plan_layout(caps, c.size);
    painter paint(caps, l);
    auto first = test_picture(2);
    std::string all;
    paint.forget(all);
    paint.paint(first.data(), std::bitset<screen_height>().set(), all);
    auto whole = images(all, c.mode);
    int cells = l.end_col - l.first_col, tiles = (cells + 7) / 8;
    ASSERT_EQ(static_cast<int>(whole.size()), c.bands * tiles);
    for (std::size_t i = 0; i < whole.size(); ++i) {
      bool last_tile = static_cast<int>(i) % tiles == tiles - 1;
      bool last_band = static_cast<int>(i) >= (c.bands - 1) * tiles;
      EXPECT_EQ(whole[i].first, (last_tile ? cells - 8 * (tiles - 1) : 8) * l.dot_cols) << i;
      EXPECT_EQ(whole[i].second, last_band ? c.last_height : c.height) << i;
    }
    auto next = first;
    next[platform::video_offset(100, 100)] ^= 0xC0;
    std::string step;
    paint.paint(next.data(), rows_changed(first, next), step);
    EXPECT_EQ(images(step, c.mode).size(), 1u);
  }
}

} // namespace
