/*
 * Asks only about names, modes and free space, so a check neither opens nor makes the file. The
 * ending is tested first, then what the path leads to, then its folder and disk. The first failure
 * ends the questions and fills `why`, which a success leaves as it was.
 */
#include "platform/run/video_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/run/quote.h"

namespace platform {

namespace {

// The folder of a path.
std::string folder_of(const std::string& path) {
  // "clip.mp4" gives ".", "/clip.mp4" gives "/", and "out/clip.mp4" gives "out".
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

std::string video_fault(const std::string& file, const std::string& why) {
  return "cannot write the video " + quoted_file(file) + ": " + why;
}

std::optional<video_form> video_form_of(std::string_view file) {
  auto dot = file.rfind('.');
  // A slash after the last dot means that the dot is in a folder's name: "v1.2/clip" has no
  // ending.
  if (dot == std::string_view::npos || file.find('/', dot) != std::string_view::npos)
    return std::nullopt;
  std::string ending;
  for (char c : file.substr(dot + 1))
    ending += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (ending == "mp4") return video_form::mp4;
  if (ending == "webm") return video_form::webm;
  if (ending == "gif") return video_form::gif;
  return std::nullopt;
}

int video_rate(video_form form) {
  return form == video_form::gif ? 50 : 60;
}

bool video_can_be_written(const std::string& file, std::string& why) {
  auto refuse = [&](const std::string& reason) {
    why = video_fault(file, reason);
    return false;
  };
  if (!video_form_of(file)) return refuse("its ending is not .mp4, .webm or .gif");
  struct stat about {};
  if (::stat(file.c_str(), &about) == 0) {
    if (S_ISDIR(about.st_mode)) return refuse(std::strerror(EISDIR));
    if (!S_ISREG(about.st_mode)) {
      // A device or a pipe is written into as it is.
      if (::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0)
        return refuse(std::strerror(errno));
      return true;
    }
    if (::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0)
      return refuse(std::strerror(errno));
  } else if (errno != ENOENT) {
    // Only a missing name goes on to the folder's checks, as a regular file that may be written
    // does.
    return refuse(std::strerror(errno));
  }
  std::string folder = folder_of(file);
  if (::stat(folder.c_str(), &about) != 0) return refuse(std::strerror(errno));
  if (!S_ISDIR(about.st_mode)) return refuse(std::strerror(ENOTDIR));
  // Making a name in a folder takes both write and search permission, asked for the effective
  // user.
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
    return refuse(std::strerror(errno));
  struct statvfs disk {};
  // A disk that cannot be asked is not refused; only a known zero of free blocks is.
  if (::statvfs(folder.c_str(), &disk) == 0 && disk.f_bavail == 0)
    return refuse(std::strerror(ENOSPC));
  return true;
}

} // namespace platform
