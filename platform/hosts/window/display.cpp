#include "platform/hosts/window/display.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/hosts/shared/fit.h"
#include "platform/pc/palette.h"
#include "platform/pc/video.h"

namespace platform {

namespace {

// A graphics card does the scaling: the picture goes up as a texture, drawn
// into its place in the window.
class renderer_display : public display {
public:
  renderer_display(SDL_Renderer* renderer, bool integer_scale)
      : renderer_(renderer), integer_scale_(integer_scale) {
    device_reset();
  }
  ~renderer_display() override {
    if (texture_) SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
  }
  bool ready() const { return texture_ != nullptr; }

  void show(const std::uint8_t* picture, bool) override {
    draw(picture);
    SDL_RenderPresent(renderer_);
  }

  std::optional<window_picture> read_back(const std::uint8_t* picture) override {
    draw(picture);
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
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 screen_width, screen_height);
    if (texture_) SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  }

private:
  void draw(const std::uint8_t* picture) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
      std::uint8_t codes[screen_width];
      for (int y = 0; y < screen_height; ++y) {
        auto* row =
            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
        decode_row(picture, y, codes);
        for (int x = 0; x < screen_width; ++x) row[x] = 0xFF000000u | cga_rgb(codes[x]);
      }
      SDL_UnlockTexture(texture_);
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    area place = fit_picture(width, height, integer_scale_);
    SDL_Rect to{place.x, place.y, place.w, place.h};
    SDL_RenderCopy(renderer_, texture_, nullptr, &to);
  }

  SDL_Renderer* renderer_;
  bool integer_scale_;
  SDL_Texture* texture_ = nullptr;
};

// No graphics card: the host scales the picture into the window's own
// surface itself. Each row of the picture is scaled once and copied to the
// window rows that it covers, and only the rows that changed are sent, which
// takes a fraction of the processor that a general scaler takes.
class surface_display : public display {
public:
  surface_display(SDL_Window* window, bool integer_scale)
      : window_(window), integer_scale_(integer_scale) {}

  void show(const std::uint8_t* picture, bool whole) override {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    int bytes = surface->format->BytesPerPixel;
    if (bytes < 1 || bytes > 4) return;
    if (surface->w != width_ || surface->h != height_ || surface->format->format != format_) {
      place(surface);
      whole = true;
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
    if (whole) {
      for (int y = 0; y < height_; ++y) std::memset(pixels + y * surface->pitch, 0, width_ * bytes);
    }
    std::vector<SDL_Rect> bands;
    std::vector<std::uint8_t> line(static_cast<std::size_t>(area_.w * bytes));
    std::uint8_t codes[screen_width];
    for (int sy = 0; sy < screen_height; ++sy) {
      int top = first_row_[sy], bottom = first_row_[sy + 1];
      if (top == bottom) continue;
      const std::uint8_t* source = picture + video_offset(0, sy);
      if (!whole && std::memcmp(source, drawn_ + video_offset(0, sy), screen_width / 4) == 0)
        continue;
      decode_row(picture, sy, codes);
      for (int x = 0; x < area_.w; ++x)
        std::memcpy(&line[x * bytes], &colours_[codes[column_[x]]], bytes);
      for (int y = top; y < bottom; ++y)
        std::memcpy(pixels + (area_.y + y) * surface->pitch + area_.x * bytes, line.data(),
                    line.size());
      if (!bands.empty() && bands.back().y + bands.back().h == area_.y + top) {
        bands.back().h += bottom - top;
      } else {
        bands.push_back({area_.x, area_.y + top, area_.w, bottom - top});
      }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    std::memcpy(drawn_, picture, video_size);
    if (whole) {
      SDL_UpdateWindowSurface(window_);
    } else if (!bands.empty()) {
      SDL_UpdateWindowSurfaceRects(window_, bands.data(), static_cast<int>(bands.size()));
    }
  }

  std::optional<window_picture> read_back(const std::uint8_t* picture) override {
    show(picture, true);
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return std::nullopt;
    window_picture shown;
    shown.width = surface->w;
    shown.height = surface->h;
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
  // Where the picture goes in a window of this size, and which pixel of the
  // picture each window pixel shows (the one under its centre).
  void place(const SDL_Surface* surface) {
    width_ = surface->w;
    height_ = surface->h;
    format_ = surface->format->format;
    for (int c = 0; c < 4; ++c) {
      const rgb& colour = cga_palette[static_cast<std::size_t>(c)];
      colours_[c] = SDL_MapRGB(surface->format, colour.r, colour.g, colour.b);
    }
    area_ = fit_picture(width_, height_, integer_scale_);
    column_.resize(static_cast<std::size_t>(area_.w));
    for (int x = 0; x < area_.w; ++x) column_[x] = (2 * x + 1) * screen_width / (2 * area_.w);
    first_row_.assign(screen_height + 1, area_.h);
    for (int y = area_.h - 1; y >= 0; --y)
      first_row_[(2 * y + 1) * screen_height / (2 * area_.h)] = y;
    for (int sy = screen_height - 1; sy >= 0; --sy)
      first_row_[sy] = std::min(first_row_[sy], first_row_[sy + 1]);
  }

  SDL_Window* window_;
  bool integer_scale_;
  int width_ = -1, height_ = -1;
  Uint32 format_ = 0;
  Uint32 colours_[4] = {};
  area area_;
  std::vector<int> column_, first_row_;
  std::uint8_t drawn_[video_size] = {};
};

// Whether the renderer draws with OpenGL in software (Mesa's llvmpipe and
// the like), which takes far more of the processor than drawing into the
// window's surface.
bool software_opengl(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0)
    return false;
  using get_string = const unsigned char* (*)(unsigned);
  auto get = reinterpret_cast<get_string>(SDL_GL_GetProcAddress("glGetString"));
  if (!get) return false;
  constexpr unsigned gl_renderer = 0x1F01;
  const char* name = reinterpret_cast<const char*>(get(gl_renderer));
  if (!name) return false;
  for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
    if (std::strstr(name, soft)) return true;
  }
  return false;
}

} // namespace

std::unique_ptr<display> make_display(SDL_Window* window, bool integer_scale, std::string& why) {
  const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  // Wayland's and KMSDRM's windows have no surface of their own: SDL would
  // show one through a renderer all the same.
  const char* driver = SDL_GetCurrentVideoDriver();
  bool own_surface =
      driver && SDL_strcasecmp(driver, "wayland") != 0 && SDL_strcasecmp(driver, "KMSDRM") != 0;
  if (!chosen || SDL_strcasecmp(chosen, "software") != 0) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    SDL_RendererInfo info;
    if (renderer && !chosen && own_surface &&
        (software_opengl(renderer) ||
         (SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE)))) {
      SDL_DestroyRenderer(renderer);
      renderer = nullptr;
    }
    if (renderer) {
      auto shown = std::make_unique<renderer_display>(renderer, integer_scale);
      if (shown->ready()) return shown;
      why = std::string("no texture: ") + SDL_GetError();
      return nullptr;
    }
    if (chosen) {
      why = std::string("no renderer: ") + SDL_GetError();
      return nullptr;
    }
  }
  // The window's own surface, not one that SDL shows through OpenGL.
  if (own_surface) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (!SDL_GetWindowSurface(window)) {
    why = std::string("no window surface: ") + SDL_GetError();
    return nullptr;
  }
  return std::make_unique<surface_display>(window, integer_scale);
}

} // namespace platform
