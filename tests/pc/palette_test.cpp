// The CGA colours and the decoding of the adapter's two-bit pixels.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/pc/palette.h"
#include "platform/pc/video.h"

using namespace platform;

TEST(Palette, ColourCodesAreBlackCyanMagentaWhiteAtHighIntensity) {
  // Red is the high byte and blue the low one; the other way round, 0x55FFFF would be yellow and
  // not cyan.
  EXPECT_EQ(cga_rgb(0), 0x000000u);
  EXPECT_EQ(cga_rgb(1), 0x55FFFFu);
  EXPECT_EQ(cga_rgb(2), 0xFF55FFu);
  EXPECT_EQ(cga_rgb(3), 0xFFFFFFu);
}

TEST(Palette, RowsDecodeLeftmostPixelFromTheTopBitsOnEvenAndOddLines) {
  std::uint8_t picture[video_size] = {};
  // Row 0 starts at offset 0, row 1 at 8192, row 3 at 8192 + 80.
  picture[0] = 0x1B;    // 0 1 2 3
  // Byte 79 holds pixels 316 to 319, and 0xC0 is 11 00 00 00 in binary, so only the first is set.
  picture[79] = 0xC0;   // pixel 316 is 3
  picture[8192] = 0xE4; // 3 2 1 0
  picture[8192 + 80 + 1] = 0x40;
  std::uint8_t codes[320];
  decode_row(picture, 0, codes);
  EXPECT_EQ((std::vector<int>{codes[0], codes[1], codes[2], codes[3], codes[4]}),
            (std::vector<int>{0, 1, 2, 3, 0}));
  EXPECT_EQ(codes[316], 3);
  EXPECT_EQ(codes[319], 0);
  decode_row(picture, 1, codes);
  EXPECT_EQ((std::vector<int>{codes[0], codes[1], codes[2], codes[3]}),
            (std::vector<int>{3, 2, 1, 0}));
  // Byte 1 of a row holds pixels 4 to 7; the top two bits of 0x40 are 01, so pixel 4 is 1.
  decode_row(picture, 3, codes);
  EXPECT_EQ(codes[4], 1);
  for (int x = 0; x < 320; ++x) EXPECT_EQ(codes[x], pixel_in(picture, x, 3)) << x;
}
