// The window on an X server, drawn by the host itself: the scaled picture
// lives in an image that the program shares with the server (MIT-SHM), and
// each refresh sends one request that names what changed as the clip of a
// single copy, so the server copies the changed pixels only, and the host
// never waits for its answer.
#include "platform/hosts/window/display.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstring>

#include "platform/hosts/window/x11.h"

namespace platform {

namespace {

bool attach_failed = false;
extern "C" int on_attach_error(Display*, XErrorEvent*) {
  attach_failed = true;
  return 0;
}

// An image in memory shared with the server; none when it cannot be had.
struct shared_image {
  Display* display = nullptr;
  XImage* image = nullptr;
  XShmSegmentInfo segment{};

  shared_image(Display* on, Visual* visual, int depth, int width, int height) : display(on) {
    image = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr,
                            &segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!image) return;
    if (image->bits_per_pixel != 32) {
      XDestroyImage(image);
      image = nullptr;
      return;
    }
    segment.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * height,
                           IPC_CREAT | 0600);
    void* at = segment.shmid >= 0 ? shmat(segment.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
    if (at == reinterpret_cast<void*>(-1)) {
      if (segment.shmid >= 0) shmctl(segment.shmid, IPC_RMID, nullptr);
      XDestroyImage(image);
      image = nullptr;
      return;
    }
    segment.shmaddr = image->data = static_cast<char*>(at);
    segment.readOnly = False;
    // A server on another machine (or in another namespace) cannot attach:
    // that is known only from its answer, which is waited for once here.
    XSync(display, False);
    attach_failed = false;
    auto previous = XSetErrorHandler(on_attach_error);
    bool attached = XShmAttach(display, &segment);
    XSync(display, False);
    XSetErrorHandler(previous);
    // Gone with the last of the two attachments, the server's or ours.
    shmctl(segment.shmid, IPC_RMID, nullptr);
    if (!attached || attach_failed) {
      release(false);
      return;
    }
  }
  shared_image(const shared_image&) = delete;
  shared_image& operator=(const shared_image&) = delete;
  ~shared_image() { release(true); }

  // The server lets go of the segment when it comes to the request, after
  // every copy sent before it; this side lets go now.
  void release(bool attached) {
    if (!image) return;
    if (attached && !x11_lost()) XShmDetach(display, &segment);
    shmdt(segment.shmaddr);
    image->data = nullptr;
    XDestroyImage(image);
    image = nullptr;
  }

  std::uint32_t* pixels() const { return reinterpret_cast<std::uint32_t*>(image->data); }
  std::size_t pitch() const { return static_cast<std::size_t>(image->bytes_per_line / 4); }
};

class shm_display : public display {
public:
  shm_display(SDL_Window* window, Display* display, Window id, Visual* visual, int depth,
              scaling mode)
      : window_(window), display_(display), id_(id), visual_(visual), depth_(depth), mode_(mode) {
    gc_ = XCreateGC(display_, id_, 0, nullptr);
  }
  ~shm_display() override {
    image_.reset();
    if (!x11_lost()) {
      XFreeGC(display_, gc_);
      XFlush(display_);
    }
  }

  // Whether an image of the window's size can be shared with the server.
  bool start() {
    int width = 0, height = 0;
    window_size(width, height);
    return make_image(width, height);
  }

  void show(const std::uint8_t* picture, bool whole) override {
    if (x11_lost()) return;
    if (whole || !image_) {
      int width = 0, height = 0;
      window_size(width, height);
      if (!image_ || width != image_->image->width || height != image_->image->height) {
        if (!make_image(width, height)) return;
      } else {
        place_picture(scaled_, width, height, mode_, note, image_->pixels(), image_->pitch());
      }
      whole = true;
    }
    auto& rects = changes(scaled_, picture, whole);
    if (rects.empty()) return;
    if (whole) bars();
    if (!note.empty()) rects.push_back(draw_note());
    if (whole) {
      XSetClipMask(display_, gc_, None);
      XShmPutImage(display_, id_, gc_, image_->image, 0, 0, 0, 0,
                   static_cast<unsigned>(scaled_.width), static_cast<unsigned>(scaled_.height),
                   False);
      ++counts.wholes;
    } else {
      // The changed rectangles as the clip of one copy of all that holds them.
      clip_.clear();
      int x0 = scaled_.width, y0 = scaled_.height, x1 = 0, y1 = 0;
      for (const auto& r : rects) {
        clip_.push_back({static_cast<short>(r.x), static_cast<short>(r.y),
                         static_cast<unsigned short>(r.w), static_cast<unsigned short>(r.h)});
        x0 = std::min(x0, r.x);
        y0 = std::min(y0, r.y);
        x1 = std::max(x1, r.x + r.w);
        y1 = std::max(y1, r.y + r.h);
        counts.bytes_sent += static_cast<std::uint64_t>(r.w) * r.h * 4;
      }
      XSetClipRectangles(display_, gc_, 0, 0, clip_.data(), static_cast<int>(clip_.size()),
                         Unsorted);
      XShmPutImage(display_, id_, gc_, image_->image, x0, y0, x0, y0,
                   static_cast<unsigned>(x1 - x0), static_cast<unsigned>(y1 - y0), False);
      ++counts.sent;
    }
    // Sent with the host's next look at the server, which flushes first: the
    // window's wait, a moment later.
    counts.last_sent = std::chrono::steady_clock::now();
  }

