#include "platform/hosts/web/pads.h"

#include <emscripten/em_macros.h>

#include <chrono>
#include <map>

#include "platform/hosts/shared/gamepad.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/keys.h"

// The page's side (library.js).
extern "C" {
void web_wake();
void web_key_wait(int waiting);
int web_paused();
}

namespace platform {

namespace {

// The game waits for a key: it has begun a key wait and none has come since.
bool key_wait = false;
// A key script is watched: the page's keys are let go.
bool watching = false;

// Each controller by the page's number for it: the browser's gamepad index,
// or the page's own for its touch keys.
std::map<int, pad_state> pads;

bool in_key_wait() {
  return key_wait && !key_waiting();
}

// The page shows the speed digits while the game waits for a key.
void set_key_wait(bool waiting) {
  if (waiting == key_wait) return;
  key_wait = waiting;
  web_key_wait(waiting);
}

bool known(int axis_or_button, std::size_t count) {
  return axis_or_button >= 0 && static_cast<std::size_t>(axis_or_button) < count;
}

} // namespace

void web_watching(bool now) {
  watching = now;
}

bool web_in_key_wait() {
  return in_key_wait();
}

void web_deliver(std::uint16_t code) {
  if (watching || web_paused()) return;
  key_push(code);
  set_key_wait(false);
  web_wake();
}

void web_wait_begins() {
  set_key_wait(!key_waiting());
}

} // namespace platform

using namespace platform;

// The directions newly held or due to repeat on every controller, into the
// keyboard buffer; the milliseconds until the next repeat, or -1 when no
// direction is held. The page calls it after every change and again when
// that time has passed.
extern "C" EMSCRIPTEN_KEEPALIVE double gridfall_pad_tick() {
  auto now = pad_clock::now();
  std::optional<pad_clock::time_point> next;
  for (auto& [number, pad] : pads) {
    for (auto code : pad_directions_due(pad, now, in_key_wait())) web_deliver(code);
    auto repeat = pad_next_repeat(pad);
    if (repeat && (!next || *repeat < *next)) next = repeat;
  }
  if (!next) return -1;
  return std::chrono::duration<double, std::milli>(*next - now).count();
}

// A button of controller `pad` went down or up (pad_button's numbers).
extern "C" EMSCRIPTEN_KEEPALIVE void gridfall_pad_button(int pad, int button, int down) {
  if (!known(button, pad_buttons)) return;
  auto code =
      pad_button_event(pads[pad], static_cast<pad_button>(button), down != 0, in_key_wait());
  if (code) web_deliver(*code);
}

// An axis of controller `pad` moved (pad_axis's numbers, -32768 to 32767).
extern "C" EMSCRIPTEN_KEEPALIVE void gridfall_pad_axis(int pad, int axis, int value) {
  if (!known(axis, pad_axes)) return;
  pad_axis_event(pads[pad], static_cast<pad_axis>(axis), value);
}

// Controller `pad` has gone: what it held is let go.
extern "C" EMSCRIPTEN_KEEPALIVE void gridfall_pad_gone(int pad) {
  pads.erase(pad);
}

// A printable character typed on the page's own keys (the speed digits).
extern "C" EMSCRIPTEN_KEEPALIVE void gridfall_type(int c) {
  if (auto code = char_code(static_cast<char>(c))) web_deliver(*code);
}
