#include "platform/hosts/window/desktop.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <thread>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <poll.h>
#endif

#include "platform/hosts/window/x11.h"

namespace platform {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

Display* display_of(SDL_Window* window, Window* id = nullptr) {
  if (!window || x11_lost()) return nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  if (id) *id = info.info.x11.window;
  return info.info.x11.display;
}

// The four numbers of a window's _NET_FRAME_EXTENTS, when it has them.
bool read_extents(Display* display, Window id, Atom extents, frame_extents& frame) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, left = 0;
  unsigned char* data = nullptr;
  bool ok = XGetWindowProperty(display, id, extents, 0, 4, False, XA_CARDINAL, &type, &format,
                               &items, &left, &data) == Success &&
            type == XA_CARDINAL && format == 32 && items == 4;
  if (ok) {
    auto* v = reinterpret_cast<unsigned long*>(data);
    frame = {static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
             static_cast<int>(v[3])};
  }
  if (data) XFree(data);
  return ok;
}

// Whether the window manager says that it does what `atom` names.
bool supported(Display* display, Atom atom) {
  Atom list = XInternAtom(display, "_NET_SUPPORTED", False);
  Atom type = None;
  int format = 0;
  unsigned long items = 0, left = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(display, DefaultRootWindow(display), list, 0, 4096, False, XA_ATOM, &type,
                         &format, &items, &left, &data) == Success &&
      type == XA_ATOM && format == 32) {
    auto* atoms = reinterpret_cast<Atom*>(data);
    found = std::find(atoms, atoms + items, atom) != atoms + items;
  }
  if (data) XFree(data);
  return found;
}

} // namespace

frame_extents x11_frame(SDL_Window* window) {
  frame_extents frame;
  Window id = None;
  Display* display = display_of(window, &id);
  if (!display || !x11_window_manager(window)) return frame;
  Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
  if (read_extents(display, id, extents, frame)) return frame;
  Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
  if (!supported(display, request)) return frame;
  XEvent ask{};
  ask.xclient.type = ClientMessage;
  ask.xclient.window = id;
  ask.xclient.message_type = request;
  ask.xclient.format = 32;
  XSendEvent(display, DefaultRootWindow(display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &ask);
  // A window manager answers at once, unless it is starting itself (as it
  // may be when the session and the game start together).
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < end) {
    XSync(display, False);
    if (read_extents(display, id, extents, frame)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return frame;
}

bool x11_destroyed(SDL_Window* window, const SDL_Event& event) {
  Window id = None;
  if (event.type != SDL_SYSWMEVENT || !display_of(window, &id)) return false;
  const SDL_SysWMmsg* message = event.syswm.msg;
  return message && message->subsystem == SDL_SYSWM_X11 &&
         message->msg.x11.event.type == DestroyNotify &&
         message->msg.x11.event.xdestroywindow.window == id;
}

bool x11_frame_changed(SDL_Window* window, const SDL_Event& event) {
  Window id = None;
  if (event.type != SDL_SYSWMEVENT || !display_of(window, &id)) return false;
  const SDL_SysWMmsg* message = event.syswm.msg;
  if (!message || message->subsystem != SDL_SYSWM_X11) return false;
  const XEvent& x = message->msg.x11.event;
  return x.type == PropertyNotify && x.xproperty.window == id &&
         x.xproperty.atom == XInternAtom(x.xproperty.display, "_NET_FRAME_EXTENTS", False);
}

x11_woken x11_wait(SDL_Window* window, std::chrono::steady_clock::time_point until) {
  Display* display = display_of(window);
  if (!display) return x11_woken::not_on_x;
  // What Xlib has read already is not waited for.
  XFlush(display);
  if (XEventsQueued(display, QueuedAlready) > 0) return x11_woken::by_server;
  auto left = std::max(until - std::chrono::steady_clock::now(), std::chrono::nanoseconds(0));
  auto seconds = std::chrono::floor<std::chrono::seconds>(left);
  timespec timeout{static_cast<time_t>(seconds.count()),
                   static_cast<long>(std::chrono::nanoseconds(left - seconds).count())};
  pollfd connection{ConnectionNumber(display), POLLIN, 0};
  return ppoll(&connection, 1, &timeout, nullptr) == 0 ? x11_woken::by_time : x11_woken::by_server;
}

#else

x11_woken x11_wait(SDL_Window*, std::chrono::steady_clock::time_point) {
  return x11_woken::not_on_x;
}
frame_extents x11_frame(SDL_Window*) {
  return {};
}
bool x11_frame_changed(SDL_Window*, const SDL_Event&) {
  return false;
}
bool x11_destroyed(SDL_Window*, const SDL_Event&) {
  return false;
}

#endif

} // namespace platform
