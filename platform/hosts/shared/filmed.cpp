#include "platform/hosts/shared/filmed.h"

#include "platform/pc/keyboard.h"
#include "platform/pc/pace.h"
#include "platform/pc/stop.h"
#include "platform/pc/video.h"

namespace platform {

filmed_host::filmed_host(std::unique_ptr<host> shown, video_writer video, double cpu, bool replay)
    : shown_(std::move(shown)), video_(std::move(video)), cpu_(cpu > 0 ? cpu : 1.0),
      replay_(replay), far_seen_(video_far_accesses), all_seen_(video_accesses) {}

filmed_host::~filmed_host() = default;

std::chrono::nanoseconds filmed_host::moment() {
  std::uint64_t far = video_far_accesses - far_seen_;
  std::uint64_t all = video_accesses - all_seen_;
  far_seen_ = video_far_accesses;
  all_seen_ = video_accesses;
  moment_ += pace::cost(far, all - far, cpu_);
  return moment_;
}

void filmed_host::film() {
  if (!video_) return;
  if (!video_picture(*video_, video_memory, moment())) stop_run(1);
}

void filmed_host::frame_ends() {
  film();
}

void filmed_host::wait_begins() {
  shown_->wait_begins();
  // A wait that a script's key ends at once: the picture stands a while.
  if (replay_ && !key_waiting()) {
    film();
    moment_ += replay_still;
  }
}

void filmed_host::pause(unsigned milliseconds) {
  film();
  shown_->pause(milliseconds);
  moment_ += std::chrono::milliseconds(milliseconds);
}

bool filmed_host::wait_key() {
  film();
  auto began = std::chrono::steady_clock::now();
  bool came = shown_->wait_key();
  moment_ += std::chrono::steady_clock::now() - began;
  return came;
}

void filmed_host::finished(long frames) {
  if (video_) {
    film();
    written_ = close_video(std::move(video_), moment());
  }
  shown_->finished(frames);
}

} // namespace platform
