#include "platform/run/signals.h"

#include <csignal>
#include <iterator>

#include "platform/pc/stop.h"

namespace platform {

namespace {

constexpr int stop_signals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous[std::size(stop_signals)];
volatile std::sig_atomic_t caught = 0;

extern "C" void on_stop_signal(int number) {
  caught = number;
}

} // namespace

void catch_stop_signals() {
  caught = 0;
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(stop_signals); ++i)
    sigaction(stop_signals[i], &action, &previous[i]);
}

void release_stop_signals() {
  for (std::size_t i = 0; i < std::size(stop_signals); ++i)
    sigaction(stop_signals[i], &previous[i], nullptr);
}

void stop_if_signalled() {
  if (caught != 0) throw run_stopped{128 + caught};
}

} // namespace platform
