#include "platform/hosts/window/placement.h"

#include <algorithm>

#include "platform/hosts/shared/fit.h"

namespace platform {

namespace {

// The default window.
constexpr int default_width = 960, default_height = 720;

// The part of a display that windows may take (less its panels), where the
// window's frame must lie.
SDL_Rect usable_area(int display) {
  SDL_Rect area{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(display, &area) != 0 || area.w <= 0 || area.h <= 0)
    SDL_GetDisplayBounds(display, &area);
  return area;
}

// The display that holds the middle of a frame at `corner`, or the first.
int display_at(std::optional<std::pair<int, int>> corner, int width, int height) {
  if (!corner) return 0;
  SDL_Point middle{corner->first + width / 2, corner->second + height / 2};
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_PointInRect(&middle, &bounds)) return i;
  }
  return 0;
}

// The room inside `area` for the window itself, once its frame is around it.
SDL_Point room_in(const SDL_Rect& area, const frame_extents& frame) {
  return {std::max(area.w - frame.left - frame.right, logical_width),
          std::max(area.h - frame.top - frame.bottom, logical_height)};
}

// The largest 4 : 3 window in `room` (with --integer-scale, a whole number of
// picture rows high).
SDL_Point largest_in(SDL_Point room, bool integer_scale) {
  int height = std::min(room.y, room.x * 3 / 4);
  if (integer_scale) height = std::max(1, height / logical_height) * logical_height;
  height = std::max(height, logical_height);
  return {height * 4 / 3, height};
}

} // namespace

SDL_Rect window_place(const window_options& opts, const frame_extents& frame, std::string& note) {
  SDL_Point size{default_width, default_height};
  if (opts.scale > 0) {
    size = {logical_width * opts.scale, logical_height * opts.scale};
  } else if (opts.width > 0 && opts.height > 0) {
    size = {opts.width, opts.height};
  }
  int framed_w = size.x + frame.left + frame.right, framed_h = size.y + frame.top + frame.bottom;
  SDL_Rect area = usable_area(display_at(opts.position, framed_w, framed_h));
  SDL_Point room = room_in(area, frame);
  if (size.x > room.x || size.y > room.y) {
    bool free_shape = opts.scale == 0 && opts.width > 0;
    SDL_Point fitted = free_shape ? SDL_Point{std::min(size.x, room.x), std::min(size.y, room.y)}
                                  : largest_in(room, opts.integer_scale);
    if (opts.scale > 0)
      note = "--scale " + std::to_string(opts.scale) + " (" + std::to_string(size.x) + "x" +
             std::to_string(size.y) + ") is larger than the screen: the window is " +
             std::to_string(fitted.x) + "x" + std::to_string(fitted.y);
    size = fitted;
  }
  framed_w = size.x + frame.left + frame.right;
  framed_h = size.y + frame.top + frame.bottom;
  SDL_Point corner{area.x + (area.w - framed_w) / 2, area.y + (area.h - framed_h) / 2};
  if (opts.position) corner = {opts.position->first, opts.position->second};
  corner.x = std::clamp(corner.x, area.x, std::max(area.x, area.x + area.w - framed_w));
  corner.y = std::clamp(corner.y, area.y, std::max(area.y, area.y + area.h - framed_h));
  // A window is placed by its frame's corner (as window managers do by
  // default, with the frame's top left where the window was asked to be).
  return {corner.x, corner.y, size.x, size.y};
}

window_options as_left(SDL_Window* window, const frame_extents& frame, window_options left) {
  int x = 0, y = 0, width = 0, height = 0;
  SDL_GetWindowPosition(window, &x, &y);
  SDL_GetWindowSize(window, &width, &height);
  SDL_Point room = room_in(usable_area(std::max(SDL_GetWindowDisplayIndex(window), 0)), frame);
  left.width = std::min(width, room.x);
  left.height = std::min(height, room.y);
  left.position = std::pair{x - frame.left, y - frame.top};
  return left;
}

} // namespace platform
