// From a key press to the picture, measured as a player sees it: the program
// in a window on an X server of the bench's own (Xvfb, which keeps its screen
// in a file that is mapped here and looked at every 100 us), the keys pressed
// through the XTEST extension as a keyboard presses them. At speed 2 each
// press of s raises or lowers the shield around the ship; the time counted
// runs from the press to the moment the screen shows the shield changed.
// Presses come 150 to 250 ms apart, at moments that have nothing to do with
// the frames, in the first six seconds of play (before the cube comes, whose
// moves make every fifth frame longer); each round starts the program anew.
// The processor time the program takes over the same seconds is counted too,
// as a share of one core.
//
// usage: gridfall_x_latency [PROGRAM [BASELINE_PROGRAM]] [--rounds N]
//   PROGRAM defaults to the build's gridfall; a BASELINE_PROGRAM (an older
//   build, say) is measured the same way, round for round beside it. The X
//   server is on GRIDFALL_BENCH_DISPLAY (":N") when it is set.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/own.h"
#include "tests/hosts/window/x_server.h"
#include "tests/support/child.h"

namespace {

using clock_type = std::chrono::steady_clock;
using harness::child;
using harness::eventually;

double ms(clock_type::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The screen as Xvfb keeps it, mapped: an XWD file of 32-bit pixels.
struct screen_file {
  const std::uint8_t* bytes = nullptr;
  std::size_t size = 0, start = 0, line = 0;

  explicit screen_file(const std::string& file) {
    int fd = open(file.c_str(), O_RDONLY);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) return;
    size = static_cast<std::size_t>(st.st_size);
    void* at = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    if (at == MAP_FAILED) return;
    bytes = static_cast<const std::uint8_t*>(at);
    auto word = [&](int i) {
      std::uint32_t v = 0;
      for (int k = 0; k < 4; ++k) v = v << 8 | bytes[4 * i + k];
      return v;
    };
    // The header, then the colour map; 32 bits a pixel.
    start = word(0) + word(19) * 12;
    line = word(12);
  }
  ~screen_file() {
    if (bytes) munmap(const_cast<std::uint8_t*>(bytes), size);
  }
  std::uint32_t at(int x, int y) const {
    const std::uint8_t* p = bytes + start + static_cast<std::size_t>(y) * line + x * 4;
    return static_cast<std::uint32_t>(p[2] << 16 | p[1] << 8 | p[0]);
  }
};

// The top-level window named "Gridfall" that is shown, with its place.
struct found_window {
  Window id = None;
  int x = 0, y = 0, width = 0, height = 0;
};
std::optional<found_window> find_window(Display* display) {
  Window root = DefaultRootWindow(display), parent, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return std::nullopt;
  std::optional<found_window> found;
  for (unsigned i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable) continue;
    if (XFetchName(display, children[i], &name) && name && std::strcmp(name, "Gridfall") == 0)
      found = found_window{children[i], a.x, a.y, a.width, a.height};
    if (name) XFree(name);
  }
  if (children) XFree(children);
  return found;
}

// The shield's left and right columns beside the ship (CGA pixels 152 and
// 168 of rows 190 to 194), where nothing else is drawn but a passing star.
constexpr std::uint32_t shield_colour = 0x55FFFF;
int shield_pixels_lit(const screen_file& s, const found_window& w) {
  int lit = 0;
  for (int cx : {152, 168}) {
    for (int cy = 190; cy <= 194; ++cy) {
      int x = w.x + static_cast<int>((cx + 0.5) * w.width / 320);
      int y = w.y + static_cast<int>((cy + 0.5) * w.height / 200);
      lit += s.at(x, y) == shield_colour;
    }
  }
  return lit;
}
// Up, down, or neither while a star passes.
std::optional<bool> shield_up(const screen_file& s, const found_window& w) {
  int lit = shield_pixels_lit(s, w);
  if (lit >= 8) return true;
  if (lit <= 2) return false;
  return std::nullopt;
}

