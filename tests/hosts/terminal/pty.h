// The program on a pseudo-terminal of the test's own, as a person runs it
// from a shell: a stand-in shell gives the game the terminal as a job of its
// own (its own process group, in the foreground), waits for it and says how
// it ended, and reads what input the game left. The test is the terminal: a
// thread reads everything the program writes into a model of the screen
// (screen.h) and of the modes that full-screen programs set, answers status
// requests (unless told not to), and the test types keys.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/hosts/terminal/screen.h"
#include "tests/support/child.h"

extern char** environ;

namespace terminal_test {

using namespace std::chrono_literals;

struct pty_options {
  int cols = 80, rows = 24;
  int width = 0, height = 0; // the terminal's pixels, 0: not told
  // The environment's terminal variables (those of the test's own are left
  // out); TERM=xterm-256color when none is given.
  std::vector<std::string> env;
  std::vector<std::string> args; // after the program's name
  bool answering = true;         // whether status requests are answered
};

// What the terminal has been sent, as far as the tests look.
struct terminal_seen {
  screen_model screen{80, 24};
  bool alternate = false, cursor = true, wrap = true, bracketed_paste = false;
  std::size_t bytes = 0;
  int requests = 0, answered = 0;
  std::string text() const {
    std::string all;
    for (int y = 0; y < screen.rows; ++y) {
      for (int x = 0; x < screen.cols; ++x) {
        char32_t c = screen.at(x, y).ch;
        all += c < 0x80 ? static_cast<char>(c) : '?';
      }
      all += '\n';
    }
    return all;
  }
};

class pty_game {
public:
  explicit pty_game(const pty_options& o) {
    seen_.screen = screen_model(o.cols, o.rows);
    answering_ = o.answering;
    // The modes of a fresh terminal, as its shell has them.
    int m = -1, s = -1;
    if (openpty(&m, &s, nullptr, nullptr, nullptr) == 0) {
      tcgetattr(s, &before_);
      close(m);
      close(s);
    }
    int info[2];
    if (pipe(info) != 0) return;
    winsize size{static_cast<unsigned short>(o.rows), static_cast<unsigned short>(o.cols),
                 static_cast<unsigned short>(o.width), static_cast<unsigned short>(o.height)};
    std::vector<std::string> env = environment(o.env);
    std::vector<std::string> args = {GRIDFALL_EXE};
    args.insert(args.end(), o.args.begin(), o.args.end());
    shell_ = forkpty(&master_, nullptr, &before_, &size);
    if (shell_ == 0) {
      close(info[0]);
      stand_in_shell(info[1], args, env);
    }
    close(info[1]);
    info_ = info[0];
    if (shell_ < 0) return;
    reader_ = std::thread([this] { read_terminal(); });
    std::string line = read_info(true);
    if (!line.empty()) game_ = std::stoi(line);
  }

  ~pty_game() {
    if (game_ > 0) kill(game_, SIGKILL);
    if (shell_ > 0 && !status_) {
      kill(shell_, SIGKILL);
      waitpid(shell_, nullptr, 0);
    }
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (master_ >= 0) close(master_);
    if (info_ >= 0) close(info_);
  }

  pid_t game() const { return game_; }

  void type(std::string_view keys) {
    std::lock_guard lock(write_mutex_);
    ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  void resize(int cols, int rows) {
    {
      std::lock_guard lock(mutex_);
      seen_.screen = screen_model(cols, rows);
    }
    winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(cols), 0, 0};
    ioctl(master_, TIOCSWINSZ, &size);
  }

  // Whether status requests are answered; the ones held back are answered
  // when it is turned on again.
  void answering(bool on) {
    std::lock_guard lock(mutex_);
    answering_ = on;
    for (; on && withheld_ > 0; --withheld_) answer();
  }

  // Whether what the program writes is read: a terminal behind a link that
  // stalls reads nothing meanwhile.
  void reading(bool on) { reading_ = on; }

