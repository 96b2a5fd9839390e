// Where the picture goes: the 4 : 3 fit and the whole-number factors nearest
// the monitor's 5 : 6 pixel.
#include <gtest/gtest.h>

#include "platform/hosts/shared/fit.h"

using namespace platform;

TEST(Fit, PictureKeepsTheTubesShapeCentredWithBars) {
  struct row {
    int width, height;
    bool integer_scale;
    area place;
  };
  const row rows[] = {
      {960, 720, false, {0, 0, 960, 720}},       // the default window: no bars
      {1280, 1024, false, {0, 32, 1280, 960}},   // a 5 : 4 screen: bars above and below
      {1920, 1080, false, {240, 0, 1440, 1080}}, // a wide screen: bars at the sides
      {1000, 1000, false, {0, 125, 1000, 750}},
      {1000, 1000, true, {20, 140, 960, 720}},  // three times 320 x 240
      {1919, 1080, true, {319, 60, 1280, 960}}, // four times
      {320, 240, true, {0, 0, 320, 240}},
      {320, 200, false, {26, 0, 267, 200}}, // smaller than once: scaled down all the same
      {320, 200, true, {26, 0, 267, 200}},
      {1, 1, false, {0, 0, 1, 1}},
      {0, -5, false, {0, 0, 1, 1}}, // a display with no size yet
  };
  for (const auto& r : rows) {
    area got = fit_picture(r.width, r.height, r.integer_scale);
    EXPECT_EQ(got, r.place) << r.width << " x " << r.height << (r.integer_scale ? " whole" : "")
                            << ": got " << got.x << ", " << got.y << ", " << got.w << " x "
                            << got.h;
  }
}
namespace {

using platform::area;
using platform::factors;

TEST(Fit, WholeNumberFactorsAreTheFittingPairNearestFiveBySix) {
  struct fit_case {
    int width, height;
    factors want;
    area place;
  };
  // clang-format off
  const fit_case cases[] = {
    // 3 x 3 (1 : 1) is nearer 5 : 6 than 2 x 3 (2 : 3); 3 x 4 does not fit.
    { 960,  720, {3, 3}, {  0,  60,  960,  600}},
    {1280, 1024, {4, 5}, {  0,  12, 1280, 1000}},
    {1600, 1200, {5, 6}, {  0,   0, 1600, 1200}},
    // 4 x 5 rather than the larger 5 x 5 or the 6 x 5 that fit.
    {1920, 1080, {4, 5}, {320,  40, 1280, 1000}},
    { 320,  240, {1, 1}, {  0,  20,  320,  200}},
    { 700,  500, {2, 2}, { 30,  50,  640,  400}},
  };
  // clang-format on
  for (const auto& c : cases) {
    EXPECT_EQ(platform::integer_factors(c.width, c.height), c.want) << c.width << "x" << c.height;
    EXPECT_EQ(platform::fit_integer(c.width, c.height), c.place) << c.width << "x" << c.height;
  }
  // Smaller than the picture itself: the 4 : 3 fit, scaled down.
  EXPECT_EQ(platform::fit_integer(200, 150), platform::fit_picture(200, 150, false));
}

} // namespace
