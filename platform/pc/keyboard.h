// The PC's keyboard buffer: 16-bit BIOS key codes (platform/pc/keys.h) in a
// ring of 15 keys, filled by the host and emptied by the game's key reads.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr int keyboard_capacity = 15;

// Puts a key at the end of the buffer; false (and the key is lost) when the
// buffer is full.
bool key_push(std::uint16_t code);
bool key_waiting();
// How many keys wait, and the i-th of them from the first, left in place.
int keys_waiting();
std::uint16_t key_at(int i);
// Takes the first key; 0 when there is none.
std::uint16_t key_pop();
void keyboard_reset();

} // namespace platform
