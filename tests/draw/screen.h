// Helpers for the drawing tests: whole-screen pictures to compare against,
// screens filled with one colour, and the count of plotter calls.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <utility>

#include "platform/pc/video.h"

namespace drawtest {

constexpr int width = 320, height = 200;

inline bool on_screen(int x, int y) {
  return x >= 0 && x < width && y >= 0 && y < height;
}

// A picture in the adapter's own layout, so that whole screens compare fast.
struct picture {
  std::array<std::uint8_t, platform::video_size> bytes{};

  int at(int x, int y) const {
    return bytes[platform::video_offset(x, y)] >> (2 * (3 - (x & 3))) & 3;
  }
  void set(int x, int y, int c) {
    if (!on_screen(x, y)) return;
    auto& b = bytes[platform::video_offset(x, y)];
    int shift = 2 * (3 - (x & 3));
    b = static_cast<std::uint8_t>((b & ~(3 << shift)) | (c & 3) << shift);
  }
  static picture filled(int c) {
    picture p;
    p.bytes.fill(static_cast<std::uint8_t>(c * 0x55));
    return p;
  }
};

// What the screen shows now.
inline picture screen() {
  picture p;
  std::memcpy(p.bytes.data(), platform::video_memory, platform::video_size);
  return p;
}

// What the display's next refresh would show.
inline picture lit_screen() {
  picture p;
  std::memcpy(p.bytes.data(), platform::video_lit, platform::video_size);
  return p;
}

// A pixel of what the display's next refresh would show.
inline int lit_pixel(int x, int y) {
  return platform::pixel_in(platform::video_lit, x, y);
}

// The whole screen in one colour, shown.
inline void fill_screen(int c) {
  std::memset(platform::video_memory, c * 0x55, platform::video_size);
  platform::video_refreshed();
}

// Compares the pixels of a picture with the expected one and names the first
// few that differ.
inline ::testing::AssertionResult same(const picture& got, const picture& want) {
  if (got.bytes == want.bytes) return ::testing::AssertionSuccess();
  std::ostringstream out;
  int wrong = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (got.at(x, y) != want.at(x, y) && ++wrong <= 8)
        out << " (" << x << ", " << y << ") is " << got.at(x, y) << " not " << want.at(x, y) << ";";
  // The bytes between the two halves' 100 lines are never shown.
  if (wrong == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << wrong << " pixels differ:" << out.str();
}

inline ::testing::AssertionResult screen_is(const picture& want) {
  return same(screen(), want);
}

// Plotter calls that reach the screen: each reads and writes one byte.
struct write_counter {
  std::uint64_t start = platform::video_accesses;
  std::uint64_t writes() const { return (platform::video_accesses - start) / 2; }
};

} // namespace drawtest
