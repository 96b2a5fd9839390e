#include "platform/hosts/window/display.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/hosts/window/x11.h"
#include "platform/pc/font.h"

namespace platform {

namespace {

// The window's size in pixels as it is seen: the X server's word for it where
// there is one, since SDL takes the size it asked for as granted (a full
// screen that no window manager made keeps its window's old size).
void seen_size(SDL_Window* window, int& width, int& height) {
  if (x11_window_size(window, width, height)) return;
  SDL_GetWindowSizeInPixels(window, &width, &height);
}

// The host's scaled picture goes into the window's own surface, and the
// rectangles that changed are sent to the window.
class surface_display : public display {
public:
  surface_display(SDL_Window* window, scaling mode) : window_(window), mode_(mode) {}

  void show(const std::uint8_t* picture, bool whole) override {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    if (whole || surface != surface_ || surface->w != surface_w_ || surface->h != surface_h_) {
      surface_ = surface;
      surface_w_ = surface->w;
      surface_h_ = surface->h;
      int width = surface->w, height = surface->h;
      seen_size(window_, width, height);
      width = std::clamp(width, 1, surface->w);
      height = std::clamp(height, 1, surface->h);
      // A window that keeps its pixels as the picture does is scaled into
      // straight away.
      direct_ = surface->format->format == SDL_PIXELFORMAT_RGB888 && !SDL_MUSTLOCK(surface);
      if (direct_) {
        scale_place(scaled_, width, height, mode_, static_cast<std::uint32_t*>(surface->pixels),
                    static_cast<std::size_t>(surface->pitch / 4));
      } else {
        scale_place(scaled_, width, height, mode_);
      }
      whole = true;
    }
    auto& rects = changes(scaled_, picture, whole);
    if (rects.empty()) return;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    int bytes = surface->format->BytesPerPixel;
    auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
    const area& place = scaled_.place;
    if (whole) {
      // The bars around the place.
      for (int y = 0; y < scaled_.height; ++y) {
        std::uint8_t* row = pixels + y * surface->pitch;
        if (y < place.y || y >= place.y + place.h) {
          std::memset(row, 0, static_cast<std::size_t>(scaled_.width) * bytes);
        } else {
          std::memset(row, 0, static_cast<std::size_t>(place.x) * bytes);
          std::memset(row + (place.x + place.w) * bytes, 0,
                      static_cast<std::size_t>(scaled_.width - place.x - place.w) * bytes);
        }
      }
    }
    std::vector<SDL_Rect> sent;
    for (const auto& r : rects) {
      if (!direct_) {
        const std::uint32_t* from = scaled_.out +
                                    static_cast<std::size_t>(r.y - place.y) * scaled_.out_pitch +
                                    (r.x - place.x);
        SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_RGB888, from,
                          static_cast<int>(scaled_.out_pitch * 4), surface->format->format,
                          pixels + r.y * surface->pitch + r.x * bytes, surface->pitch);
      }
      sent.push_back({r.x, r.y, r.w, r.h});
    }
    if (!note.empty()) {
      auto marks = mark_note(scaled_, note);
      SDL_Rect strip{marks.strip.x, marks.strip.y, marks.strip.w, marks.strip.h};
      SDL_FillRect(surface, &strip, SDL_MapRGB(surface->format, 0, 0, 0));
      Uint32 white = SDL_MapRGB(surface->format, 255, 255, 255);
      for (const auto& r : marks.lit) {
        SDL_Rect lit{r.x, r.y, r.w, r.h};
        SDL_FillRect(surface, &lit, white);
      }
      sent.push_back(strip);
    }
    if (whole) sent.assign(1, {0, 0, scaled_.width, scaled_.height});
    for (const auto& r : sent) {
      if (!whole) counts.bytes_sent += static_cast<std::uint64_t>(r.w) * r.h * bytes;
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurfaceRects(window_, sent.data(), static_cast<int>(sent.size()));
    ++(whole ? counts.wholes : counts.sent);
    counts.last_sent = std::chrono::steady_clock::now();
  }

  std::optional<window_picture> read_back(const std::uint8_t* picture) override {
    show(picture, true);
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return std::nullopt;
    window_picture shown;
    shown.width = scaled_.width;
    shown.height = scaled_.height;
    shown.pixels.resize(static_cast<std::size_t>(shown.width * shown.height));
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return std::nullopt;
    int fault = SDL_ConvertPixels(shown.width, shown.height, surface->format->format,
                                  surface->pixels, surface->pitch, SDL_PIXELFORMAT_RGB888,
                                  shown.pixels.data(), shown.width * 4);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (fault != 0) return std::nullopt;
    for (auto& pixel : shown.pixels) pixel &= 0xFFFFFF;
    return shown;
  }

private:
  SDL_Window* window_;
  scaling mode_;
  SDL_Surface* surface_ = nullptr;
  int surface_w_ = 0, surface_h_ = 0;
  bool direct_ = false;
  scaled_picture scaled_;
};

// A renderer: the host's scaled picture goes up as a texture of the place's
// size, the rectangles that changed only, and is drawn one to one.
class renderer_display : public display {
public:
  renderer_display(SDL_Renderer* renderer, scaling mode) : renderer_(renderer), mode_(mode) {}
  ~renderer_display() override {
    if (texture_) SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
  }

