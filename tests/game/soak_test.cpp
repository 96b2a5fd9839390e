// Long runs on random key scripts: whatever the keys, every variable stays in
// the range the rules give it, and nothing is written outside its buffer (the
// sanitizer run watches that).
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "tests/support/harness.h"

namespace {

std::string random_script(unsigned seed, long frames) {
  std::mt19937 random(seed);
  const char* keys[] = {"left", "right", "up", "space", "j",  "k", "m",      "i",      "s",     "J",
                        "K",    "M",     "I",  "S",     "f1", "x", "0x0000", "0xFFFF", "0x4B4D"};
  std::ostringstream s;
  s << "seed " << seed % 65536 << "\nat 0 key space\nat 0 key " << seed % 10 << "\n";
  for (long f = 1; f < frames; ++f) {
    // Mostly quiet frames, now and then a burst of keys.
    int n = random() % 9 == 0 ? 1 + random() % 4 : 0;
    for (int i = 0; i < n; ++i)
      s << "at " << f << " key " << keys[random() % std::size(keys)] << "\n";
  }
  s << "end " << frames << "\n";
  return s.str();
}

} // namespace

// Six runs of 17,000 frames: more than 10^5 frames in all, also under the
// sanitizers, one test each so that they run side by side.
class Soak : public ::testing::TestWithParam<unsigned> {};

TEST_P(Soak, RandomKeysKeepEveryVariableInItsRange) {
  constexpr long frames = 17'000;
  unsigned seed = GetParam();
  auto run = harness::run(random_script(seed, frames + 1));
  ASSERT_EQ(run.status, 0);
  ASSERT_EQ(run.frames.size(), static_cast<std::size_t>(frames)) << seed;
  for (const auto& f : run.frames) {
    auto in = [&](const char* name, long low, long high) {
      long v = f.at(name);
      EXPECT_TRUE(v >= low && v <= high)
          << name << " = " << v << " in frame " << f.at("frame") << " of seed " << seed;
    };
    in("x", 10, 310);
    in("y", 192, 192);
    in("deltax", -1, 1);
    in("cx", 2, 317);
    in("cy", 2, 186);
    in("h", 0, 3);
    in("counter", 0, 30000);
    in("movezemm", 0, 4);
    for (const char* slot : {"photon", "photon2", "photon3"}) in(slot, 0, 2);
    EXPECT_TRUE(f.at("sheilds") == 0 || f.at("sheilds") == 9);
    if (f.at("zemmy") == 0) {
      EXPECT_EQ(f.at("zemmx"), -100);
    } else {
      in("zemmx", 24, 295);
      in("zemmy", 24, 163);
    }
    if (::testing::Test::HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, Soak, ::testing::Values(1u, 22u, 333u, 4444u, 55555u, 666666u));
