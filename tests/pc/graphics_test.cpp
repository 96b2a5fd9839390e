#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/pc/font.h"
#include "platform/pc/graphics.h"
#include "platform/pc/video.h"
#include "tests/draw/screen.h"

using namespace platform;

namespace {

// A busy background: the cube's kind of grid in colour 1.
void grid_screen() {
  video_reset();
  for (int y = 0; y < screen_height; ++y)
    for (int x = 0; x < screen_width; ++x)
      if (x % 2 == 0 || y % 2 == 0) {
        auto& byte = video_memory[video_offset(x, y)];
        byte = static_cast<std::uint8_t>(byte | 1 << 2 * (3 - (x & 3)));
      }
}

} // namespace

TEST(Graphics, ClearDeviceBlanksTheWholeScreen) {
  drawtest::fill_screen(3);
  cleardevice();
  EXPECT_TRUE(drawtest::screen_is(drawtest::picture::filled(0)));
}

TEST(Graphics, TextSetsOnlyStrokePixelsInTheDrawingColour) {
  drawtest::fill_screen(1);
  setcolor(2);
  outtextxy(10, 20, "Ag");
  EXPECT_EQ(getcolor(), 2);
  for (int y = 0; y < screen_height; ++y)
    for (int x = 0; x < screen_width; ++x) {
      int expected = 1;
      int cell = (x - 10) / 8;
      if (x >= 10 && x < 26 && y >= 20 && y < 28 &&
          (glyph("Ag"[cell])[y - 20] & 0x80 >> (x - 10) % 8))
        expected = 2;
      ASSERT_EQ(pixel(x, y), expected) << x << "," << y;
    }
}

TEST(Graphics, TextAndImagesClipAtEveryEdge) {
  video_reset();
  setcolor(3);
  // Partly and wholly off the screen on every side; nothing wraps to a
  // neighbouring line and nothing outside the picture is touched.
  for (auto [x, y] :
       {std::pair{-12, 5}, {314, 5}, {100, -5}, {100, 196}, {-400, -400}, {32000, 32000}})
    outtextxy(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), "WWWW");
  for (int y = 0; y < screen_height; ++y) {
    EXPECT_EQ(pixel(0, y) != 0 && y >= 13, false) << "text wrapped onto the left edge at " << y;
  }
  std::vector<std::uint8_t> image(imagesize(0, 0, 9, 9));
  getimage(-5, -5, 4, 4, image.data()); // the off-screen part reads as 0
  video_reset();
  drawtest::fill_screen(0);
  std::vector<std::uint8_t> block(imagesize(0, 0, 19, 19));
  drawtest::fill_screen(3);
  getimage(0, 0, 19, 19, block.data());
  video_reset();
  putimage(310, 190, block.data(), 0);
  putimage(-10, -10, block.data(), 0);
  for (int y = 0; y < screen_height; ++y)
    for (int x = 0; x < screen_width; ++x) {
      bool inside = (x >= 310 && y >= 190) || (x < 10 && y < 10);
      ASSERT_EQ(pixel(x, y), inside ? 3 : 0) << x << "," << y;
    }
}

TEST(Graphics, SavedImagesRestoreExactlyAndFitTheirSize) {
  grid_screen();
  setcolor(2);
  outtextxy(72, 50, "saved");
  auto before = drawtest::screen();
  for (auto [l, t, r, b] :
       {std::array{70, 45, 280, 115}, {250, 30, 298, 78}, {0, 0, 319, 199}, {5, 5, 5, 5}}) {
    // The buffer is exactly imagesize bytes: the sanitizer sees any overrun.
    std::vector<std::uint8_t> image(
        imagesize(static_cast<std::int16_t>(l), static_cast<std::int16_t>(t),
                  static_cast<std::int16_t>(r), static_cast<std::int16_t>(b)));
    getimage(static_cast<std::int16_t>(l), static_cast<std::int16_t>(t),
             static_cast<std::int16_t>(r), static_cast<std::int16_t>(b), image.data());
    cleardevice();
    putimage(static_cast<std::int16_t>(l), static_cast<std::int16_t>(t), image.data(), 0);
    auto after = drawtest::screen();
    for (int y = 0; y < screen_height; ++y)
      for (int x = 0; x < screen_width; ++x) {
        bool inside = x >= l && x <= r && y >= t && y <= b;
        ASSERT_EQ(after.at(x, y), inside ? before.at(x, y) : 0);
      }
    grid_screen();
    setcolor(2);
    outtextxy(72, 50, "saved");
  }
}

