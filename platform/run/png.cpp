#include "platform/run/png.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/pc/palette.h"
#include "platform/pc/video.h"

namespace platform {

namespace {

// Writes the image into an open file and closes it; the reason on failure.
bool write_into(int fd, png_image& image, const std::vector<std::uint8_t>& rgb, std::string& why) {
  std::FILE* out = ::fdopen(fd, "wb");
  if (!out) {
    why = std::strerror(errno);
    ::close(fd);
    return false;
  }
  errno = 0;
  bool ok = png_image_write_to_stdio(&image, out, 0, rgb.data(), 0, nullptr) != 0;
  if (!ok) why = errno != 0 ? std::strerror(errno) : image.message;
  if (ok && std::fflush(out) != 0) {
    ok = false;
    why = std::strerror(errno);
  }
  if (std::fclose(out) != 0 && ok) {
    ok = false;
    why = std::strerror(errno);
  }
  return ok;
}

// The folder of a path.
std::string folder_of(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

bool write_png(const std::string& file, const std::uint8_t* picture, std::string* why) {
  std::vector<std::uint8_t> rgb(screen_width * screen_height * 3);
  std::uint8_t codes[screen_width];
  for (int y = 0; y < screen_height; ++y) {
    decode_row(picture, y, codes);
    for (int x = 0; x < screen_width; ++x) {
      const auto& colour = cga_palette[codes[x]];
      auto* out = &rgb[(y * screen_width + x) * 3];
      out[0] = colour.r;
      out[1] = colour.g;
      out[2] = colour.b;
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = screen_width;
  image.height = screen_height;
  image.format = PNG_FORMAT_RGB;

  std::string reason;
  auto fail = [&](const std::string& what) {
    if (why) *why = what;
    png_image_free(&image);
    return false;
  };

  // A device or a pipe is no file to put another in the place of.
  struct stat about {};
  bool there = ::stat(file.c_str(), &about) == 0;
  if (there && !S_ISREG(about.st_mode)) {
    int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return fail(std::strerror(errno));
    if (!write_into(fd, image, rgb, reason)) return fail(reason);
    png_image_free(&image);
    return true;
  }

  // The file that a link names is the one replaced, so that the link stays.
  std::string target = file;
  if (there) {
    char* real = ::realpath(file.c_str(), nullptr);
    if (real) target = real;
    std::free(real);
  }
  std::string base = target.substr(target.rfind('/') + 1);
  std::string folder = folder_of(target);
  std::string temporary;
  int fd = -1;
  for (int n = 0; n < 100 && fd < 0; ++n) {
    temporary =
        folder + "/." + base + "." + std::to_string(::getpid()) + "-" + std::to_string(n) + ".part";
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return fail(std::strerror(errno));
  if (!write_into(fd, image, rgb, reason)) {
    ::unlink(temporary.c_str());
    return fail(reason);
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    reason = std::strerror(errno);
    ::unlink(temporary.c_str());
    return fail(reason);
  }
  png_image_free(&image);
  return true;
}

} // namespace platform
