// The Windows build makes no videos: it is built without FFmpeg's libraries,
// films nothing (platform/hosts/shared/no_film.cpp) and offers no --video, so
// that of the video file's questions only this one is ever linked, and
// never asked.
#include "platform/run/quote.h"
#include "platform/run/video_file.h"

namespace platform {

bool video_can_be_written(const std::string& file, std::string& why) {
  why = "cannot write the video " + quoted_file(file) + ": this build makes no videos";
  return false;
}

} // namespace platform
