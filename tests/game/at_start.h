// A game at its start values on a cleared screen, no cube in play, with
// keys pressed straight into the key phase. Video memory keeps what a
// display's refresh would show, as under a window.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "game/controls.h"
#include "game/loop.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/video.h"

struct at_start : ::testing::Test {
  game g{};
  void SetUp() override {
    platform::video_reset();
    platform::video_tracking = true;
    platform::keyboard_reset();
    restart(g);
    delayt = 0;
  }
  void TearDown() override {
    platform::video_tracking = false;
    platform::keyboard_reset();
    zemmx = -100;
    zemmy = 0;
  }
  void press(std::uint16_t code) {
    platform::key_push(code);
    keyphase(g);
  }
};
