// Where the full screen's note goes: in a bar beside the picture, the text at
// the largest scale that fits, and never over the picture; where the picture
// leaves no bar, it makes room for one while the note shows.
#include <gtest/gtest.h>

#include <string>

#include "platform/hosts/window/display.h"

namespace {

bool overlaps(const platform::window_rect& r, const platform::area& a) {
  return r.x < a.x + a.w && a.x < r.x + r.w && r.y < a.y + a.h && a.y < r.y + r.h;
}

struct note_case {
  const char* what;
  int width, height;
  platform::scaling mode;
  std::string text;
  platform::window_rect within; // where the strip must lie
  int scale;                    // of the letters
  int room;                     // the rows that the picture makes room with
};

TEST(Note, GoesInABarBesideThePictureAndNeverOverIt) {
  using platform::scaling;
  const std::string saved = "saved /home/player/Pictures/Gridfall/gridfall-20250101-120000.png";
  const std::vector<note_case> cases = {
      // 1280 x 960 and bars of 32 rows: the bar below, letters twice as large.
      {"5 : 4", 1280, 1024, scaling::sharp, saved, {0, 992, 1280, 32}, 2, 0},
      // 1440 x 1080 and bars of 240 columns: the right one, in three lines.
      {"16 : 9", 1920, 1080, scaling::sharp, saved, {1680, 0, 240, 1080}, 1, 0},
      {"16 : 10", 1920, 1200, scaling::nearest, saved, {1760, 0, 160, 1200}, 1, 0},
      // A short text in a wide bar: larger.
      {"16 : 9, a short text",
       1920,
       1080,
       scaling::sharp,
       "saved a.png",
       {1680, 0, 240, 1080},
       2,
       0},
      // Whole-number scaling leaves bars all round: 1600 x 1000 (5 x 5) in
      // 1920 x 1080, bars of 40 rows: letters three times as large.
      {"16 : 9, integer", 1920, 1080, scaling::integer, saved, {0, 1040, 1920, 40}, 3, 0},
      // No bar: the picture is 1010 x 758 for the while, the note below it.
      {"4 : 3", 1024, 768, scaling::sharp, saved, {0, 758, 1024, 10}, 1, 10},
      {"4 : 3, nearest", 1600, 1200, scaling::nearest, saved, {0, 1190, 1600, 10}, 1, 10},
      // Bars of 30 rows above and below a picture of 1000 x 750: a short
      // text three times as large.
      {"a tall window", 1000, 810, scaling::sharp, "saved a.png", {0, 780, 1000, 30}, 3, 0},
  };
  for (const auto& c : cases) {
    platform::scaled_picture scaled, plain;
    platform::scale_place(plain, c.width, c.height, c.mode);
    EXPECT_EQ(platform::place_picture(scaled, c.width, c.height, c.mode, c.text), c.room) << c.what;
    EXPECT_EQ(scaled.width, c.width) << c.what;
    EXPECT_EQ(scaled.height, c.height) << c.what;
    if (c.room == 0) {
      EXPECT_EQ(scaled.place.w, plain.place.w) << c.what << ": the picture is placed as ever";
      EXPECT_EQ(scaled.place.y, plain.place.y) << c.what;
    } else {
      EXPECT_EQ(scaled.place.h, c.height - c.room) << c.what;
      EXPECT_EQ(scaled.place.y, 0) << c.what;
    }
    auto marks = platform::mark_note(scaled, c.text);
    EXPECT_FALSE(overlaps(marks.strip, scaled.place)) << c.what;
    EXPECT_GE(marks.strip.x, c.within.x) << c.what;
    EXPECT_GE(marks.strip.y, c.within.y) << c.what;
    EXPECT_LE(marks.strip.x + marks.strip.w, c.within.x + c.within.w) << c.what;
    EXPECT_LE(marks.strip.y + marks.strip.h, c.within.y + c.within.h) << c.what;
    ASSERT_FALSE(marks.lit.empty()) << c.what;
    for (const auto& r : marks.lit) {
      EXPECT_EQ(r.w, c.scale) << c.what;
      EXPECT_GE(r.x, marks.strip.x) << c.what;
      EXPECT_LE(r.x + r.w, marks.strip.x + marks.strip.w) << c.what;
      EXPECT_GE(r.y, marks.strip.y) << c.what;
      EXPECT_LE(r.y + r.h, marks.strip.y + marks.strip.h) << c.what;
    }
    // Without a note, the picture is placed as ever.
    EXPECT_EQ(platform::place_picture(scaled, c.width, c.height, c.mode, ""), 0) << c.what;
    EXPECT_EQ(scaled.place.h, plain.place.h) << c.what;
  }
}

TEST(Note, BesideThePictureItIsBrokenIntoLinesThatKeepEveryLetter) {
  platform::scaled_picture scaled;
  const std::string text = "saved /home/player/Pictures/Gridfall/gridfall-20250101-120000.png";
  platform::place_picture(scaled, 1920, 1080, platform::scaling::sharp, text);
  auto marks = platform::mark_note(scaled, text);
  // Three lines of letters 8 pixels wide: the lit pixels of all of them,
  // line by line, count as many as those of the text on one line.
  platform::scaled_picture wide;
  platform::scale_place(wide, 4000, 3000, platform::scaling::sharp);
  auto one_line = platform::mark_note(wide, text);
  EXPECT_EQ(marks.lit.size(), one_line.lit.size());
  EXPECT_EQ(marks.strip.h, 30);
}

TEST(Note, TooLongForTheWindowKeepsItsEndAndNoneIsNothing) {
  platform::scaled_picture scaled;
  platform::place_picture(scaled, 320, 240, platform::scaling::sharp, "x");
  auto marks = platform::mark_note(scaled, "saved " + std::string(100, 'x') + "/shot.png");
  ASSERT_FALSE(marks.lit.empty());
  for (const auto& r : marks.lit) EXPECT_LE(r.x + r.w, 320);
  EXPECT_TRUE(platform::mark_note(scaled, "").lit.empty());
}

} // namespace
