#include "platform/pc/pace.h"

#include <algorithm>
#include <cmath>

#include "platform/pc/video.h"

namespace platform {

pace::pace(double cpu, bool virtual_clock)
    : slack_(cpu > 0 ? std::chrono::milliseconds(20) : std::chrono::nanoseconds(0)), cpu_(cpu),
      virtual_(virtual_clock), start_(clock::now()), due_(start_), far_seen_(video_far_accesses),
      all_seen_(video_accesses) {}

std::chrono::nanoseconds pace::cost(std::uint64_t plotter, std::uint64_t library, double cpu) {
  if (cpu <= 0) return std::chrono::nanoseconds(0);
  double ns = (static_cast<double>(plotter) * plotter_access_ns +
               static_cast<double>(library) * library_access_ns) /
              cpu;
  return std::chrono::nanoseconds(std::llround(ns));
}

pace::clock::time_point pace::work() {
  std::uint64_t far = video_far_accesses - far_seen_;
  std::uint64_t all = video_accesses - all_seen_;
  far_seen_ = video_far_accesses;
  all_seen_ = video_accesses;
  auto charge = cost(far, all - far, cpu_);
  if (virtual_) {
    due_ += charge;
    return start_;
  }
  // The emulated machine is never faster than the real one: the work that it
  // has done is done at the earliest now.
  due_ = std::max(due_, clock::now() - slack_) + charge;
  return due_;
}

pace::clock::time_point pace::pause(unsigned milliseconds) {
  work();
  due_ += std::chrono::milliseconds(milliseconds);
  return virtual_ ? start_ : due_;
}

void pace::idle() {
  if (!virtual_) due_ = std::max(due_, clock::now());
}

void pace::hold(std::chrono::nanoseconds held) {
  if (virtual_ || held <= std::chrono::nanoseconds(0)) return;
  start_ += held;
  due_ += held;
}

} // namespace platform
