// The hosts' scaler: what a refresh scales again, a part at a time, is what
// the whole picture scales to, and the sharp scaling gives every CGA column
// and row the same weight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/hosts/shared/scale.h"
#include "platform/pc/video.h"

using namespace platform;

namespace {

// The picture's pixels at their place: from the scaler's own pixels, or from
// the display that it was scaled into.
std::vector<std::uint32_t> place_pixels(const scaled_picture& s) {
  std::vector<std::uint32_t> got;
  for (int y = 0; y < s.place.h; ++y) {
    const std::uint32_t* row = s.out + static_cast<std::size_t>(y) * s.out_pitch;
    got.insert(got.end(), row, row + s.place.w);
  }
  return got;
}

// Changes of the kinds a game makes: a pixel, a run of bytes with gaps in
// it, a whole row, and one pixel in each of many rows (the columns of a
// rectangle).
void change(std::uint8_t* picture, std::mt19937& random) {
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  auto set_byte = [&](int b, int y) {
    picture[video_offset(4 * b, y)] = static_cast<std::uint8_t>(random());
  };
  int y = pick(screen_height), b = pick(screen_width / 4);
  switch (pick(4)) {
  case 0: {
    int x = pick(screen_width);
    picture[video_offset(x, y)] ^= static_cast<std::uint8_t>(1 + pick(3)) << 2 * (3 - x % 4);
    break;
  }
  case 1:
    for (int i = b; i < std::min(b + 12, screen_width / 4); i += 1 + pick(3)) set_byte(i, y);
    break;
  case 2:
    for (int i = 0; i < screen_width / 4; ++i) set_byte(i, y);
    break;
  default:
    for (int row = y; row < std::min(y + 40, screen_height); ++row) set_byte(b, row);
  }
}

TEST(Scale, ARefreshOfWhatChangedGivesThePictureScaledWhole) {
  struct size_case {
    scaling mode;
    int width, height;
    bool into_display; // scaled straight into a display's pixels, 7 pixels of slack a row
  };
  const std::vector<size_case> cases = {
      {scaling::sharp, 960, 720, false},  // three times across, 3.6 down
      {scaling::sharp, 641, 481, false},  // no whole factor either way
      {scaling::sharp, 1280, 720, true},  // bars at the sides
      {scaling::sharp, 200, 150, false},  // smaller than the picture: nearest
      {scaling::nearest, 641, 481, true}, // rows and columns of two widths
      {scaling::integer, 700, 500, false},
      {scaling::integer, 300, 200, false}, // too small for a whole factor
      {scaling::crt, 960, 720, true},      // three window rows a CGA row
      {scaling::crt, 641, 481, false},     // two
      {scaling::crt, 500, 300, false},     // one: no room for the lines
  };
  std::mt19937 random(16);
  for (const auto& c : cases) {
    const char* names[] = {"sharp", "integer", "nearest", "crt"};
    std::string what = std::string(names[static_cast<int>(c.mode)]) + " at " +
                       std::to_string(c.width) + " x " + std::to_string(c.height);
    std::vector<std::uint8_t> picture(video_size);
    for (auto& byte : picture) byte = static_cast<std::uint8_t>(random());
    std::size_t pitch = static_cast<std::size_t>(c.width) + 7;
    std::vector<std::uint32_t> display(pitch * static_cast<std::size_t>(c.height), 0xABCDEF);
    scaled_picture live;
    if (c.into_display) {
      scale_place(live, c.width, c.height, c.mode, display.data(), pitch);
    } else {
      scale_place(live, c.width, c.height, c.mode);
    }
    scale_update(live, picture.data(), true);
    for (int step = 0; step < 20; ++step) {
      auto before = place_pixels(live);
      int changes = 1 + static_cast<int>(random() % 4);
      for (int i = 0; i < changes; ++i) change(picture.data(), random);
      auto rects = scale_update(live, picture.data(), false);
      auto after = place_pixels(live);

      scaled_picture whole;
      scale_place(whole, c.width, c.height, c.mode);
      scale_update(whole, picture.data(), true);
      auto want = place_pixels(whole);
      auto wrong = std::mismatch(after.begin(), after.end(), want.begin()).first - after.begin();
      ASSERT_EQ(wrong, static_cast<long>(after.size()))
          << what << ", step " << step << ": wrong from pixel " << wrong % live.place.w << ", "
          << wrong / live.place.w;
      // Every pixel that changed is inside a rectangle handed on to be sent.
      std::vector<bool> sent(after.size());
      for (const auto& r : rects) {
        for (int y = r.y; y < r.y + r.h; ++y) {
          for (int x = r.x; x < r.x + r.w; ++x)
            sent[static_cast<std::size_t>(y - live.place.y) * live.place.w + x - live.place.x] =
                true;
        }
      }
      for (std::size_t i = 0; i < after.size(); ++i)
        ASSERT_TRUE(after[i] == before[i] || sent[i])
            << what << ", step " << step << ", pixel " << i % live.place.w << ", "
            << i / live.place.w;
    }
    // Outside its place the scaler leaves the display's pixels alone.
    if (c.into_display) {
      const area& p = live.place;
      int touched = 0;
      for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < static_cast<int>(pitch); ++x) {
          bool inside = x >= p.x && x < p.x + p.w && y >= p.y && y < p.y + p.h;
          touched += !inside && display[static_cast<std::size_t>(y) * pitch + x] != 0xABCDEF;
        }
      }
      EXPECT_EQ(touched, 0) << what;
    }
  }
}

