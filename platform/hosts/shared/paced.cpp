#include "platform/hosts/shared/paced.h"

#include <cstdio>

#include "platform/pc/keyboard.h"

namespace platform {

paced_host::paced_host(const options& run)
    : clock_(run.cpu, run.fast && run.replay.has_value()), replaying_(run.replay.has_value()),
      started_(clock::now()) {
  refresh_start(refresh_, started_);
}

void paced_host::sync() {
  if (!showing()) return;
  playing(true);
  wait(clock_.work(), false);
}

void paced_host::pause(unsigned milliseconds) {
  if (showing()) wait(clock_.pause(milliseconds), false);
}

bool paced_host::wait_key() {
  if (!showing()) return false;
  playing(false);
  wait(std::nullopt, true);
  clock_.idle();
  return true;
}

void paced_host::finished(long frames) {
  if (!clock_.is_virtual()) return;
  double seconds = std::chrono::duration<double>(clock::now() - started_).count();
  std::fprintf(stderr, "gridfall: %ld frames in %.2f s, %.0f frames per second\n", frames, seconds,
               seconds > 0 ? static_cast<double>(frames) / seconds : 0.0);
}

bool paced_host::look_after(std::optional<clock::time_point>& until, bool for_key, bool held) {
  if (!clock_.is_virtual()) return true;
  auto now = clock::now();
  if (now < refresh_.next && !for_key && !held && !paused_) return false;
  until = now;
  return true;
}

bool paced_host::deliver(std::uint16_t code) {
  if (replaying_ || paused_) return false;
  key_push(code);
  return true;
}

void paced_host::set_paused(bool on) {
  if (on == paused_) return;
  paused_ = on;
  auto now = clock::now();
  if (on) {
    paused_at_ = now;
  } else {
    clock_.hold(now - paused_at_);
    held_ += now - paused_at_;
  }
}

} // namespace platform
