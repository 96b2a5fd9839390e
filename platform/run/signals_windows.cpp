// What asks the program to stop on Windows: the console's Ctrl+C and
// Ctrl+Break, and the console window closed (or the user logging off, or the
// system shutting down). Windows calls the handler on a thread of its own;
// the run sees the stop at its next frame or key test, as it sees a signal on
// POSIX systems, and ends with the status of the signal that stands for it
// (Ctrl+C: SIGINT, Ctrl+Break: SIGTERM, a closed console: SIGHUP).
//
// For a closed console Windows ends the process once the handler returns, so
// the handler waits there for the run to end (within the few seconds that
// Windows allows), so that the outputs are whole first.
#include "platform/run/signals.h"

#include <windows.h>

#include <atomic>
#include <csignal>

#include "platform/pc/stop.h"

namespace platform {

namespace {

// The numbers of the signals that stand for the console's events.
constexpr int hang_up = 1;

std::atomic<int> caught = 0;
// Set when the run has let go of the events: a handler that waits for the
// run's end may return.
HANDLE released = nullptr;

// How long the handler of a closed console waits for the run to end:
// Windows ends the process five seconds after the event in any case.
constexpr DWORD close_grace_ms = 4000;

BOOL WINAPI on_console_event(DWORD event) {
  int number = 0;
  switch (event) {
  case CTRL_C_EVENT:
    number = SIGINT;
    break;
  case CTRL_BREAK_EVENT:
    number = SIGTERM;
    break;
  case CTRL_CLOSE_EVENT:
  case CTRL_LOGOFF_EVENT:
  case CTRL_SHUTDOWN_EVENT:
    number = hang_up;
    break;
  default:
    return FALSE;
  }
  int none = 0;
  caught.compare_exchange_strong(none, number);
  if (number == hang_up && released) ::WaitForSingleObject(released, close_grace_ms);
  return TRUE;
}

} // namespace

void catch_stop_signals() {
  caught = 0;
  if (!released) released = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (released) ::ResetEvent(released);
  ::SetConsoleCtrlHandler(on_console_event, TRUE);
}

void release_stop_signals() {
  ::SetConsoleCtrlHandler(on_console_event, FALSE);
  if (released) ::SetEvent(released);
}

void stop_if_signalled() {
  if (int number = caught; number != 0) stop_run(128 + number);
}

int stop_signal() {
  return caught;
}

// Windows' window host has no connection that a stop could find stalled:
// its windows are the system's own.
void cut_when_stalled(int) {}

bool cut_for_stall() {
  return false;
}

} // namespace platform
