// Long runs of random keys whose every trace line and last picture are
// pinned: a change anywhere in the game or the stand-in PC that alters one
// frame of them shows here. The pins were taken from a build whose traces and
// shots matched the one before it byte for byte; when a change means to alter
// the game's behaviour, the pins are taken anew and the change says why.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/pc/video.h"
#include "tests/run/golden_scripts.h"
#include "tests/support/harness.h"

namespace {

std::uint64_t fnv1a(const void* data, std::size_t size,
                    std::uint64_t hash = 0xcbf29ce484222325ull) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001b3ull;
  return hash;
}

} // namespace

TEST(Golden, RandomRunsGiveTheirPinnedTracesAndPictures) {
  struct pin {
    unsigned seed;
    std::size_t frames;
    std::uint64_t trace, picture;
  };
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
  for (const auto& p : pins) {
    auto r = harness::run(golden_script(p.seed));
    ASSERT_EQ(r.status, 0) << p.seed;
    EXPECT_EQ(r.frames.size(), p.frames) << p.seed;
    EXPECT_EQ(fnv1a(r.trace.data(), r.trace.size()), p.trace) << p.seed;
    EXPECT_EQ(fnv1a(platform::video_memory, platform::video_size), p.picture) << p.seed;
  }
}