  // Fills what the link holds, to the last byte, with bytes that show
  // nothing (NUL), as pictures that the terminal has not read yet would.
  void fill_link() {
    int slave = open(ptsname(master_), O_WRONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(slave, 0);
    const std::string block(4096, '\0');
    for (std::size_t size : {std::size_t{4096}, std::size_t{1}}) {
      while (write(slave, block.data(), size) > 0) {}
    }
    close(slave);
  }

  template <class F>
  auto look(F f) {
    std::lock_guard lock(mutex_);
    return f(static_cast<const terminal_seen&>(seen_));
  }

  bool until(const std::function<bool(const terminal_seen&)>& done,
             std::chrono::seconds limit = 20s) {
    return harness::eventually([&] { return look(done); }, limit);
  }

  // How the game ended: its exit status, or 128 + the signal that ended it.
  std::optional<int> status(std::chrono::seconds limit = 20s) {
    if (!status_) {
      int raw = 0;
      if (!harness::eventually([&] { return waitpid(shell_, &raw, WNOHANG) == shell_; }, limit))
        return std::nullopt;
      status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      left_ = read_info(false);
    }
    return status_;
  }

  // What the shell could read of the input once the game had ended.
  std::string left_for_the_shell() {
    status();
    return left_;
  }

  termios modes() const {
    termios now{};
    tcgetattr(master_, &now);
    return now;
  }
  bool raw() const { return !(modes().c_lflag & ICANON); }

  // The terminal's modes are as before the game: termios, the main screen,
  // the cursor shown, lines wrapped.
  void expect_given_back(const std::string& what) {
    termios now = modes();
    EXPECT_EQ(now.c_iflag, before_.c_iflag) << what;
    EXPECT_EQ(now.c_oflag, before_.c_oflag) << what;
    EXPECT_EQ(now.c_cflag, before_.c_cflag) << what;
    EXPECT_EQ(now.c_lflag, before_.c_lflag) << what;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(now.c_cc), sizeof now.c_cc),
              std::string(reinterpret_cast<const char*>(before_.c_cc), sizeof before_.c_cc))
        << what;
    EXPECT_TRUE(until(
        [](const terminal_seen& s) {
          return !s.alternate && s.cursor && s.wrap && !s.bracketed_paste;
        },
        5s))
        << what << ": the alternate screen, the cursor, line wrap or pastes not given back";
  }

  // The memory that the game holds, in bytes (its resident set).
  std::size_t memory() const {
    std::ifstream status("/proc/" + std::to_string(game_) + "/status");
    for (std::string word; status >> word;) {
      std::size_t kilobytes = 0;
      if (word == "VmRSS:" && status >> kilobytes) return kilobytes * 1024;
    }
    return 0;
  }

