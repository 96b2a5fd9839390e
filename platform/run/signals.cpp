#include "platform/run/signals.h"

#include <atomic>
#include <csignal>
#include <ctime>
#include <iterator>
#include <sys/socket.h>

#include "platform/pc/stop.h"

namespace platform {

namespace {

constexpr int stop_signals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous[std::size(stop_signals)];
volatile std::sig_atomic_t caught = 0;

// The connection to cut, and whether it was cut. The first stop signal
// starts a timer, which cuts it stall_grace later from a thread of its own,
// so that no signal of the program's is taken for it.
std::atomic<int> stall_fd = -1;
std::atomic<bool> cut = false;
#ifndef __EMSCRIPTEN__
timer_t stall_timer;
volatile std::sig_atomic_t timer_made = 0, timer_armed = 0;

void on_stall_timer(sigval) {
  int fd = stall_fd;
  if (fd < 0 || caught == 0) return;
  // Known before the wait that the cut ends can look.
  cut = true;
  ::shutdown(fd, SHUT_RDWR);
}
#endif

extern "C" void on_stop_signal(int number) {
  caught = number;
#ifndef __EMSCRIPTEN__
  if (timer_made && !timer_armed) {
    timer_armed = 1;
    itimerspec when{};
    when.it_value.tv_sec = std::chrono::floor<std::chrono::seconds>(stall_grace).count();
    when.it_value.tv_nsec = (stall_grace % std::chrono::seconds(1)) / std::chrono::nanoseconds(1);
    timer_settime(stall_timer, 0, &when, nullptr);
  }
#endif
}

} // namespace

void catch_stop_signals() {
  caught = 0;
  cut = false;
#ifndef __EMSCRIPTEN__
  sigevent event{};
  event.sigev_notify = SIGEV_THREAD;
  event.sigev_notify_function = on_stall_timer;
  timer_armed = 0;
  timer_made = timer_create(CLOCK_MONOTONIC, &event, &stall_timer) == 0 ? 1 : 0;
#endif
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = on_stop_signal;
  for (std::size_t i = 0; i < std::size(stop_signals); ++i)
    sigaction(stop_signals[i], &action, &previous[i]);
}

void release_stop_signals() {
  stall_fd = -1;
  for (std::size_t i = 0; i < std::size(stop_signals); ++i)
    sigaction(stop_signals[i], &previous[i], nullptr);
#ifndef __EMSCRIPTEN__
  if (timer_made) timer_delete(stall_timer);
  timer_made = 0;
#endif
}

void stop_if_signalled() {
  if (caught != 0) stop_run(128 + caught);
}

int stop_signal() {
  return caught;
}

void cut_when_stalled(int fd) {
  stall_fd = fd;
}

bool cut_for_stall() {
  return cut;
}

} // namespace platform
