#include "platform/hosts/window/x11.h"

#include <SDL_syswm.h>

#include <csignal>
#include <cstdio>

#include "platform/run/run.h"
#include "platform/run/signals.h"

namespace platform {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

volatile std::sig_atomic_t lost = 0;

Display* display_of(SDL_Window* window, Window* id = nullptr) {
  if (!window || lost) return nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  if (id) *id = info.info.x11.window;
  return info.info.x11.display;
}

// Xlib calls these when the connection breaks: first the handler of every
// connection, which says nothing (the host says it once), then the one of the
// connection that it breaks, which lets Xlib go back to its caller instead of
// ending the program. Every later call on that connection fails at once.
extern "C" int on_io_error(Display*) {
  lost = 1;
  return 0;
}
extern "C" void on_io_error_exit(Display*, void*) {
  lost = 1;
  // Cut after a stop signal, as the server did not answer: SDL's calls on a
  // broken connection are not safe to go back into, so the run ends here,
  // inside the call, its outputs ended and nothing else asked of the display.
  if (cut_for_stall()) {
    std::fputs("gridfall: the display did not answer: the run ends without closing the window\n",
               stderr);
    end_run_now(128 + stop_signal());
  }
}

// An error that a question of ours may meet (a window that has gone): not a
// reason to stop, as SDL's own handler would make it.
extern "C" int on_error(Display*, XErrorEvent*) {
  return 0;
}

// The errors of requests about the watched window once another program has
// destroyed it say only that: the host ends the run with a line of its own.
// Other errors go to the handler that was there (SDL's).
Window watched = None;
volatile std::sig_atomic_t gone = 0;
XErrorHandler before_watch = nullptr;
extern "C" int on_window_error(Display* display, XErrorEvent* error) {
  if (watched != None && error->resourceid == watched) {
    gone = 1;
    return 0;
  }
  return before_watch ? before_watch(display, error) : 0;
}

} // namespace

void x11_watch(SDL_Window* window) {
  lost = 0;
  gone = 0;
  Display* display = display_of(window, &watched);
  if (!display) return;
  XSetIOErrorHandler(on_io_error);
  XSetIOErrorExitHandler(display, on_io_error_exit, nullptr);
  // A stalled server keeps Xlib in poll() whatever signal comes; shutting
  // the connection down ends that wait as a broken one, through the handlers
  // above.
  cut_when_stalled(ConnectionNumber(display));
  auto previous = XSetErrorHandler(on_window_error);
  if (previous != on_window_error) before_watch = previous;
}

void x11_unwatch() {
  cut_when_stalled(-1);
}

bool x11_window_gone() {
  return gone != 0;
}

bool x11_lost() {
  return lost != 0;
}

bool x11_alive(SDL_Window* window) {
  if (Display* display = display_of(window)) XSync(display, False);
  return !lost;
}

bool x11_window_manager(SDL_Window* window) {
  Display* display = display_of(window);
  if (!display) return false;
  // A window manager that follows the desktop's conventions names a window of
  // its own on the root window, and that window names itself again.
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  auto named = [&](Window on, Window& found) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    bool ok = XGetWindowProperty(display, on, check, 0, 1, False, XA_WINDOW, &type, &format, &items,
                                 &left, &data) == Success &&
              type == XA_WINDOW && format == 32 && items == 1;
    if (ok) found = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return ok;
  };
  Window wm = None, again = None;
  if (!named(DefaultRootWindow(display), wm)) return false;
  // The window may be gone with its window manager: asking it is then an
  // error, which passes here.
  XSync(display, False);
  auto previous = XSetErrorHandler(on_error);
  bool running = named(wm, again) && again == wm;
  XSync(display, False);
  XSetErrorHandler(previous);
  return running;
}

bool x11_window_size(SDL_Window* window, int& width, int& height) {
  Window id = None;
  Display* display = display_of(window, &id);
  if (!display) return false;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, id, &attributes) || lost) return false;
  width = attributes.width;
  height = attributes.height;
  return true;
}

#else

void x11_watch(SDL_Window*) {}
void x11_unwatch() {}
bool x11_window_gone() {
  return false;
}
bool x11_lost() {
  return false;
}
bool x11_alive(SDL_Window*) {
  return true;
}
bool x11_window_manager(SDL_Window*) {
  return false;
}
bool x11_window_size(SDL_Window*, int&, int&) {
  return false;
}

#endif

} // namespace platform
