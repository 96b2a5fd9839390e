/*
 * Checks that mp puts a colour into the right two bits of the adapter's memory and disturbs
 * nothing else. The expected byte and shift come from literal tables or from two small layout
 * helpers, so mp is measured against arithmetic of its own. Results are compared as raw bytes, as
 * whole pictures or through the running count of memory accesses. The fixture resets the video
 * before each test, which the whole-memory comparisons rely on.
 */
#include "draw/plotter.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "platform/pc/video.h"
#include "tests/draw/screen.h"

namespace {

// The byte of pixel (x, y) in the adapter's memory and the shift of its two
// bits, worked out from the memory's layout.
unsigned byte_of(int x, int y) {
  // Odd rows lie 8192 bytes after even ones, at 80 bytes a row: (5, 3) gives 8192 + 80 + 1 = 8273.
  return (y % 2) * 8192 + (y / 2) * 80 + x / 4;
}
int shift_of(int x) {
  // The leftmost pixel of a byte takes the top bits: x = 5 is second in its byte, so its shift is
  // 4.
  return 2 * (3 - x % 4);
}

class Plotter : public ::testing::Test {
protected:
  void SetUp() override { platform::video_reset(); }
};

struct placed {
  int x, y;
  unsigned byte;
  int shift;
};

TEST_F(Plotter, PutsAPixelIntoItsByteAndBitPair) {
  const placed cases[] = {
      {0, 0, 0, 6},
      {1, 0, 0, 4},
      {2, 0, 0, 2},
      {3, 0, 0, 0},
      {4, 0, 1, 6},
      {0, 1, 8192, 6},
      {0, 2, 80, 6},
      {5, 3, 8192 + 80 + 1, 4},
      {319, 198, 99 * 80 + 79, 0},
      {319, 199, 8192 + 99 * 80 + 79, 0},
  };
  for (const auto& p : cases) {
    for (int colour = 1; colour <= 3; ++colour) {
      platform::video_reset();
      mp(static_cast<std::int16_t>(p.x), static_cast<std::int16_t>(p.y),
         static_cast<std::int16_t>(colour));
      std::array<std::uint8_t, platform::video_size> want{};
      want[p.byte] = static_cast<std::uint8_t>(colour << p.shift);
      EXPECT_EQ(0, std::memcmp(want.data(), platform::video_memory, want.size()))
          << "pixel (" << p.x << ", " << p.y << ") in colour " << colour;
    }
  }
}

// Every pixel of the screen, each in a colour of its own pattern, builds the
// memory image that the layout prescribes.
TEST_F(Plotter, FillsTheWholeMemoryInTheAdaptersLayout) {
  std::array<std::uint8_t, platform::video_size> want{};
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      int colour = (x * 7 + y * 3) % 4;
      mp(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
         static_cast<std::int16_t>(colour));
      // Each pixel is visited once on a zeroed image, so OR is enough to merge the four pixels of
      // a byte.
      want[byte_of(x, y)] = static_cast<std::uint8_t>(want[byte_of(x, y)] | colour << shift_of(x));
    }
  EXPECT_EQ(0, std::memcmp(want.data(), platform::video_memory, want.size()));
}

// The new colour replaces the old one, whatever both are, and the byte's other
// three pixels keep theirs.
TEST_F(Plotter, ReplacesOnePixelAndKeepsTheOtherThree) {
  for (int x = 8; x < 12; ++x)
    for (int old = 0; old < 256; ++old)
      for (int colour = 0; colour < 4; ++colour) {
        platform::video_memory[byte_of(x, 7)] = static_cast<std::uint8_t>(old);
        mp(static_cast<std::int16_t>(x), 7, static_cast<std::int16_t>(colour));
        // With old 255, x 9 and colour 1 the shift is 4: 255 loses 48, gains 16 and becomes 223.
        int want = (old & ~(3 << shift_of(x))) | colour << shift_of(x);
        ASSERT_EQ(want, platform::video_memory[byte_of(x, 7)])
            << "x " << x << ", byte " << old << ", colour " << colour;
      }
}

TEST_F(Plotter, ReadsAndWritesOneBytePerVisiblePixel) {
  drawtest::write_counter count;
  mp(100, 100, 3);
  mp(101, 100, 0);
  EXPECT_EQ(4u, platform::video_accesses - count.start);
}

TEST_F(Plotter, DropsPointsOffTheScreenWithoutTouchingMemory) {
  drawtest::fill_screen(2);
  const auto before = drawtest::screen();
  // Unclipped, (320, 0) would land in byte 80, the start of row 2. (0, 200) would land in byte
  // 8000, which is never shown and which screen_is ignores, so the access count has to catch it.
  const std::int16_t off[][2] = {{-1, 0},    {320, 0},   {0, -1},     {0, 200},   {-1, 199},
                                 {320, 199}, {319, 200}, {-32768, 5}, {5, 32767}, {-4, -1}};
  drawtest::write_counter count;
  for (const auto& p : off) mp(p[0], p[1], 3);
  EXPECT_EQ(0u, platform::video_accesses - count.start);
  EXPECT_TRUE(drawtest::screen_is(before));
}

TEST_F(Plotter, ErasingRestoresBackgroundAndNeighbours) {
  platform::video_memory[byte_of(40, 10)] = 0b01'10'11'01;
  mp(41, 10, 3);
  mp(41, 10, 0);
  EXPECT_EQ(0b01'00'11'01, platform::video_memory[byte_of(40, 10)]);
  // Going from 2 to 1 shows that old bits are cleared first; merging them would leave 3.
  mp(42, 10, 2);
  mp(42, 10, 1);
  EXPECT_EQ(1, platform::pixel(42, 10));
}

} // namespace
