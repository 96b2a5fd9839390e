// What the window host asks a display before SDL does: whether an X server
// answers at all, and whether a Wayland compositor has an input seat. A
// compositor of the test's own (the few messages of Wayland's protocol that
// the question takes, on a socket in the test's folder) offers a seat or
// none, or takes the connection and never answers; so does a socket that
// stands for an X server.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/hosts/window/probe.h"
#include "tests/hosts/window/support.h"
#include "tests/hosts/window/x_server.h"
#include "tests/support/harness.h"
#include "tests/support/scoped_env.h"

namespace {

using namespace std::chrono_literals;

// A socket listening at `path`; -1 when it cannot be had.
int listen_at(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(fd, 8) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  return fd;
}

// Whether a server takes connections at `path`. Its socket's file is there
// from the moment it is bound, a moment before the server listens on it.
bool takes_connections(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  bool taken = fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (fd >= 0) close(fd);
  return taken;
}

// A Wayland compositor that offers wl_compositor and, when asked to, wl_seat;
// or, `silent`, one that takes connections and never answers. It answers
// each client's registry and sync, as a compositor does, and nothing else.
class compositor {
public:
  compositor(const std::string& path, bool seat, bool silent)
      : listening_(listen_at(path)), seat_(seat), silent_(silent) {
    if (pipe(wake_) != 0) return;
    serving_ = std::thread([this] { serve(); });
  }
  ~compositor() {
    if (serving_.joinable()) {
      char byte = 0;
      (void)!write(wake_[1], &byte, 1);
      serving_.join();
    }
    for (int fd : clients_) close(fd);
    for (int fd : {listening_, wake_[0], wake_[1]})
      if (fd >= 0) close(fd);
  }
  bool ok() const { return listening_ >= 0 && serving_.joinable(); }
  int clients() const { return served_; }

private:
  void serve() {
    for (;;) {
      pollfd p[2] = {{listening_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      if (poll(p, 2, -1) < 0 || p[1].revents) return;
      int client = accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      clients_.push_back(client);
      ++served_;
      if (!silent_) answer(client);
    }
  }

  // Reads the client's requests to wl_display until its sync, and sends the
  // globals to its registry and the sync's end.
  void answer(int client) {
    std::vector<std::uint32_t> words;
    std::uint32_t registry = 0, callback = 0;
    std::size_t at = 0;
    while (callback == 0) {
      pollfd p{client, POLLIN, 0};
      std::uint32_t chunk[64];
      if (poll(&p, 1, 5000) <= 0) return;
      ssize_t got = read(client, chunk, sizeof chunk);
      if (got <= 0) return;
      words.insert(words.end(), chunk, chunk + got / 4);
      // Each message: the object, its size in bytes and opcode, its words.
      while (at + 2 <= words.size() && at + (words[at + 1] >> 16) / 4 <= words.size()) {
        std::uint32_t object = words[at], opcode = words[at + 1] & 0xFFFF;
        std::uint32_t size = words[at + 1] >> 16;
        if (size < 8) return;
        if (object == 1 && opcode == 1) registry = words[at + 2];
        if (object == 1 && opcode == 0) callback = words[at + 2];
        at += size / 4;
      }
    }
    std::vector<std::uint32_t> out;
    auto event = [&](std::uint32_t object, std::uint32_t opcode,
                     const std::vector<std::uint32_t>& args) {
      out.push_back(object);
      out.push_back(static_cast<std::uint32_t>((8 + 4 * args.size()) << 16 | opcode));
      out.insert(out.end(), args.begin(), args.end());
    };
    auto global = [&](std::uint32_t name, const std::string& interface, std::uint32_t version) {
      std::vector<std::uint32_t> args = {name, static_cast<std::uint32_t>(interface.size() + 1)};
      // The text, its NUL and zeros to a whole word.
      std::string text = interface;
      text.resize((interface.size() + 4) / 4 * 4, '\0');
      for (std::size_t i = 0; i < text.size(); i += 4) {
        std::uint32_t word;
        std::memcpy(&word, text.data() + i, 4);
        args.push_back(word);
      }
      args.push_back(version);
      event(registry, 0, args);
    };
    global(1, "wl_compositor", 4);
    if (seat_) global(2, "wl_seat", 7);
    event(callback, 0, {1});
    (void)!write(client, out.data(), out.size() * 4);
  }

  int listening_;
  bool seat_, silent_;
  int wake_[2] = {-1, -1};
  std::vector<int> clients_;
  std::atomic<int> served_ = 0;
  std::thread serving_;
};

std::string fresh_folder(const std::string& name) {
  std::string folder = harness::temp_file(name);
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

TEST(Probe, AWaylandCompositorIsAskedForItsSeatWithinTheLimit) {
  std::string folder = fresh_folder("wayland");
  struct seat_case {
    const char* what;
    bool seat, silent;
    platform::display_answer answer;
  };
  const std::vector<seat_case> cases = {
      {"a seat", true, false, platform::display_answer::answers},
      {"no seat (a headless compositor)", false, false, platform::display_answer::answers},
      {"no answer", true, true, platform::display_answer::silent},
  };
  for (const auto& c : cases) {
    std::string path = folder + "/wayland-test";
    std::filesystem::remove(path);
    compositor shown(path, c.seat, c.silent);
    ASSERT_TRUE(shown.ok()) << c.what;
    scoped_env named("WAYLAND_DISPLAY", path);
    bool seat = !c.seat;
    EXPECT_EQ(platform::wayland_answers(300ms, seat), c.answer) << c.what;
    if (!c.silent) {
      EXPECT_EQ(seat, c.seat) << c.what;
    }
  }
  scoped_env nothing("WAYLAND_DISPLAY", folder + "/none");
  bool seat = true;
  EXPECT_EQ(platform::wayland_answers(300ms, seat), platform::display_answer::unreachable);
}

// The compositor that shows the fault: Weston with its headless backend, which
// has no input seat.
TEST(Probe, AHeadlessWestonIsFoundToHaveNoSeat) {
  if (!window_test::on_path("weston")) GTEST_SKIP() << "needs weston";
  std::string runtime = fresh_folder("weston-runtime");
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  window_test::child weston(
      {"weston", "--backend=headless-backend.so", "--socket=wayland-test", "--idle-time=0"},
      {"XDG_RUNTIME_DIR=" + runtime}, {"WAYLAND_DISPLAY", "DISPLAY"});
  ASSERT_TRUE(window_test::eventually(
      [&] { return takes_connections(runtime + "/wayland-test") || !weston.running(); },
      std::chrono::seconds(20)));
  ASSERT_TRUE(weston.running()) << "weston did not start";
  scoped_env runtime_env("XDG_RUNTIME_DIR", runtime);
  scoped_env named("WAYLAND_DISPLAY", "wayland-test");
  bool seat = true;
  EXPECT_EQ(platform::wayland_answers(5s, seat), platform::display_answer::answers);
  EXPECT_FALSE(seat);
  kill(weston.pid, SIGTERM);
  EXPECT_TRUE(weston.finish(std::chrono::seconds(20)).has_value());
}

TEST(Probe, AnXServerThatTakesTheConnectionButNeverAnswersIsSilent) {
  std::string folder = fresh_folder("x-probe");
  // A socket named as a DISPLAY that is a path: nothing reads from it.
  std::string path = folder + "/x:0";
  int listening = listen_at(path);
  ASSERT_GE(listening, 0);
  EXPECT_EQ(platform::x11_answers(path, 300ms), platform::display_answer::silent);
  close(listening);
  std::filesystem::remove(path);
  EXPECT_EQ(platform::x11_answers(path, 300ms), platform::display_answer::unreachable);
  EXPECT_EQ(platform::x11_answers("no colon", 300ms), platform::display_answer::unreachable);
  if (!window_test::on_path("Xvfb")) GTEST_SKIP() << "needs Xvfb";
  window_test::x_server x(folder);
  ASSERT_FALSE(x.display.empty());
  for (std::string display : {x.display, x.display + ".0", "unix" + x.display}) {
    EXPECT_EQ(platform::x11_answers(display, 5s), platform::display_answer::answers) << display;
  }
  // Stopped, it takes connections and says nothing.
  ASSERT_EQ(kill(x.server->pid, SIGSTOP), 0);
  EXPECT_EQ(platform::x11_answers(x.display, 300ms), platform::display_answer::silent);
  kill(x.server->pid, SIGCONT);
}

// The program under a compositor with no seat: where Wayland would be tried
// first, it says so and opens the window on X11 (Xwayland's DISPLAY, here an
// Xvfb); with no X display named it ends with status 1 and the reason.
TEST(Probe, UnderACompositorWithNoSeatTheWindowOpensOnX11OrTheRunSaysWhy) {
  if (!platform::sdl_needs_a_seat()) GTEST_SKIP() << "this SDL opens windows without a seat";
  std::string folder = fresh_folder("no-seat"), path = folder + "/wayland-headless";
  compositor headless(path, false, false);
  ASSERT_TRUE(headless.ok());
  std::string err = folder + "/err", title = folder + "/title.png";
  const std::string line = "gridfall: the Wayland display at WAYLAND_DISPLAY=" + path +
                           " has no input seat, without which SDL ";
  {
    window_test::child game({GRIDFALL_EXE, "--host", "window", "--no-config"},
                            {"WAYLAND_DISPLAY=" + path, window_test::no_leak_check()},
                            {"DISPLAY", "SDL_VIDEODRIVER", "SDL_RENDER_DRIVER"}, "/dev/null", err,
                            folder);
    EXPECT_EQ(game.finish(std::chrono::seconds(20)), 1);
    std::string said = window_test::slurp(err);
    EXPECT_TRUE(said.starts_with("gridfall: cannot open a window: the Wayland display at "
                                 "WAYLAND_DISPLAY=" +
                                 path + " has no input seat"))
        << said;
    EXPECT_TRUE(said.ends_with(" crashes (2.30 does not)\n")) << said;
  }
  if (!window_test::on_path("Xvfb")) GTEST_SKIP() << "needs Xvfb";
  window_test::x_server x(folder);
  ASSERT_FALSE(x.display.empty());
  for (const char* chosen : {"", "wayland"}) {
    std::vector<std::string> env = {"WAYLAND_DISPLAY=" + path, "DISPLAY=" + x.display,
                                    window_test::no_leak_check()};
    // The player's own choice of Wayland is passed over the same way.
    if (*chosen) env.push_back(std::string("SDL_VIDEODRIVER=") + chosen);
    std::filesystem::remove(title);
    window_test::child game(
        {GRIDFALL_EXE, "--host", "window", "--no-config", "--shot", "wait:1=" + title}, env,
        {"SDL_VIDEODRIVER", "SDL_RENDER_DRIVER"}, "/dev/null", err, folder);
    EXPECT_TRUE(
        window_test::eventually([&] { return std::filesystem::exists(title) || !game.running(); },
                                std::chrono::seconds(20)))
        << chosen;
    EXPECT_TRUE(game.running()) << chosen << ": " << window_test::slurp(err);
    kill(game.pid, SIGTERM);
    EXPECT_EQ(game.finish(std::chrono::seconds(20)), 128 + SIGTERM) << chosen;
    // X11 comes first unless the player chose Wayland, and then Wayland
    // is passed over in silence.
    std::string said = window_test::slurp(err);
    if (*chosen) {
      EXPECT_TRUE(said.starts_with(line) &&
                  said.ends_with(" crashes (2.30 does not): trying X11\n") &&
                  std::count(said.begin(), said.end(), '\n') == 1)
          << said;
    } else {
      EXPECT_EQ(said, "");
    }
  }
}

// Whether the program waits in poll(), as it waits for the display's first
// answer. Where the system's calls are not known, it cannot be told, and any
// moment will do.
bool polling(pid_t pid) {
#if defined(__x86_64__)
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  std::string number;
  in >> number;
  return number == "7";
#else
  (void)pid;
  return true;
#endif
}

// A stopped X server at the start: the run waits for its first answer no
// longer than the limit, then ends with status 1 and one line.
TEST(Probe, AStoppedXServerAtTheStartEndsTheRunWithOneLine) {
  if (!window_test::on_path("Xvfb")) GTEST_SKIP() << "needs Xvfb";
  std::string folder = fresh_folder("stopped-x"), err = folder + "/err";
  window_test::x_server x(folder);
  ASSERT_FALSE(x.display.empty());
  ASSERT_EQ(kill(x.server->pid, SIGSTOP), 0);
  window_test::child game({GRIDFALL_EXE, "--host", "window", "--no-config"},
                          {"DISPLAY=" + x.display, window_test::no_leak_check()},
                          {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_RENDER_DRIVER"}, "/dev/null",
                          err, folder);
  EXPECT_EQ(game.finish(std::chrono::seconds(30)), 1) << "the run waited on the stopped server";
  EXPECT_EQ(window_test::slurp(err), "gridfall: cannot open a window: the X server at DISPLAY=" +
                                         x.display + " did not answer within 5 seconds\n");
  // Ctrl+C in that wait ends the run at once, as a signal does: with its
  // status, not the wait's.
  window_test::child stopped({GRIDFALL_EXE, "--host", "window", "--no-config"},
                             {"DISPLAY=" + x.display, window_test::no_leak_check()},
                             {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_RENDER_DRIVER"},
                             "/dev/null", err, folder);
  EXPECT_TRUE(
      window_test::eventually([&] { return polling(stopped.pid); }, std::chrono::seconds(10)));
  kill(stopped.pid, SIGINT);
  EXPECT_EQ(stopped.finish(std::chrono::seconds(30)), 128 + SIGINT);
  EXPECT_EQ(window_test::slurp(err), "");
  kill(x.server->pid, SIGCONT);
}

} // namespace
