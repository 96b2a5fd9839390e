/*
 * Decodes the PNG bytes built into the program straight into a new SDL surface, which the caller
 * must free.
 */
#include "platform/hosts/window/icon.h"

#include <png.h>

namespace platform {

SDL_Surface* window_icon() {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, window_icon_png, window_icon_png_size))
    return nullptr;
  image.format = PNG_FORMAT_RGBA;
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(
      0, static_cast<int>(image.width), static_cast<int>(image.height), 32, SDL_PIXELFORMAT_RGBA32);
  if (!icon) {
    // Needed only here: png_image_finish_read, which would release the reader's state even on
    // failure, has not run yet.
    png_image_free(&image);
    return nullptr;
  }
  if (!png_image_finish_read(&image, nullptr, icon->pixels, icon->pitch, nullptr)) {
    SDL_FreeSurface(icon);
    return nullptr;
  }
  return icon;
}

} // namespace platform
