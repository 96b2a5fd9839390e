// A run filmed: the host that shows the game (any of them, headless too) with
// a video written beside it (video.h). The video's clock is the emulated
// PC's: the work that the game does on video memory and its pauses, at the
// run's speed factor. Each video frame shows the picture as it stood at the
// end of the last frame of the game before its moment, or as a pause or a key
// wait found it. A key wait that a person ends lasts as long in the video as
// it did; one that a key script ends (a replay keeps no time for them) is a
// still of `replay_still`.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/hosts/shared/video.h"
#include "platform/pc/host.h"

namespace platform {

inline constexpr auto replay_still = std::chrono::milliseconds(1500);

class filmed_host : public host {
public:
  // `cpu`: the emulated PC's speed factor (0, no emulation, is filmed at the
  // default machine's speed); `replay`: the keys come from a key script.
  filmed_host(std::unique_ptr<host> shown, video_writer video, double cpu, bool replay);
  ~filmed_host() override;

  void sync() override { shown_->sync(); }
  void wait_begins() override;
  void pause(unsigned milliseconds) override;
  bool wait_key() override;
  void text_mode() override { shown_->text_mode(); }
  void finished(long frames) override;

  // The game has ended a frame: its picture is filmed.
  void frame_ends();
  // Whether the video was written whole, once the run has finished.
  bool written() const { return written_; }
  // The emulated time since the run began.
  std::chrono::nanoseconds moment();

private:
  // Films the picture as it stands now; a video that cannot be written ends
  // the run.
  void film();

  std::unique_ptr<host> shown_;
  video_writer video_;
  double cpu_;
  bool replay_;
  bool written_ = false;
  std::chrono::nanoseconds moment_{0};
  std::uint64_t far_seen_, all_seen_;
};

} // namespace platform