// Processor time of a process so far, user and system.
clock_type::duration cpu_time(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto close = text.rfind(')');
  if (close == std::string::npos) return {};
  std::vector<std::string> fields;
  std::string field;
  for (char c : text.substr(close + 2)) {
    if (c == ' ') {
      fields.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  // utime and stime are fields 14 and 15; the first after ')' is field 3.
  if (fields.size() < 13) return {};
  double ticks = std::stod(fields[11]) + std::stod(fields[12]);
  return std::chrono::duration_cast<clock_type::duration>(
      std::chrono::duration<double>(ticks / static_cast<double>(sysconf(_SC_CLK_TCK))));
}

struct figures {
  std::vector<double> latencies; // ms
  int missed = 0;                // presses that the screen never showed
  clock_type::duration cpu{}, measured{};
};

void press(Display* display, KeySym sym) {
  KeyCode code = XKeysymToKeycode(display, sym);
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XFlush(display);
}
void release(Display* display, KeySym sym) {
  XTestFakeKeyEvent(display, XKeysymToKeycode(display, sym), False, CurrentTime);
  XFlush(display);
}
void tap(Display* display, KeySym sym) {
  press(display, sym);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  release(display, sym);
}

// One round: the program started on a fresh X server, the title and speed 2
// keyed in, then `presses` presses of s.
bool round_of(const std::string& program, int presses, std::mt19937& chance, figures& out) {
  const std::string folder = bench::own_file("round");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  window_test::x_server x(folder, "1280x1024", bench::named_display());
  if (x.display.empty()) {
    std::fprintf(stderr, "x_latency: Xvfb did not start%s%s\n",
                 bench::named_display().empty() ? "" : " on ", bench::named_display().c_str());
    return false;
  }
  Display* display = XOpenDisplay(x.display.c_str());
  if (!display) return false;
  struct closer {
    Display* d;
    ~closer() { XCloseDisplay(d); }
  } closing{display};
  int event, error, major, minor;
  if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
    std::fprintf(stderr, "x_latency: the X server has no XTEST\n");
    return false;
  }
  child game({program, "--host", "window", "--no-config"}, {"DISPLAY=" + x.display},
             {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_RENDER_DRIVER"}, "/dev/null",
             folder + "/err");
  std::optional<found_window> window;
  if (!eventually([&] { return (window = find_window(display)).has_value() || !game.running(); },
                  std::chrono::seconds(10)) ||
      !window) {
    std::fprintf(stderr, "x_latency: no window from %s\n", program.c_str());
    return false;
  }
  screen_file screen(x.screen_file);
  if (!screen.bytes) return false;
  // The keys go to the window: the pointer over it, the focus on it.
  XTestFakeMotionEvent(display, -1, window->x + window->width / 2, window->y + window->height / 2,
                       CurrentTime);
  XSetInputFocus(display, window->id, RevertToParent, CurrentTime);
  XSync(display, False);
  // The title screen is shown once something is lit; then the title's key
  // and speed 2.
  if (!eventually(
          [&] {
            for (int y = 0; y < window->height; y += 7)
              for (int x = 0; x < window->width; x += 7)
                if (screen.at(window->x + x, window->y + y) != 0) return true;
            return false;
          },
          std::chrono::seconds(10))) {
    std::fprintf(stderr, "x_latency: nothing shown by %s\n", program.c_str());
    return false;
  }
  tap(display, XK_space);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  tap(display, XK_2);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  auto cpu_before = cpu_time(game.pid);
  auto started = clock_type::now();
  std::uniform_int_distribution<int> gap(150, 250);
  for (int i = 0; i < presses; ++i) {
    // The shield as it stands (a passing star makes it neither for a while).
    std::optional<bool> up;
    eventually([&] { return (up = shield_up(screen, *window)).has_value(); },
               std::chrono::seconds(2));
    if (!up) {
      ++out.missed;
      continue;
    }
    auto at = clock_type::now();
    press(display, XK_s);
    bool seen = false;
    while (clock_type::now() - at < std::chrono::milliseconds(200)) {
      if (shield_up(screen, *window) == !*up) {
        seen = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    auto shown = clock_type::now();
    release(display, XK_s);
    if (seen)
      out.latencies.push_back(ms(shown - at));
    else
      ++out.missed;
    std::this_thread::sleep_until(at + std::chrono::milliseconds(gap(chance)));
  }
  out.cpu += cpu_time(game.pid) - cpu_before;
  out.measured += clock_type::now() - started;
  kill(game.pid, SIGTERM);
  game.finish(std::chrono::seconds(10));
  return true;
}

double quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5)];
}

void report(const char* name, const std::string& program, const figures& f) {
  std::printf("%-9s %s\n", name, program.c_str());
  std::printf("  %zu presses shown (%d not): median %.1f ms, p90 %.1f ms, max %.1f ms\n",
              f.latencies.size(), f.missed, quantile(f.latencies, 0.5), quantile(f.latencies, 0.9),
              quantile(f.latencies, 1.0));
  std::printf("  processor time in play: %.2f%% of a core\n",
              100.0 * ms(f.cpu) / std::max(ms(f.measured), 1.0));
}

} // namespace

int main(int argc, char** argv) {
  std::vector<std::string> programs;
  int rounds = 8;
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    if (word == "--rounds" && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else {
      programs.push_back(word);
    }
  }
  if (programs.empty()) programs.push_back(GRIDFALL_EXE);
  // 25 presses a round, 150 to 250 ms apart: five seconds of play, before
  // the cube's first move at frame 400.
  constexpr int presses = 25;
  std::vector<figures> results(programs.size());
  std::mt19937 chance(7);
  for (int r = 0; r < rounds; ++r) {
    for (std::size_t p = 0; p < programs.size(); ++p) {
      if (!round_of(programs[p], presses, chance, results[p])) return 1;
    }
  }
  for (std::size_t p = 0; p < programs.size(); ++p)
    report(p == 0 ? "program" : "baseline", programs[p], results[p]);
  if (programs.size() == 2 && !results[1].latencies.empty()) {
    const auto& a = results[0].latencies;
    const auto& b = results[1].latencies;
    std::printf("program / baseline: median %.2f, p90 %.2f, max %.2f, processor time %.2f\n",
                quantile(a, 0.5) / quantile(b, 0.5), quantile(a, 0.9) / quantile(b, 0.9),
                quantile(a, 1.0) / quantile(b, 1.0),
                (ms(results[0].cpu) / ms(results[0].measured)) /
                    std::max(ms(results[1].cpu) / ms(results[1].measured), 1e-9));
  }
  return 0;
}
