// Where the full screen's note goes: in a bar beside the picture when one
// has room, the text at the largest scale that fits, never over the picture
// while a bar will do.
#include <gtest/gtest.h>

#include <string>

#include "platform/hosts/window/display.h"

namespace {

struct note_case {
  const char* what;
  int width, height;
  std::string text;
  int strip_top, strip_bottom; // the rows that the strip must lie in
  int scale;                   // of the letters
};

TEST(Note, GoesInABarWhenOneHasRoomAndFitsAcross) {
  const std::string saved = "saved /home/player/Pictures/Gridfall/gridfall-20250101-120000.png";
  const std::vector<note_case> cases = {
      // 1280 x 960 and bars of 32 rows: the bar below, letters twice as large.
      {"5 : 4", 1280, 1024, saved, 992, 1024, 2},
      // Bars beside the picture only: over the picture's bottom edge.
      {"16 : 9", 1920, 1080, saved, 1070, 1080, 1},
      {"4 : 3", 1024, 768, saved, 758, 768, 1},
      // Bars of 30 rows above and below a picture of 1000 x 750: a short
      // text three times as large.
      {"a tall window", 1000, 810, "saved a.png", 780, 810, 3},
  };
  for (const auto& c : cases) {
    platform::scaled_picture scaled;
    platform::scale_place(scaled, c.width, c.height, platform::scaling::sharp);
    auto marks = platform::mark_note(scaled, c.text);
    EXPECT_GE(marks.strip.y, c.strip_top) << c.what;
    EXPECT_LE(marks.strip.y + marks.strip.h, c.strip_bottom) << c.what;
    ASSERT_FALSE(marks.lit.empty()) << c.what;
    for (const auto& r : marks.lit) {
      EXPECT_EQ(r.w, c.scale) << c.what;
      EXPECT_GE(r.x, 0) << c.what;
      EXPECT_LE(r.x + r.w, c.width) << c.what;
      EXPECT_GE(r.y, marks.strip.y) << c.what;
      EXPECT_LE(r.y + r.h, marks.strip.y + marks.strip.h) << c.what;
    }
  }
}

TEST(Note, TooLongForTheWindowKeepsItsEndAndNoneIsNothing) {
  platform::scaled_picture scaled;
  platform::scale_place(scaled, 320, 240, platform::scaling::sharp);
  auto marks = platform::mark_note(scaled, "saved " + std::string(100, 'x') + "/shot.png");
  ASSERT_FALSE(marks.lit.empty());
  for (const auto& r : marks.lit) EXPECT_LE(r.x + r.w, 320);
  EXPECT_TRUE(platform::mark_note(scaled, "").lit.empty());
}

} // namespace
