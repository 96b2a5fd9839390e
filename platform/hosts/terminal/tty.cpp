#include "platform/hosts/terminal/tty.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

namespace platform::term {

namespace {

// What giving the terminal back needs, kept where a signal handler can use
// it.
volatile std::sig_atomic_t taken = 0;
int out_fd = -1;
termios before{}, raw{};
char leaving_text[64];
std::size_t leaving_size = 0;
// Standard error as it was, and the file that holds what is written to it
// meanwhile; -1 when not held.
int real_err = -1, held_err = -1;

volatile std::sig_atomic_t resized = 0, continued = 0, stop_asked = 0;

// The signals that end a program by default and that are caught here: the
// crashes whatever handles them already (a sanitizer's report comes after
// the terminal is back), the others only while they are left at their
// default. SIGINT, SIGTERM and SIGHUP are the run's.
constexpr int crash_signals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int ending_signals[] = {SIGQUIT, SIGTRAP, SIGUSR1,   SIGUSR2, SIGPIPE, SIGALRM, SIGSTKFLT,
                                  SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
struct sigaction ending_before[NSIG];
bool caught[NSIG];
struct sigaction winch_before, cont_before, tstp_before;

// The alternate screen, no cursor, no line wrap, pastes bracketed (so that
// they are told from keys), a clear screen; and back.
constexpr char entering[] = "\033[?1049h\033[?25l\033[?7l\033[?2004h\033[0m\033[2J";
constexpr char leaving[] = "\033[0m\033[2J\033[?2004l\033[?7h\033[?25h\033[?1049l";
// Ends whatever sequence a picture left half written: CAN cuts a control
// sequence or a sixel image short, ST ends a kitty image.
constexpr char cut_short[] = "\030\033\\";

// How long the terminal may take nothing before a write gives up, in polls
// of 50 ms: a second for what comes as it is taken, and longer, ten
// seconds, for the sequence that gives it back, which leaves it unusable
// when lost (a link may stall for a while as the program ends).
constexpr int patience = 20, leaving_patience = 200;

// Writes all of it unless the terminal takes nothing for `idle_polls` polls.
void write_all(int fd, const char* data, std::size_t size, int idle_polls = patience) {
  int idle = 0;
  while (size > 0 && idle < idle_polls) {
    ssize_t n = ::write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
      idle = 0;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return; // the terminal is gone
    pollfd p{fd, POLLOUT, 0};
    ::poll(&p, 1, 50);
    ++idle;
  }
}

// Shows what was written to standard error while the terminal was taken.
void show_held_messages() {
  if (held_err < 0) return;
  ::dup2(real_err, STDERR_FILENO);
  ::lseek(held_err, 0, SEEK_SET);
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(held_err, buffer, sizeof buffer);
    if (n <= 0) break;
    write_all(STDERR_FILENO, buffer, static_cast<std::size_t>(n));
  }
}

extern "C" void on_ending(int number) {
  int saved = errno;
  give_back_terminal();
  // Then whatever the signal did before (the default, or a sanitizer's
  // report), once this handler returns.
  ::sigaction(number, &ending_before[number], nullptr);
  ::raise(number);
  errno = saved;
}

extern "C" void on_winch(int) {
  resized = 1;
}

extern "C" void on_cont(int) {
  continued = 1;
  resized = 1;
}

extern "C" void on_tstp(int) {
  stop_asked = 1;
}

void catch_ending(int number, bool whatever_handles_it) {
  struct sigaction now {};
  ::sigaction(number, nullptr, &now);
  if (!whatever_handles_it && now.sa_handler != SIG_DFL) return;
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = on_ending;
  ::sigaction(number, &action, &ending_before[number]);
  caught[number] = true;
}

void catch_signals() {
  for (int number : crash_signals) catch_ending(number, true);
  for (int number : ending_signals) catch_ending(number, false);
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) catch_ending(number, false);
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = on_winch;
  ::sigaction(SIGWINCH, &action, &winch_before);
  action.sa_handler = on_cont;
  ::sigaction(SIGCONT, &action, &cont_before);
  action.sa_handler = on_tstp;
  ::sigaction(SIGTSTP, &action, &tstp_before);
}

void release_signals() {
  for (int number = 1; number < NSIG; ++number) {
    if (caught[number]) ::sigaction(number, &ending_before[number], nullptr);
    caught[number] = false;
  }
  ::sigaction(SIGWINCH, &winch_before, nullptr);
  ::sigaction(SIGCONT, &cont_before, nullptr);
  ::sigaction(SIGTSTP, &tstp_before, nullptr);
}

void hold_messages() {
  if (!::isatty(STDERR_FILENO)) return;
  int held = ::memfd_create("gridfall-messages", MFD_CLOEXEC);
  if (held < 0) return;
  real_err = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (real_err < 0) {
    ::close(held);
    return;
  }
  held_err = held;
  ::dup2(held_err, STDERR_FILENO);
}

// Raw mode from the modes before.
void make_raw() {
  raw = before;
  ::cfmakeraw(&raw);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
}

// What giving the terminal back writes, at once: it is the last the
// terminal is sent, and it is given the longest.
void write_leaving() {
  char all[sizeof cut_short + sizeof leaving_text + sizeof leaving];
  std::size_t size = 0;
  auto add = [&](const char* text, std::size_t length) {
    std::memcpy(all + size, text, length);
    size += length;
  };
  add(cut_short, sizeof cut_short - 1);
  add(leaving_text, leaving_size);
  add(leaving, sizeof leaving - 1);
  write_all(out_fd, all, size, leaving_patience);
}

bool fail(std::string& why, const std::string& what) {
  why = "cannot take the terminal: " + what;
  return false;
}

} // namespace

