#include "platform/pc/video.h"

#include <cstring>

namespace platform {

std::uint8_t video_memory[video_size];
bool video_tracking = false;
std::uint8_t video_lit[video_size];
std::uint64_t video_touched[video_size / 64];
std::uint64_t video_accesses;
std::uint64_t video_far_accesses;

void video_refreshed() {
  std::memcpy(video_lit, video_memory, video_size);
  std::memset(video_touched, 0, sizeof video_touched);
}

void video_reset() {
  std::memset(video_memory, 0, video_size);
  video_refreshed();
}

} // namespace platform
