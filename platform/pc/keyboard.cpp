#include "platform/pc/keyboard.h"

#include <array>

namespace platform {

namespace {
std::array<std::uint16_t, keyboard_capacity> buffer;
int first = 0, count = 0;
} // namespace

bool key_push(std::uint16_t code) {
  if (count == keyboard_capacity) return false;
  buffer[(first + count++) % keyboard_capacity] = code;
  return true;
}

bool key_waiting() {
  return count > 0;
}

std::uint16_t key_at(int i) {
  return buffer[(first + i) % keyboard_capacity];
}

int keys_waiting() {
  return count;
}

std::uint16_t key_pop() {
  if (count == 0) return 0;
  std::uint16_t code = buffer[first];
  first = (first + 1) % keyboard_capacity;
  --count;
  return code;
}

void keyboard_reset() {
  first = count = 0;
}

} // namespace platform