bool take_terminal(std::string_view leaving_first, std::string& why) {
  if (taken) return fail(why, "it is taken already");
  const char* name = ::ttyname(STDOUT_FILENO);
  if (!name) return fail(why, std::strerror(errno));
  if (::tcgetattr(STDIN_FILENO, &before) != 0) return fail(why, std::strerror(errno));
  out_fd = ::open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (out_fd < 0) return fail(why, std::string(name) + ": " + std::strerror(errno));
  leaving_size = std::min(leaving_first.size(), sizeof leaving_text);
  std::memcpy(leaving_text, leaving_first.data(), leaving_size);
  make_raw();
  catch_signals();
  taken = 1;
  if (::tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) {
    std::string error = std::strerror(errno);
    release_terminal();
    return fail(why, error);
  }
  hold_messages();
  write_all(out_fd, entering, sizeof entering - 1);
  return true;
}

void give_back_terminal() {
  if (!taken) return;
  taken = 0;
  int saved = errno;
  write_leaving();
  ::tcsetattr(STDIN_FILENO, TCSANOW, &before);
  show_held_messages();
  errno = saved;
}

void release_terminal() {
  give_back_terminal();
  release_signals();
  if (out_fd >= 0) ::close(out_fd);
  if (held_err >= 0) ::close(held_err);
  if (real_err >= 0) ::close(real_err);
  out_fd = held_err = real_err = -1;
  resized = 0;
  continued = 0;
  stop_asked = 0;
}

int terminal_out() {
  return out_fd;
}

terminal_size terminal_size_now() {
  winsize w{};
  terminal_size size;
  if (::ioctl(out_fd >= 0 ? out_fd : STDOUT_FILENO, TIOCGWINSZ, &w) != 0 || w.ws_col == 0 ||
      w.ws_row == 0)
    return size;
  size.cols = w.ws_col;
  size.rows = w.ws_row;
  size.width = w.ws_xpixel;
  size.height = w.ws_ypixel;
  return size;
}

bool terminal_resized() {
  if (!resized) return false;
  resized = 0;
  return true;
}

bool terminal_continued() {
  if (!continued) return false;
  continued = 0;
  return true;
}

void raw_mode_again() {
  if (taken) ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
}

bool terminal_stop_asked() {
  if (!stop_asked) return false;
  stop_asked = 0;
  return true;
}

void stop_for_job_control() {
  if (!taken) return;
  taken = 0;
  write_leaving();
  ::tcsetattr(STDIN_FILENO, TCSADRAIN, &before);
  // The stop itself, as Ctrl-Z would have made it for the whole job (a
  // script that started the game is stopped too, so that its shell sees the
  // job stopped).
  struct sigaction stop {
  }, ours{};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  ::sigaction(SIGTSTP, &stop, &ours);
  ::kill(0, SIGTSTP);
  ::sigaction(SIGTSTP, &ours, nullptr);
  // Continued: the shell may have changed the modes meanwhile.
  ::tcgetattr(STDIN_FILENO, &before);
  make_raw();
  taken = 1;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  write_all(out_fd, entering, sizeof entering - 1);
  stop_asked = 0;
}

} // namespace platform::term
