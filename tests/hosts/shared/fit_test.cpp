// Where the picture goes: the 4 : 3 fit and the whole-number factors nearest
// the monitor's 5 : 6 pixel.
#include <gtest/gtest.h>

#include "platform/hosts/shared/fit.h"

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
