// The page's keys that come from elsewhere than the keyboard: the touch keys
// around the picture and the browser's game controllers. The page reads them
// (index.html) and hands them over through the functions that pads.cpp
// exports; here they become BIOS key codes by the window's gamepad mapping
// and repeat rule (platform/hosts/shared/gamepad.h), and go into the keyboard
// buffer as the keyboard's own do, so that a game played by touch or with a
// pad records a key script like any other.
#pragma once

#include <cstdint>

namespace platform {

// A key for the keyboard buffer, from the keyboard, a touch key or a pad: the
// game is woken to take it. While a key script is watched, its own keys play
// and these are let go, wherever they come from, as they are while the
// player has paused the game.
void web_deliver(std::uint16_t code);
// The game waits for a key and none has come since.
bool web_in_key_wait();
void web_watching(bool watching);

// The game is about to take a key (host::wait_begins). Until a key comes, a
// pad's buttons and the touch keys give the Down arrow, which ends any wait.
void web_wait_begins();

} // namespace platform
