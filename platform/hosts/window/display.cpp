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
        place_picture(scaled_, width, height, mode_, note,
                      static_cast<std::uint32_t*>(surface->pixels),
                      static_cast<std::size_t>(surface->pitch / 4));
      } else {
        place_picture(scaled_, width, height, mode_, note);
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
      area before = scaled_.place;
      place_picture(scaled_, width, height, mode_, note);
      if (!texture_ || before.w != scaled_.place.w || before.h != scaled_.place.h) {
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

namespace {

// The note's letters are the 8 x 8 font in rows of 10, at most 3 times as
// large; a bar beside the picture takes a note when it has room for this many
// letters a line, with a margin of 8 pixels each side.
constexpr int note_row = 10, largest_note_scale = 3, fewest_columns = 12;

// The bar beside the picture that is wider, as its left edge and width.
std::pair<int, int> side_bar(const scaled_picture& scaled) {
  const area& place = scaled.place;
  int left = place.x, right = scaled.width - place.x - place.w;
  return right >= left ? std::pair{place.x + place.w, right} : std::pair{0, left};
}

// `text` in lines of at most `columns` letters, broken after a '/' or a
// space where one is near enough, else where the line is full.
std::vector<std::string> wrapped(const std::string& text, std::size_t columns) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = std::min(at + columns, text.size());
    if (end < text.size()) {
      auto cut = text.find_last_of("/ ", end - 1);
      if (cut != std::string::npos && cut >= at + columns / 2) end = cut + 1;
    }
    lines.push_back(text.substr(at, end - at));
    at = end;
  }
  return lines;
}

// The lit pixels of `line` at `scale`, its letters from (x, y).
void mark_line(const std::string& line, int x, int y, int scale, std::vector<window_rect>& lit) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    const std::uint8_t* rows = glyph(static_cast<unsigned char>(line[i]));
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 8; ++column) {
        if (!(rows[row] & (0x80 >> column))) continue;
        lit.push_back(
            {x + (8 * static_cast<int>(i) + column) * scale, y + row * scale, scale, scale});
      }
    }
  }
}

// Whether the picture placed so leaves a bar that a note can go in: one
// below or above with a row's room, or one beside it with room for a few
// letters a line.
bool bar_for_note(const scaled_picture& scaled) {
  const area& place = scaled.place;
  int below = scaled.height - place.y - place.h, above = place.y;
  return std::max(below, above) >= note_row || side_bar(scaled).second >= 8 * fewest_columns + 16;
}

} // namespace

int place_picture(scaled_picture& scaled, int width, int height, scaling mode,
                  const std::string& note, std::uint32_t* target, std::size_t pitch) {
  scale_place(scaled, width, height, mode, target, pitch);
  if (note.empty() || bar_for_note(scaled)) return 0;
  // No bar: the picture makes room for one row of the note below it. The
  // place is that of the window less the row, the window's size its own.
  scale_place(scaled, width, std::max(height - note_row, 1), mode, target, pitch);
  scaled.height = std::max(height, 1);
  return note_row;
}

note_marks mark_note(const scaled_picture& scaled, const std::string& text) {
  note_marks marks;
  if (text.empty()) return marks;
  const area& place = scaled.place;
  int below = scaled.height - place.y - place.h, above = place.y;
  int bar = std::max(below, above);
  auto [side_x, side_w] = side_bar(scaled);
  if (bar < note_row && side_w >= 8 * fewest_columns + 16) {
    // Beside the picture, in lines across the bar, at the largest scale that
    // takes three lines at most, in the middle of the bar.
    int scale = 1;
    std::vector<std::string> lines;
    for (int s = largest_note_scale; s >= 1; --s) {
      int columns = (side_w - 16) / (8 * s);
      if (columns < fewest_columns) continue;
      lines = wrapped(text, static_cast<std::size_t>(columns));
      scale = s;
      if (lines.size() <= 3) break;
    }
    std::size_t room = static_cast<std::size_t>(std::max(scaled.height / (note_row * scale), 1));
    if (lines.size() > room) lines.erase(lines.begin(), lines.end() - static_cast<long>(room));
    int height = note_row * scale * static_cast<int>(lines.size());
    marks.strip = {side_x, std::max((scaled.height - height) / 2, 0), side_w,
                   std::min(height, scaled.height)};
    for (std::size_t i = 0; i < lines.size(); ++i) {
      int x = side_x + (side_w - 8 * scale * static_cast<int>(lines[i].size())) / 2;
      mark_line(lines[i], x, marks.strip.y + (note_row * static_cast<int>(i) + 1) * scale, scale,
                marks.lit);
    }
    return marks;
  }
  // Across a bar below or above: the whole text when it fits at all, else
  // its end (the file's name).
  std::string shown = text;
  int columns = std::max(1, (scaled.width - 16) / 8);
  if (static_cast<int>(shown.size()) > columns)
    shown = "..." + shown.substr(shown.size() - static_cast<std::size_t>(std::max(columns - 3, 0)));
  int wide = 8 * static_cast<int>(shown.size()) + 16;
  int across = std::clamp(scaled.width / wide, 1, largest_note_scale);
  int scale = std::clamp(std::min(across, bar / note_row), 1, largest_note_scale);
  // In the middle of its bar; with none, over the window's bottom rows (the
  // window is smaller than a row of the note).
  int y = scaled.height - note_row;
  if (below >= note_row * scale) {
    y = place.y + place.h + (below - note_row * scale) / 2;
  } else if (above >= note_row * scale) {
    y = (above - note_row * scale) / 2;
  }
  int height = note_row * scale;
  marks.strip = {0, std::max(y, 0), scaled.width, std::min(height, scaled.height)};
  int x = (scaled.width - 8 * scale * static_cast<int>(shown.size())) / 2;
  mark_line(shown, x, marks.strip.y + scale, scale, marks.lit);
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