// A disc drawn with circle and floodfill, as a burst is, stays inside the
// circle's box wherever it stands and whatever lies under it.
TEST(Graphics, FloodFillNeverLeaksThroughACircle) {
  for (bool busy : {false, true}) {
    for (int radius : {1, 2, 3, 5, 10, 17, 40}) {
      for (auto [x, y] : {std::pair{160, 100},
                          {0, 0},
                          {319, 199},
                          {5, 3},
                          {315, 100},
                          {160, 0},
                          {160, 199},
                          {2, 197}}) {
        busy ? grid_screen() : video_reset();
        auto before = drawtest::screen();
        setcolor(2);
        circle(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
               static_cast<std::int16_t>(radius));
        setfillstyle(1, 2);
        floodfill(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 2);
        auto after = drawtest::screen();
        for (int py = 0; py < screen_height; ++py) {
          for (int px = 0; px < screen_width; ++px) {
            bool in_box = std::abs(px - x) <= radius && std::abs(py - y) <= radius;
            if (in_box) continue;
            ASSERT_EQ(after.at(px, py), before.at(px, py))
                << "leak at " << px << "," << py << " from a circle of " << radius << " at " << x
                << "," << y << (busy ? " over a grid" : "");
          }
        }
        if (radius >= 2) {
          EXPECT_EQ(pixel(x, y), 2) << radius << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(Graphics, FillErasesTheDiscItDrew) {
  grid_screen();
  setcolor(2);
  circle(100, 100, 10);
  setfillstyle(1, 2);
  floodfill(100, 100, 2);
  setcolor(0);
  circle(100, 100, 10);
  setfillstyle(1, 0);
  floodfill(100, 100, 0);
  // Every pixel that the disc covered is now the background.
  for (int y = 90; y <= 110; ++y)
    for (int x = 90; x <= 110; ++x) EXPECT_NE(pixel(x, y), 2) << x << "," << y;
  EXPECT_EQ(pixel(100, 100), 0);
  EXPECT_EQ(pixel(95, 100), 0);
}

TEST(Graphics, FloodFillCoversTheWholeScreenWithoutRecursion) {
  video_reset();
  setfillstyle(1, 3);
  floodfill(160, 100, 2);
  EXPECT_TRUE(drawtest::screen_is(drawtest::picture::filled(3)));
  // A seed on the border colour, or off the screen, paints nothing.
  setfillstyle(1, 1);
  floodfill(10, 10, 3);
  floodfill(-1, 10, 0);
  floodfill(10, 200, 0);
  EXPECT_TRUE(drawtest::screen_is(drawtest::picture::filled(3)));
}

TEST(Graphics, CircleOutlinesAreSymmetricAndRoundOnTheTube) {
  video_reset();
  setcolor(1);
  circle(160, 100, 10);
  // Ten pixels each way across, five sixths of that (8) up and down.
  EXPECT_EQ(pixel(170, 100), 1);
  EXPECT_EQ(pixel(150, 100), 1);
  EXPECT_EQ(pixel(160, 92), 1);
  EXPECT_EQ(pixel(160, 108), 1);
  EXPECT_EQ(pixel(160, 91), 0);
  for (int y = 80; y <= 120; ++y)
    for (int x = 140; x <= 180; ++x) {
      EXPECT_EQ(pixel(x, y), pixel(320 - x, y));
      EXPECT_EQ(pixel(x, y), pixel(x, 200 - y));
    }
}

// The block routines work a byte at a time; what they leave must be what the
// same pixels written one at a time, left to right and top to bottom, would
// leave: the picture, what the next refresh shows, the bytes marked as
// touched, and the accesses charged to the emulated PC.
TEST(Graphics, BlockRoutinesLeaveWhatPixelByPixelWritesWould) {
  struct state {
    std::vector<std::uint8_t> memory, lit;
    std::vector<std::uint64_t> touched;
    std::uint64_t accesses;
    bool operator==(const state&) const = default;
  };
  auto now = [] {
    return state{{video_memory, video_memory + video_size},
                 {video_lit, video_lit + video_size},
                 {std::begin(video_touched), std::end(video_touched)},
                 video_accesses};
  };
  std::mt19937 random(11);
  auto scramble = [&] {
    for (int i = 0; i < video_size; ++i) {
      video_memory[i] = static_cast<std::uint8_t>(random());
      video_lit[i] = static_cast<std::uint8_t>(random());
    }
    std::memset(video_touched, 0, sizeof video_touched);
  };
  // One pixel as the library's pixel routines set it: a read, and a write.
  auto put = [](int x, int y, int colour) {
    unsigned at = video_offset(x, y);
    int shift = 2 * (3 - (x & 3));
    auto byte = video_read(at);
    video_write(at, static_cast<std::uint8_t>((byte & ~(3 << shift)) | colour << shift));
  };
  // With the refresh bookkeeping and without it (a host that shows nothing).
  for (int round = 0; round < 800; ++round) {
    video_tracking = round % 2 == 0;
    int width = 1 + static_cast<int>(random() % 60), height = 1 + static_cast<int>(random() % 9);
    auto left = static_cast<std::int16_t>(static_cast<int>(random() % 400) - 60);
    auto top = static_cast<std::int16_t>(static_cast<int>(random() % 240) - 20);
    auto op = static_cast<std::int16_t>(random() % 5);
    scramble();
    std::vector<std::uint8_t> image(imagesize(0, 0, static_cast<std::int16_t>(width - 1),
                                              static_cast<std::int16_t>(height - 1)));
    getimage(0, 0, static_cast<std::int16_t>(width - 1), static_cast<std::int16_t>(height - 1),
             image.data());
    std::vector<int> source; // the image's pixels, row by row
    for (int j = 0; j < height; ++j)
      for (int i = 0; i < width; ++i) source.push_back(pixel(i, j));
    scramble();
    const state before = now();

    for (int j = 0; j < height; ++j)
      for (int i = 0; i < width; ++i) {
        int x = left + i, y = top + j;
        if (x < 0 || x >= screen_width || y < 0 || y >= screen_height) continue;
        int colour = source[static_cast<std::size_t>(j * width + i)];
        int under = pixel(x, y);
        if (op >= 1 && op <= 3) video_read(video_offset(x, y));
        colour = op == 1   ? colour ^ under
                 : op == 2 ? colour | under
                 : op == 3 ? colour & under
                 : op == 4 ? colour ^ 3
                           : colour;
        put(x, y, colour);
      }
    const state want = now();

    std::memcpy(video_memory, before.memory.data(), video_size);
    std::memcpy(video_lit, before.lit.data(), video_size);
    std::memset(video_touched, 0, sizeof video_touched);
    video_accesses = before.accesses;
    putimage(left, top, image.data(), op);
    ASSERT_TRUE(now() == want) << "putimage " << width << " x " << height << " at (" << left << ", "
                               << top << "), operation " << op;
  }

  video_tracking = true;
  scramble();
  const state before = now();
  for (unsigned i = 0; i < video_size; ++i) video_write(i, 0);
  const state want = now();
  std::memcpy(video_memory, before.memory.data(), video_size);
  std::memcpy(video_lit, before.lit.data(), video_size);
  std::memset(video_touched, 0, sizeof video_touched);
  video_accesses = before.accesses;
  cleardevice();
  EXPECT_TRUE(now() == want) << "cleardevice";
  video_tracking = false;
  video_reset();
}