  // The game's state in /proc: 'T' when stopped.
  char state() const {
    std::ifstream stat("/proc/" + std::to_string(game_) + "/stat");
    std::string pid, name;
    char s = '?';
    stat >> pid >> name >> s;
    return s;
  }

private:
  static std::vector<std::string> environment(const std::vector<std::string>& wanted) {
    static const char* const terminal_variables[] = {
        "TERM",           "COLORTERM",       "TMUX",         "STY",     "TERM_PROGRAM",
        "VTE_VERSION",    "KONSOLE_VERSION", "WEZTERM_PANE", "DISPLAY", "WAYLAND_DISPLAY",
        "KITTY_WINDOW_ID"};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      std::string entry = *e, name = entry.substr(0, entry.find('='));
      bool dropped = false;
      for (const char* v : terminal_variables) dropped |= name == v;
      // Those that are wanted otherwise.
      for (const auto& w : wanted) dropped |= w.starts_with(name + "=");
      if (!dropped) env.push_back(entry);
    }
    bool term = false;
    for (const auto& w : wanted) term |= w.starts_with("TERM=");
    if (!term) env.push_back("TERM=xterm-256color");
    env.insert(env.end(), wanted.begin(), wanted.end());
    return env;
  }

  // In the child on the terminal: the game as a job, then its end.
  [[noreturn]] static void stand_in_shell(int info, const std::vector<std::string>& args,
                                          const std::vector<std::string>& env) {
    int go[2];
    if (pipe(go) != 0) _exit(120);
    pid_t game = fork();
    if (game == 0) {
      close(go[1]);
      setpgid(0, 0);
      char c;
      if (read(go[0], &c, 1) != 1) _exit(121);
      rlimit none{0, 0};
      setrlimit(RLIMIT_CORE, &none); // the signals that dump a core
      // The signals as a person's shell leaves them, whatever the test's are.
      for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
      sigset_t all;
      sigemptyset(&all);
      sigprocmask(SIG_SETMASK, &all, nullptr);
      std::vector<char*> argv, envp;
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
      envp.push_back(nullptr);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    close(go[0]);
    setpgid(game, game);
    signal(SIGTTOU, SIG_IGN);
    tcsetpgrp(STDIN_FILENO, game);
    std::string pid = std::to_string(game) + "\n";
    if (write(info, pid.data(), pid.size()) < 0) _exit(122);
    if (write(go[1], "g", 1) != 1) _exit(123);
    int raw = 0;
    while (waitpid(game, &raw, 0) < 0 && errno == EINTR) {}
    tcsetpgrp(STDIN_FILENO, getpgrp());
    // The lines typed that the game left unread.
    fcntl(STDIN_FILENO, F_SETFL, O_NONBLOCK);
    char buffer[256];
    for (ssize_t n; (n = read(STDIN_FILENO, buffer, sizeof buffer)) > 0;) {
      if (write(info, buffer, static_cast<std::size_t>(n)) < 0) break;
    }
    _exit(WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw));
  }

  // A line of the stand-in shell's (its game's number), or all that it
  // wrote at its end.
  std::string read_info(bool line) {
    std::string text;
    auto end = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < end) {
      pollfd p{info_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char c;
      if (read(info_, &c, 1) != 1) break;
      if (line && c == '\n') break;
      text += c;
    }
    return text;
  }

  void answer() {
    std::lock_guard lock(write_mutex_);
    if (write(master_, "\033[0n", 4) == 4) ++seen_.answered;
  }

  void read_terminal() {
    char buffer[65536];
    while (!stop_) {
      if (!reading_) {
        std::this_thread::sleep_for(10ms);
        continue;
      }
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) {
        std::this_thread::sleep_for(10ms); // the terminal's far end is closed
        continue;
      }
      std::lock_guard lock(mutex_);
      seen_.bytes += static_cast<std::size_t>(n);
      pending_.append(buffer, static_cast<std::size_t>(n));
      take_pending();
    }
  }

  // Feeds the model every whole sequence and character of what came.
  void take_pending() {
    std::size_t at = 0;
    while (at < pending_.size()) {
      std::size_t end = whole_piece(at);
      if (end == std::string::npos) break;
      std::string_view piece = std::string_view(pending_).substr(at, end - at);
      if (piece == "\033[5n") {
        ++seen_.requests;
        if (answering_)
          answer();
        else
          ++withheld_;
      } else if (piece.starts_with("\033[?")) {
        bool set = piece.back() == 'h';
        std::string_view mode = piece.substr(3, piece.size() - 4);
        if (mode == "1049") seen_.alternate = set;
        if (mode == "25") seen_.cursor = set;
        if (mode == "7") seen_.wrap = set;
        if (mode == "2004") seen_.bracketed_paste = set;
      } else {
        seen_.screen.feed(piece);
      }
      at = end;
    }
    pending_.erase(0, at);
  }

  // The end of the sequence or character at `at`; npos when it is not whole
  // yet.
  std::size_t whole_piece(std::size_t at) const {
    const std::string& b = pending_;
    auto c = static_cast<unsigned char>(b[at]);
    if (c != 0x1B) {
      std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      return at + length <= b.size() ? at + length : std::string::npos;
    }
    if (at + 1 >= b.size()) return std::string::npos;
    char kind = b[at + 1];
    if (kind == '[') {
      std::size_t j = at + 2;
      while (j < b.size() && static_cast<unsigned char>(b[j]) >= 0x20 &&
             static_cast<unsigned char>(b[j]) <= 0x3F)
        ++j;
      return j < b.size() ? j + 1 : std::string::npos;
    }
    if (kind == '_' || kind == 'P' || kind == ']') {
      std::size_t end = b.find("\033\\", at + 2);
      return end == std::string::npos ? end : end + 2;
    }
    return at + 2;
  }

  termios before_{};
  int master_ = -1, info_ = -1;
  pid_t shell_ = -1, game_ = -1;
  std::optional<int> status_;
  std::string left_;
  std::thread reader_;
  std::atomic<bool> stop_{false}, reading_{true};
  std::mutex mutex_, write_mutex_;
  terminal_seen seen_;
  std::string pending_;
  bool answering_ = true;
  int withheld_ = 0;
};

} // namespace terminal_test
