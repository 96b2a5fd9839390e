#include "platform/hosts/shared/refresh.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

bool any_touched() {
  for (std::uint64_t word : video_touched) {
    if (word != 0) return true;
  }
  return false;
}

// What a refresh shows of one byte: the picture as it stands, and over its
// background every pixel that a write has lit since the last refresh (where
// the lit picture differs from the one at that refresh).
std::uint8_t compose(std::uint8_t now, std::uint8_t since, std::uint8_t base) {
  std::uint8_t shown_now = lit_mask(now);
  std::uint8_t drawn = lit_mask(since ^ base) & static_cast<std::uint8_t>(~shown_now);
  return static_cast<std::uint8_t>((now & shown_now) | (since & drawn));
}

} // namespace

void refresh_start(screen_refresh& r, screen_refresh::clock::time_point now) {
  video_tracking = true;
  video_refreshed();
  std::memcpy(r.base, video_memory, video_size);
  std::memset(r.shown, 0, video_size);
  r.changed.set();
  r.settled = std::memcmp(r.base, r.shown, video_size) == 0;
  r.next = now;
}

bool refresh_pending(const screen_refresh& r) {
  return !r.settled || any_touched();
}

bool refresh_if_due(screen_refresh& r, screen_refresh::clock::time_point now) {
  if (now < r.next) return false;
  r.next += refresh_period;
  if (r.next <= now) r.next = now + refresh_period;
  if (!refresh_pending(r)) return false;

  // Bytes that no write touched still hold the picture of the last refresh.
  std::uint8_t next[video_size];
  std::memcpy(next, video_memory, video_size);
  for (int word = 0; word < video_size / 64; ++word) {
    for (std::uint64_t bits = video_touched[word]; bits != 0; bits &= bits - 1) {
      int i = word * 64 + __builtin_ctzll(bits);
      next[i] = compose(video_memory[i], video_lit[i], r.base[i]);
    }
  }
  bool changed = false;
  for (int y = 0; y < screen_height; ++y) {
    unsigned row = video_offset(0, y);
    if (std::memcmp(next + row, r.shown + row, screen_width / 4) == 0) continue;
    std::memcpy(r.shown + row, next + row, screen_width / 4);
    r.changed.set(static_cast<std::size_t>(y));
    changed = true;
  }
  video_refreshed();
  std::memcpy(r.base, video_memory, video_size);
  r.settled = std::memcmp(r.base, r.shown, video_size) == 0;
  return changed;
}

bool refresh_drawn(screen_refresh& r, screen_refresh::clock::time_point now) {
  // Nothing drawn since the last refresh (a second key call of the same
  // frame, say): the refresh is left to its time.
  if (!any_touched()) return false;
  // Made now, it sets the time of those after it: frames that come a little
  // faster than the refreshes are each seen as they end, instead of drifting
  // against a clock of the display's own until one of them waits a period.
  r.next = std::min(r.next, now);
  return refresh_if_due(r, now);
}

} // namespace platform
