#include "platform/video.h"

#include <cstring>

namespace platform {

std::uint8_t video_memory[video_size];
std::uint8_t video_lit[video_size];
std::uint64_t video_accesses;
std::uint64_t video_far_accesses;

void video_refreshed() {
  std::memcpy(video_lit, video_memory, video_size);
}

void video_reset() {
  std::memset(video_memory, 0, video_size);
  std::memset(video_lit, 0, video_size);
}

} // namespace platform
