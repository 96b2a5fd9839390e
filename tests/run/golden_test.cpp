// Long runs of random keys whose every trace line and last picture are
// pinned: a change anywhere in the game or the stand-in PC that alters one
// frame of them shows here. The pins were taken from a build whose traces and
// shots matched the one before it byte for byte. When a change means to alter
// the game's behaviour, the pins are taken anew, in place in this file:
//   GRIDFALL_REPIN=1 build/release/gridfall_tests --gtest_filter='Golden.*'
//   git diff tests/run/golden_test.cpp
// and the change says why; the pins then hold after a rebuild.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "platform/pc/video.h"
#include "platform/run/whole_file.h"
#include "tests/run/golden_scripts.h"
#include "tests/support/harness.h"

namespace {

std::uint64_t fnv1a(const void* data, std::size_t size,
                    std::uint64_t hash = 0xcbf29ce484222325ull) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001b3ull;
  return hash;
}

// A hash as the pins write it, so that a failure shows it as they do.
std::string hex(std::uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%016" PRIx64 "ull", value);
  return text;
}

struct pin {
  unsigned seed;
  std::size_t frames;
  std::uint64_t trace, picture;
};

// Built by appends: GCC 12 at -O3 takes a C string put before a string for
// an overlapping copy (-Wrestrict), wrongly.
std::string pin_line(const pin& p) {
  std::string line = "{";
  line += std::to_string(p.seed) + ", " + std::to_string(p.frames) + ", " + hex(p.trace) + ", " +
          hex(p.picture) + "},";
  return line;
}

// Writes the pins that the runs gave over those of this file, line for line
// by their seed; false when the file is not there or a pin's line is not found.
bool repin(const std::string& file, const std::map<unsigned, pin>& taken, std::string& why) {
  std::ifstream in(file);
  if (!in) {
    why = "cannot read " + file;
    return false;
  }
  static const std::regex line(R"(^(\s*)\{(\d+), \d+, 0x[0-9a-f]+ull, 0x[0-9a-f]+ull\},$)");
  std::string text, row;
  std::size_t found = 0;
  while (std::getline(in, row)) {
    std::smatch m;
    if (std::regex_match(row, m, line)) {
      auto p = taken.find(static_cast<unsigned>(std::stoul(m[2])));
      if (p != taken.end()) {
        row = m[1].str() + pin_line(p->second);
        ++found;
      }
    }
    text += row + "\n";
  }
  if (found != taken.size()) {
    why = file + " has " + std::to_string(found) + " of the " + std::to_string(taken.size()) +
          " pins' lines";
    return false;
  }
  return platform::replace_file(file, text, why);
}

} // namespace

// With GRIDFALL_REPIN=1 the pins in this file are written anew from the runs,
// and only the runs' statuses are checked.
TEST(Golden, RandomRunsGiveTheirPinnedTracesAndPictures) {
  const pin pins[] = {
      {1, 1982, 0xc8d779148fb78a05ull, 0x62379f92c20ca673ull},
      {2, 3535, 0x3adec23b790c78c6ull, 0x769e9182597d1cacull},
      {3, 2304, 0x877e55d392941526ull, 0xed19bc3d34e5eb65ull},
      {4, 4173, 0xe0688632402a4326ull, 0x5bec47927d29b652ull},
      {5, 4607, 0x4d9457b28b2200c3ull, 0xbe9cb93cd93e74c8ull},
      {6, 4404, 0x60175ac20058fcf0ull, 0xfc6fa9711d618f0aull},
      {7, 2768, 0x81ad6b0858b8f6f8ull, 0xb6405c7ac177b5c3ull},
      {8, 2901, 0x25f7a40c125d56c7ull, 0x14874a7fe18c3d4bull},
  };
  const char* wanted = std::getenv("GRIDFALL_REPIN");
  const bool repinning = wanted && std::string(wanted) == "1";
  std::map<unsigned, pin> taken;
  for (const auto& p : pins) {
    auto r = harness::run(golden_script(p.seed));
    ASSERT_EQ(r.status, 0) << p.seed;
    const pin got{p.seed, r.frames.size(), fnv1a(r.trace.data(), r.trace.size()),
                  fnv1a(platform::video_memory, platform::video_size)};
    if (repinning) {
      taken[p.seed] = got;
      continue;
    }
    EXPECT_EQ(got.frames, p.frames) << "seed " << p.seed;
    EXPECT_EQ(hex(got.trace), hex(p.trace)) << "seed " << p.seed << ": the trace";
    EXPECT_EQ(hex(got.picture), hex(p.picture)) << "seed " << p.seed << ": the last picture";
  }
  if (repinning) {
    std::size_t changed = 0;
    for (const auto& p : pins) {
      const pin& got = taken[p.seed];
      changed += got.frames != p.frames || got.trace != p.trace || got.picture != p.picture;
    }
    // The file is left as it is when no pin changed, so that nothing is built again.
    std::string file = GRIDFALL_SOURCE "/tests/run/golden_test.cpp", why;
    if (changed > 0) {
      ASSERT_TRUE(repin(file, taken, why)) << why;
    }
    std::printf("Golden: %zu of %zu pins changed%s%s\n", changed, std::size(pins),
                changed > 0 ? ", written in " : "", changed > 0 ? file.c_str() : "");
  }
}
