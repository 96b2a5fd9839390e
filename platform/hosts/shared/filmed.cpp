/*
 * Wraps the host that shows the game and passes its calls on, taking pictures of video memory as
 * it does so. Each picture is stamped by moment(), the paced clock plus the time spent in key
 * waits, so both sums must move forward together with the calls.
 */
#include "platform/hosts/shared/filmed.h"

#include "platform/pc/keyboard.h"
#include "platform/pc/stop.h"
#include "platform/pc/video.h"
#include "platform/run/run.h"

namespace platform {

// Without a video option the host comes back unwrapped; when the video cannot be opened, `shown`
// is destroyed with the null return.
std::unique_ptr<host> film_run(std::unique_ptr<host> shown, const options& run, bool replay,
                               std::string& why) {
  if (!run.video) return shown;
  auto video = open_video(*run.video, run.video_width, run.video_height, why);
  if (!video) return nullptr;
  return std::make_unique<filmed_host>(std::move(shown), std::move(video), run.cpu, replay);
}

filmed_host::filmed_host(std::unique_ptr<host> shown, video_writer video, double cpu, bool replay)
    : shown_(std::move(shown)), video_(std::move(video)), clock_(cpu > 0 ? cpu : 1.0, true),
      replay_(replay) {}

filmed_host::~filmed_host() {
  if (video_ && !filmed_) drop_video(std::move(video_));
}

std::chrono::nanoseconds filmed_host::moment() {
  clock_.work();
  return clock_.moment() + waited_;
}

void filmed_host::film() {
  if (!video_) return;
  // Set before the write, so even a failed first picture keeps the destructor from dropping the
  // video.
  filmed_ = true;
  if (!video_picture(*video_, video_memory, moment())) stop_run(1);
}

void filmed_host::frame_ends() {
  shown_->frame_ends();
  film();
}

void filmed_host::wait_begins() {
  shown_->wait_begins();
  // A wait that a script's key ends at once: the picture stands a while.
  if (replay_ && !key_waiting()) {
    film();
    waited_ += replay_still;
  }
}

void filmed_host::pause(unsigned milliseconds) {
  // Filmed before the clock advances, so the picture is stamped with the pause's start.
  film();
  shown_->pause(milliseconds);
  clock_.pause(milliseconds);
}

bool filmed_host::wait_key() {
  film();
  auto began = std::chrono::steady_clock::now();
  bool came = shown_->wait_key();
  waited_ += std::chrono::steady_clock::now() - began;
  return came;
}

void filmed_host::finished(long frames) {
  if (video_) {
    film();
    if (!close_video(std::move(video_), moment())) output_failed();
  }
  shown_->finished(frames);
}

} // namespace platform