TEST(Scale, SharpGivesEveryColumnAndRowItsShareAndSoftensAnEdgeByOnePixelAtMost) {
  for (auto [source, shown] :
       {std::pair{320, 1000}, {320, 1440}, {200, 750}, {200, 1080}, {320, 320}, {200, 601}}) {
    auto axis = scale_axis(source, shown, scaling::sharp);
    // The weight of each CGA pixel in 1 / 256 of a display pixel.
    std::vector<int> weight(static_cast<std::size_t>(source));
    int mixed = 0, mixed_in_a_row = 0;
    for (int i = 0; i < shown; ++i) {
      int first = axis.first[i], mix = axis.mix[i];
      weight[first] += 256 - mix;
      if (mix > 0) weight[first + 1] += mix;
      mixed_in_a_row = mix > 0 ? mixed_in_a_row + 1 : 0;
      mixed = std::max(mixed, mixed_in_a_row);
    }
    for (int j = 0; j < source; ++j)
      EXPECT_NEAR(weight[j], 256.0 * shown / source, 1.0)
          << source << " over " << shown << ", pixel " << j;
    EXPECT_LE(mixed, 1) << source << " over " << shown;
  }
}

// In crt every CGA row takes the same whole number of window rows at every
// window size, the last of them a scan line darker than the rest, which
// glows with the rows on both sides of it; across, a lit pixel glows into
// its neighbours.
TEST(Scale, CrtGivesEveryRowTheSameHeightAndAScanLineBetweenRows) {
  struct size_case {
    int width, height, rows;
  };
  const size_case cases[] = {{640, 480, 2}, {960, 720, 3},  {1280, 1024, 4}, {1920, 1080, 5},
                             {641, 481, 2}, {1000, 600, 3}, {400, 399, 1},   {3840, 2160, 10}};
  // Every other CGA row white, the rest black, and one white pixel.
  std::vector<std::uint8_t> picture(video_size, 0);
  for (int y = 0; y < screen_height; y += 2) {
    for (int x = 0; x < screen_width; x += 4) picture[video_offset(x, y)] = 0xFF;
  }
  picture[video_offset(160, 101)] = 0x03 << 4; // x = 161, row 101
  for (const auto& c : cases) {
    std::string what = std::to_string(c.width) + " x " + std::to_string(c.height);
    scaled_picture s;
    scale_place(s, c.width, c.height, scaling::crt);
    scale_update(s, picture.data(), true);
    EXPECT_EQ(s.place.h, screen_height * c.rows) << what;
    EXPECT_LE(s.place.w, c.width) << what;
    EXPECT_NEAR(s.place.w * 3, s.place.h * 4, 3) << what;
    // The middle column, down: the same pattern under every CGA row.
    int x = s.place.w / 4;
    auto at = [&](int col, int y) {
      return s.out[static_cast<std::size_t>(y) * s.out_pitch + col];
    };
    // (The last scan line has no row below it to glow with.)
    for (int y = 0; y + 2 * c.rows < s.place.h; y += 2 * c.rows) {
      for (int t = 0; t < 2 * c.rows; ++t)
        ASSERT_EQ(at(x, y + t), at(x, t)) << what << ", window row " << y + t;
    }
    if (c.rows == 1) continue;
    // The white row: bright rows, then its scan line, lit by the glow but
    // far darker; the black row's scan line glows a little too.
    std::uint32_t bright = at(x, (c.rows - 1) / 2) & 0xFF, line = at(x, c.rows - 1) & 0xFF,
                  dark_line = at(x, 2 * c.rows - 1) & 0xFF;
    EXPECT_GE(bright, 0xE0u) << what;
    EXPECT_GT(line, 0u) << what;
    EXPECT_LT(line, bright / 3) << what;
    EXPECT_EQ(dark_line, line) << what << ": the scan lines glow with both rows";
    EXPECT_EQ(at(x, c.rows) & 0xFF, 0u) << what << ": a black row is black";
    // The lone pixel glows into the window pixels beside it.
    int px = static_cast<int>((161.5 * s.place.w) / screen_width),
        py = 101 * c.rows + (c.rows - 1) / 2;
    int lit_beside = 0;
    for (int dx = -4; dx <= 4; ++dx) lit_beside += (at(px + dx, py) & 0xFF) > 0;
    EXPECT_GT(lit_beside, s.place.w / screen_width) << what;
  }
}

} // namespace
