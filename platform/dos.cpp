#include "platform/dos.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/keyboard.h"
#include "platform/session.h"

namespace dos {

namespace {

// Keys in the buffer that the record has already written down: those seen by
// a key test. Keys leave the buffer in order, so a count is enough.
int recorded_in_buffer = 0;

// The key test of a frame: the script's keys for this frame enter the buffer
// first, then every key in it counts as seen at this frame.
void key_test() {
  auto& s = platform::current();
  if (s.screen) s.screen->sync();
  platform::push_script_keys();
  if (s.opts.record) {
    int total = platform::keys_waiting();
    for (int i = recorded_in_buffer; i < total; ++i)
      platform::record_key(s.frame, platform::key_at(i));
    recorded_in_buffer = total;
  }
}

// A key wait: the key that the buffer holds, or the next one of the script, or
// the next one the host delivers.
std::uint16_t wait_key() {
  auto& s = platform::current();
  ++s.waits;
  platform::take_shots(true, s.waits);
  if (s.screen) s.screen->sync();
  if (!platform::key_waiting()) {
    if (s.script) {
      if (s.next_key == s.script->keys.size()) throw platform::run_stopped{0};
      platform::key_push(s.script->keys[s.next_key++].code);
    } else if (!s.screen || !s.screen->wait_key() || !platform::key_waiting()) {
      throw platform::run_stopped{0};
    }
  }
  std::uint16_t code = platform::key_pop();
  if (recorded_in_buffer > 0) {
    --recorded_in_buffer;
  } else if (s.opts.record) {
    platform::record_key(s.frame, code);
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
  auto& s = platform::current();
  if (s.screen) s.screen->pause(milliseconds);
}

void textmode(int) {
  auto& s = platform::current();
  if (s.screen) s.screen->text_mode();
}

std::time_t time(std::time_t* timer) {
  auto& s = platform::current();
  std::time_t now = s.script ? static_cast<std::time_t>(s.script->seed) : std::time(nullptr);
  if (s.opts.record) platform::record_seed(static_cast<unsigned>(now & 0xFFFF));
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

void platform::reset_run_time() {
  dos::recorded_in_buffer = 0;
  dos::next_random = 1;
}
