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
  };
  std::mt19937 random(16);
  for (const auto& c : cases) {
    const char* names[] = {"sharp", "integer", "nearest"};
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

} // namespace
