// The least that any program can do to show what the game's window shows in
// play, for bench/window-cost.sh to set beside the game: a 960 x 720 window
// on the X server named by DISPLAY, in which a hundred small figures (3 x 8
// pixels, a star of the game's field at that size) move down every 60th of a
// second. Each frame it writes their pixels into an image shared with the
// server (MIT-SHM), sends them in one clipped XShmPutImage, flushes, and
// sleeps on the server's connection until the next frame is due: one wake
// and one request a frame, no scaling, no game, no toolkit. Its processor
// time is the floor of the window's at speed 2 on this machine and server.
//
// usage: gridfall_x_floor (runs until it is killed)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (!display || !XShmQueryExtension(display)) {
    std::fprintf(stderr, "gridfall_x_floor: no X server with MIT-SHM at DISPLAY\n");
    return 1;
  }
  constexpr int width = 960, height = 720, figures = 100, figure_w = 3, figure_h = 8;
  int screen = DefaultScreen(display);
  Window window =
      XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, width, height, 0, 0, 0);
  XMapWindow(display, window);
  XShmSegmentInfo segment{};
  XImage* image = XShmCreateImage(display, DefaultVisual(display, screen),
                                  static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap,
                                  nullptr, &segment, width, height);
  if (!image || image->bits_per_pixel != 32) {
    std::fprintf(stderr, "gridfall_x_floor: no 32-bit shared image\n");
    return 1;
  }
  segment.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * height,
                         IPC_CREAT | 0600);
  segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
  segment.readOnly = False;
  XShmAttach(display, &segment);
  XSync(display, False);
  shmctl(segment.shmid, IPC_RMID, nullptr);
  GC gc = XCreateGC(display, window, 0, nullptr);

  XRectangle clip[figures];
  auto next = std::chrono::steady_clock::now();
  for (long frame = 0;; ++frame) {
    int x0 = width, y0 = height, x1 = 0, y1 = 0;
    for (int i = 0; i < figures; ++i) {
      // Each figure moves down by one of the game's rows (3.6 window rows) a
      // frame: its old place goes black and its new place lit.
      int x = i * 97 * figure_w % (width - figure_w);
      int y = static_cast<int>((i * 53 + frame) * 18 / 5 % (height - figure_h));
      for (int k = 0; k < figure_h; ++k) {
        auto* row = reinterpret_cast<std::uint32_t*>(
                        image->data + static_cast<std::size_t>(y + k) *
                                          static_cast<std::size_t>(image->bytes_per_line)) +
                    x;
        std::fill(row, row + figure_w, k < figure_h / 2 ? 0u : 0xFFFFFFu);
      }
      clip[i] = {static_cast<short>(x), static_cast<short>(y), figure_w, figure_h};
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x + figure_w);
      y1 = std::max(y1, y + figure_h);
    }
    XSetClipRectangles(display, gc, 0, 0, clip, figures, Unsorted);
    XShmPutImage(display, window, gc, image, x0, y0, x0, y0, static_cast<unsigned>(x1 - x0),
                 static_cast<unsigned>(y1 - y0), False);
    XFlush(display);
    next += std::chrono::nanoseconds(1'000'000'000 / 60);
    auto left = std::max(next - std::chrono::steady_clock::now(), std::chrono::nanoseconds(0));
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    timespec timeout{static_cast<time_t>(ns / 1'000'000'000),
                     static_cast<long>(ns % 1'000'000'000)};
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    ppoll(&connection, 1, &timeout, nullptr);
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
    }
  }
}
