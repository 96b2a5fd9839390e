// Long runs of random keys whose every trace line and last picture are
// pinned: a change anywhere in the game or the stand-in PC that alters one
// frame of them shows here. The pins were taken from a build whose traces and
// shots matched the one before it byte for byte; when a change means to alter
// the game's behaviour, the pins are taken anew and the change says why.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "platform/pc/video.h"
#include "tests/support/harness.h"

namespace {

std::uint64_t fnv1a(const void* data, std::size_t size,
                    std::uint64_t hash = 0xcbf29ce484222325ull) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001b3ull;
  return hash;
}

// A script of random keys from a seed: the title, a speed, then a few hundred
// game keys at random frames (F1 and its hint pages among them), and an end.
std::string random_script(unsigned seed) {
  static const char* const keys[] = {"left",  "right", "up",  "space", "j", "k", "m",     "i",
                                     "s",     "J",     "K",   "M",     "I", "S", "f1",    "x",
                                     "enter", "down",  "tab", "0",     "5", "9", "0x4B00"};
  std::mt19937 random(seed);
  // The speed key is drawn before the game's seed: the pins were taken so.
  const auto speed = random() % 10;
  const auto game_seed = random() % 65536;
  std::string script = "seed " + std::to_string(game_seed) + "\nat 0 key space\nat 0 key " +
                       std::to_string(speed) + "\n";
  long frame = 0;
  for (int n = 50 + static_cast<int>(random() % 350); n > 0; --n) {
    static const int steps[] = {0, 0, 1, 2, 5, 10, 30};
    frame += steps[random() % 7];
    script += "at " + std::to_string(frame) + " key " + keys[random() % std::size(keys)] + "\n";
  }
  return script + "end " + std::to_string(frame + 10 + random() % 3000) + "\n";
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
    auto r = harness::run(random_script(p.seed));
    ASSERT_EQ(r.status, 0) << p.seed;
    EXPECT_EQ(r.frames.size(), p.frames) << p.seed;
    EXPECT_EQ(fnv1a(r.trace.data(), r.trace.size()), p.trace) << p.seed;
    EXPECT_EQ(fnv1a(platform::video_memory, platform::video_size), p.picture) << p.seed;
  }
}
