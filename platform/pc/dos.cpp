#include "platform/pc/dos.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/pc/hooks.h"
#include "platform/pc/host.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/stop.h"

namespace dos {

namespace {

// Keys in the buffer that a key test has already seen. Keys leave the buffer
// in order, so a count is enough.
int seen_in_buffer = 0;

// The key test of a frame: the host brings what came, the run's due keys
// enter the buffer, then every key in it counts as seen.
void key_test() {
  if (auto* shown = platform::attached_host()) shown->sync();
  const auto& hooks = platform::hooks();
  if (hooks.key_test) hooks.key_test();
  int total = platform::keys_waiting();
  if (hooks.key_seen) {
    for (int i = seen_in_buffer; i < total; ++i) hooks.key_seen(platform::key_at(i));
  }
  seen_in_buffer = total;
}

// A key wait: the key that the buffer holds, or one that the run supplies, or
// the next one the host delivers.
std::uint16_t wait_key() {
  const auto& hooks = platform::hooks();
  auto* shown = platform::attached_host();
  if (hooks.wait_begins) hooks.wait_begins();
  if (shown) shown->wait_begins();
  if (shown) shown->sync();
  if (!platform::key_waiting()) {
    bool supplied = hooks.supply_key && hooks.supply_key();
    if (!supplied && (!shown || !shown->wait_key() || !platform::key_waiting()))
      platform::stop_run(0);
  }
  std::uint16_t code = platform::key_pop();
  if (seen_in_buffer > 0) {
    --seen_in_buffer;
  } else if (hooks.key_seen) {
    hooks.key_seen(code);
  }
  return code;
}

// The generator of the C standard's example: the same sequence everywhere.
unsigned long next_random = 1;

std::vector<std::unique_ptr<char[]>> buffers;

} // namespace

std::uint16_t bioskey(int cmd) {
  if (cmd == 0) return wait_key();
  key_test();
  if (!platform::key_waiting()) return 0;
  std::uint16_t code = platform::key_at(0);
  return code != 0 ? code : 1;
}

int getch() {
  return wait_key() & 0xFF;
}

void delay(unsigned milliseconds) {
  if (auto* shown = platform::attached_host()) shown->pause(milliseconds);
}

void textmode(int) {
  if (auto* shown = platform::attached_host()) shown->text_mode();
}

std::time_t time(std::time_t* timer) {
  const auto& hooks = platform::hooks();
  std::time_t now = 0;
  if (!hooks.clock || !hooks.clock(now)) now = std::time(nullptr);
  if (timer) *timer = now;
  return now;
}

void srand(unsigned seed) {
  next_random = seed;
}

int rand() {
  next_random = (next_random * 1103515245 + 12345) & 0xFFFFFFFFul;
  return static_cast<int>(next_random / 65536 % 32768);
}

void* malloc(std::size_t size) {
  // The buffers live for the whole run; they are kept here so that they are
  // released when the program ends.
  auto* buffer = new (std::nothrow) char[size];
  if (!buffer) {
    std::fprintf(stderr, "gridfall: out of memory (%zu bytes for an image)\n", size);
    std::exit(1);
  }
  buffers.emplace_back(buffer);
  return buffer;
}

char* strrev(char* text) {
  std::size_t n = std::strlen(text);
  for (std::size_t i = 0; i < n / 2; ++i) std::swap(text[i], text[n - 1 - i]);
  return text;
}

} // namespace dos

void platform::run_time_reset() {
  dos::seen_in_buffer = 0;
  dos::next_random = 1;
}
