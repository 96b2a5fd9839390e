// A run filmed: the host that shows the game (any native one, headless too)
// with a video written beside it (video.h). The video's clock is the emulated
// PC's (a pace of its own on the virtual clock, platform/pc/pace.h: the work
// that the game does on video memory and its pauses, at the run's speed
// factor). Each video frame shows the picture as it stood at the end of the
// last frame of the game before its moment, or as a pause or a key wait found
// it. A key wait that a person ends lasts as long in the video as it did; one
// that a key script ends (a replay keeps no time for them) is a still of
// `replay_still`.
#pragma once

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/hosts/shared/video.h"
#include "platform/pc/host.h"
#include "platform/pc/pace.h"
#include "platform/run/options.h"

namespace platform {

inline constexpr auto replay_still = std::chrono::milliseconds(1500);

// The run's host_filmer (platform/run/run.h): `shown` with the video that
// the options name, or null with `why` when its file cannot be made (the
// file is then left as it was, or removed when the run made it).
std::unique_ptr<host> film_run(std::unique_ptr<host> shown, const options& run, bool replay,
                               std::string& why);

class filmed_host : public host {
public:
  // `cpu`: the emulated PC's speed factor (0, no emulation, is filmed at the
  // default machine's speed); `replay`: the keys come from a key script.
  filmed_host(std::unique_ptr<host> shown, video_writer video, double cpu, bool replay);
  // A host let go of without finished() and before anything was filmed was
  // for a run that never began (its outputs could not be started): its video
  // goes with it. One that filmed (a game that ended the program itself)
  // leaves the video as far as it was written.
  ~filmed_host() override;

  void sync() override { shown_->sync(); }
  void wait_begins() override;
  void pause(unsigned milliseconds) override;
  bool wait_key() override;
  void text_mode() override { shown_->text_mode(); }
  void frame_ends() override;
  void finished(long frames) override;
  [[noreturn]] void park() override {
    shown_->park();
    std::abort();
  }

  // The emulated time since the run began, key waits included.
  std::chrono::nanoseconds moment();

private:
  // Films the picture as it stands now; a video that cannot be written ends
  // the run.
  void film();

  std::unique_ptr<host> shown_;
  video_writer video_;
  pace clock_;
  bool replay_;
  bool filmed_ = false; // a picture has been given to the video
  // The key waits' time, which the pace does not keep on the virtual clock.
  std::chrono::nanoseconds waited_{0};
};

} // namespace platform
