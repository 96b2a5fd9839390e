// The golden runs' key scripts (tests/run/golden_test.cpp pins what they
// give), also written out as files for the Windows build's replays under Wine
// (tests/windows/golden_scripts.cpp).
#pragma once

#include <iterator>
#include <random>
#include <string>

// A script of random keys from a seed: the title, a speed, then a few hundred
// game keys at random frames (F1 and its hint pages among them), and an end.
inline std::string golden_script(unsigned seed) {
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

// The seeds of the golden runs.
inline constexpr unsigned golden_seeds[] = {1, 2, 3, 4, 5, 6, 7, 8};
