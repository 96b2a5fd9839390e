#include <gtest/gtest.h>

#include "platform/pc/keyboard.h"

using namespace platform;

TEST(Keyboard, HoldsFifteenKeysInOrderAndDropsTheRest) {
  keyboard_reset();
  for (std::uint16_t k = 1; k <= 17; ++k) EXPECT_EQ(key_push(k), k <= 15) << k;
  EXPECT_EQ(keys_waiting(), 15);
  for (std::uint16_t k = 1; k <= 15; ++k) EXPECT_EQ(key_pop(), k);
  EXPECT_FALSE(key_waiting());
  // Room again once keys are taken, also across the ring's wrap.
  for (int round = 0; round < 40; ++round) {
    EXPECT_TRUE(key_push(static_cast<std::uint16_t>(round)));
    EXPECT_EQ(key_pop(), round);
  }
}
