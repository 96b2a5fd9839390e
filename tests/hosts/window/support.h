// What the window host's tests share: the built program run as a child
// process and waits that poll (tests/support/child.h), and the PNG files the
// host writes.
#pragma once

#include <gtest/gtest.h>

#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child.h"

namespace window_test {

// CGA palette 1 at high intensity, as 0xRRGGBB.
inline constexpr std::uint32_t palette[4] = {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF};

using harness::child;
using harness::eventually;

// A PNG as 0xRRGGBB pixels, or nothing when it cannot be read.
struct image {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};
inline std::optional<image> read_png(const std::string& file) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, file.c_str())) return std::nullopt;
  png.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) return std::nullopt;
  image result{static_cast<int>(png.width), static_cast<int>(png.height), {}};
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
    result.pixels.push_back(
        static_cast<std::uint32_t>(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]));
  return result;
}

// The environment entry that turns the leak check off in a child built with
// the sanitizers: SDL leaves D-Bus's global allocations at exit on purpose,
// and Mesa's OpenGL drivers leave theirs; neither is ours.
inline std::string no_leak_check() {
  const char* options = std::getenv("ASAN_OPTIONS");
  return std::string("ASAN_OPTIONS=") + (options ? options : "") + ":detect_leaks=0";
}

inline std::string slurp(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

} // namespace window_test
