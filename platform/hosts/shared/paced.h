// What every host that shows the game to a person shares: the game runs on
// the emulated PC's clock (platform/pc/pace.h), and at every sync point the
// host waits until the real clock has caught up, reading its keys and keeping
// its display (platform/hosts/shared/refresh.h) meanwhile. While a replay is
// watched its own keys play and the live ones are let go; a replay on the
// virtual clock (--fast) ends with its frames per second. The player may
// pause the game: the emulated PC is held with it (its clock neither counts
// the pause nor catches up for it), no frame runs, and the keys typed
// meanwhile are let go. A host adds how it waits, shows and reads its keys,
// and says that the game is paused.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/hosts/shared/refresh.h"
#include "platform/pc/host.h"
#include "platform/pc/pace.h"
#include "platform/run/options.h"

namespace platform {

// The longest that a wait sleeps before it looks for a signal again.
inline constexpr auto signal_look = std::chrono::milliseconds(50);

class paced_host : public host {
public:
  using clock = pace::clock;

  void sync() override;
  void pause(unsigned milliseconds) override;
  bool wait_key() override;
  void finished(long frames) override;

protected:
  explicit paced_host(const options& run);

  // Reads the host's keys and keeps its display until `until` has come (a
  // moment of the emulated machine) or, with `for_key`, until a key is in
  // the keyboard buffer.
  virtual void wait(std::optional<clock::time_point> until, bool for_key) = 0;
  // Whether the host still shows the game: a closed one waits no more.
  virtual bool showing() const = 0;
  // Called at each key test (true) and each key wait (false), before the
  // wait.
  virtual void playing(bool now) { (void)now; }

  // On the virtual clock a wait takes no time, and the host is looked after
  // only as often as the display refreshes: false when this wait can be
  // passed over at once (never for a key, nor while `held`); otherwise
  // `until` becomes the present.
  bool look_after(std::optional<clock::time_point>& until, bool for_key, bool held = false);

  // A live key into the keyboard buffer; false, and let go, while a replay
  // is watched or the game is paused.
  bool deliver(std::uint16_t code);

  // The player's pause. While it lasts, the host's wait does not end, keeps
  // its display and reads its keys (the pause key among them) as it would.
  bool paused() const { return paused_; }
  void set_paused(bool on);
  void toggle_pause() { set_paused(!paused_); }
  // The real time that the pauses have lasted so far: a wait's end, a real
  // moment, moves on by the pauses that came during the wait.
  clock::duration held_total() const { return held_; }

  pace clock_;
  const bool replaying_;
  const clock::time_point started_;
  // What the display shows.
  screen_refresh refresh_;

private:
  bool paused_ = false;
  clock::time_point paused_at_{};
  clock::duration held_{};
};

} // namespace platform