  void show(const std::uint8_t* picture, bool whole) override {
    int width = 0, height = 0;
    if (whole || !texture_) {
      SDL_GetRendererOutputSize(renderer_, &width, &height);
      if (!texture_ || width != scaled_.width || height != scaled_.height) {
        scale_place(scaled_, width, height, mode_);
        if (!make_texture()) return;
      }
      whole = true;
    }
    auto& rects = changes(scaled_, picture, whole);
    if (rects.empty()) return;
    const area& place = scaled_.place;
    for (const auto& r : rects) {
      SDL_Rect in{r.x - place.x, r.y - place.y, r.w, r.h};
      const std::uint32_t* from =
          scaled_.out + static_cast<std::size_t>(in.y) * scaled_.out_pitch + in.x;
      SDL_UpdateTexture(texture_, &in, from, static_cast<int>(scaled_.out_pitch * 4));
      if (!whole) counts.bytes_sent += static_cast<std::uint64_t>(r.w) * r.h * 4;
    }
    draw();
    SDL_RenderPresent(renderer_);
    ++(whole ? counts.wholes : counts.sent);
    counts.last_sent = std::chrono::steady_clock::now();
  }

  std::optional<window_picture> read_back(const std::uint8_t* picture) override {
    show(picture, true);
    draw();
    window_picture shown;
    SDL_GetRendererOutputSize(renderer_, &shown.width, &shown.height);
    shown.pixels.resize(static_cast<std::size_t>(shown.width * shown.height));
    int fault = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB888,
                                     shown.pixels.data(), shown.width * 4);
    SDL_RenderPresent(renderer_);
    if (fault != 0) return std::nullopt;
    for (auto& pixel : shown.pixels) pixel &= 0xFFFFFF;
    return shown;
  }

  void device_reset() override {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
  }

  // Places the picture and makes its texture; false when there can be none.
  bool start() {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    scale_place(scaled_, width, height, mode_);
    return make_texture();
  }

private:
  bool make_texture() {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC,
                                 std::max(scaled_.place.w, 1), std::max(scaled_.place.h, 1));
    if (texture_) SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    return texture_ != nullptr;
  }

  void draw() {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const area& place = scaled_.place;
    SDL_Rect to{place.x, place.y, place.w, place.h};
    if (texture_) SDL_RenderCopy(renderer_, texture_, nullptr, &to);
    if (note.empty()) return;
    auto marks = mark_note(scaled_, note);
    SDL_Rect strip{marks.strip.x, marks.strip.y, marks.strip.w, marks.strip.h};
    SDL_RenderFillRect(renderer_, &strip);
    std::vector<SDL_Rect> lit;
    for (const auto& r : marks.lit) lit.push_back({r.x, r.y, r.w, r.h});
    SDL_SetRenderDrawColor(renderer_, 255, 255, 255, 255);
    SDL_RenderFillRects(renderer_, lit.data(), static_cast<int>(lit.size()));
  }

  SDL_Renderer* renderer_;
  scaling mode_;
  SDL_Texture* texture_ = nullptr;
  scaled_picture scaled_;
};

} // namespace

note_marks mark_note(const scaled_picture& scaled, const std::string& text) {
  note_marks marks;
  if (text.empty()) return marks;
  const area& place = scaled.place;
  int below = scaled.height - place.y - place.h, above = place.y;
  // The whole text when it fits at all, else its end (the file's name).
  std::string shown = text;
  int columns = std::max(1, (scaled.width - 16) / 8);
  if (static_cast<int>(shown.size()) > columns)
    shown = "..." + shown.substr(shown.size() - static_cast<std::size_t>(std::max(columns - 3, 0)));
  int wide = 8 * static_cast<int>(shown.size()) + 16;
  int across = std::clamp(scaled.width / wide, 1, 3);
  int bar = std::max(below, above);
  int scale = std::min(across, bar / 10);
  int y = 0;
  if (scale >= 1) {
    // In the middle of its bar.
    y = below >= 10 * scale ? place.y + place.h + (below - 10 * scale) / 2
                            : (above - 10 * scale) / 2;
  } else {
    scale = 1;
    y = scaled.height - 10;
  }
  int height = 10 * scale;
  marks.strip = {0, std::max(y, 0), scaled.width, std::min(height, scaled.height)};
  int x = (scaled.width - 8 * scale * static_cast<int>(shown.size())) / 2;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const std::uint8_t* rows = glyph(static_cast<unsigned char>(shown[i]));
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 8; ++column) {
        if (!(rows[row] & (0x80 >> column))) continue;
        marks.lit.push_back({x + (8 * static_cast<int>(i) + column) * scale,
                             marks.strip.y + (row + 1) * scale, scale, scale});
      }
    }
  }
  return marks;
}

std::unique_ptr<display> make_display(SDL_Window* window, scaling mode, std::string& why) {
  const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  // Wayland's and KMSDRM's windows have no surface of their own: SDL would
  // show one through a renderer all the same.
  const char* driver = SDL_GetCurrentVideoDriver();
  bool own_surface =
      driver && SDL_strcasecmp(driver, "wayland") != 0 && SDL_strcasecmp(driver, "KMSDRM") != 0;
  bool surface = chosen ? SDL_strcasecmp(chosen, "software") == 0 : own_surface;
  if (!surface) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) {
      why = std::string("no renderer: ") + SDL_GetError();
      return nullptr;
    }
    auto shown = std::make_unique<renderer_display>(renderer, mode);
    if (!shown->start()) {
      why = std::string("no texture: ") + SDL_GetError();
      return nullptr;
    }
    return shown;
  }
  // On an X server the host sends the window's pixels itself, unless
  // SDL_RENDER_DRIVER asks for SDL's surface.
  if (!chosen) {
    if (auto shown = make_shm_display(window, mode)) return shown;
  }
  // The window's own surface, not one that SDL shows through OpenGL.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (!SDL_GetWindowSurface(window)) {
    why = std::string("no window surface: ") + SDL_GetError();
    return nullptr;
  }
  return std::make_unique<surface_display>(window, mode);
}

} // namespace platform
