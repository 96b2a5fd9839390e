// Where the picture goes on a display of any size.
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