  std::optional<window_picture> read_back(const std::uint8_t* picture) override {
    show(picture, true);
    if (!image_) return std::nullopt;
    XSync(display_, False);
    window_picture shown;
    shown.width = scaled_.width;
    shown.height = scaled_.height;
    shown.pixels.resize(static_cast<std::size_t>(shown.width) * shown.height);
    for (int y = 0; y < shown.height; ++y) {
      const std::uint32_t* row = image_->pixels() + static_cast<std::size_t>(y) * image_->pitch();
      for (int x = 0; x < shown.width; ++x)
        shown.pixels[static_cast<std::size_t>(y) * shown.width + x] = row[x] & 0xFFFFFF;
    }
    return shown;
  }

private:
  // The window's size as the server has it.
  void window_size(int& width, int& height) {
    if (!x11_window_size(window_, width, height))
      SDL_GetWindowSizeInPixels(window_, &width, &height);
    width = std::max(width, 1);
    height = std::max(height, 1);
  }

  bool make_image(int width, int height) {
    image_.reset();
    auto made = std::make_unique<shared_image>(display_, visual_, depth_, width, height);
    if (!made->image) return false;
    image_ = std::move(made);
    place_picture(scaled_, width, height, mode_, note, image_->pixels(), image_->pitch());
    return true;
  }

  // The note over what is drawn; where it is.
  window_rect draw_note() {
    auto marks = mark_note(scaled_, note);
    auto fill = [&](const window_rect& r, std::uint32_t colour) {
      for (int y = r.y; y < r.y + r.h; ++y) {
        std::uint32_t* row = image_->pixels() + static_cast<std::size_t>(y) * image_->pitch();
        std::fill(row + r.x, row + r.x + r.w, colour);
      }
    };
    fill(marks.strip, 0);
    for (const auto& r : marks.lit) fill(r, 0xFFFFFF);
    return marks.strip;
  }

  // The black bars around the picture's place.
  void bars() {
    const area& place = scaled_.place;
    for (int y = 0; y < scaled_.height; ++y) {
      std::uint32_t* row = image_->pixels() + static_cast<std::size_t>(y) * image_->pitch();
      if (y < place.y || y >= place.y + place.h) {
        std::fill(row, row + scaled_.width, 0u);
      } else {
        std::fill(row, row + place.x, 0u);
        std::fill(row + place.x + place.w, row + scaled_.width, 0u);
      }
    }
  }

  SDL_Window* window_;
  Display* display_;
  Window id_;
  Visual* visual_;
  int depth_;
  scaling mode_;
  GC gc_;
  std::unique_ptr<shared_image> image_;
  std::vector<XRectangle> clip_;
  scaled_picture scaled_;
};

} // namespace

std::unique_ptr<display> make_shm_display(SDL_Window* window, scaling mode) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  Display* display = info.info.x11.display;
  Window id = info.info.x11.window;
  if (!XShmQueryExtension(display)) return nullptr;
  // Pixels as the scaled picture keeps them: 0xRRGGBB in 32 bits, in this
  // machine's byte order. SDL gives a window of direct colour an identity
  // colour map, which makes it true colour.
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, id, &attributes)) return nullptr;
  Visual* visual = attributes.visual;
  const std::uint32_t probe = 1;
  bool little = *reinterpret_cast<const unsigned char*>(&probe) == 1;
  if ((visual->c_class != TrueColor && visual->c_class != DirectColor) ||
      visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF ||
      ImageByteOrder(display) != (little ? LSBFirst : MSBFirst))
    return nullptr;
  auto shown = std::make_unique<shm_display>(window, display, id, visual, attributes.depth, mode);
  if (!shown->start()) return nullptr;
  return shown;
}

} // namespace platform

#else

namespace platform {

std::unique_ptr<display> make_shm_display(SDL_Window*, scaling) {
  return nullptr;
}

} // namespace platform

#endif
