/*
 * Keeps unanswered requests in a queue, oldest first, with asked_bytes as the sum of their sizes,
 * and derives a reading rate from the answers. Requests join at the back and answers take from the
 * front, so answers must come in sending order. may_paint can also empty the queue or set silent,
 * which picture_limit then goes by.
 */
#include "platform/hosts/terminal/pacing.h"

#include <algorithm>
#include <limits>

namespace platform::term {

namespace {

double seconds(pacing_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

} // namespace

bool may_paint(answer_pacing& p, pacing_clock::time_point now) {
  if (p.asked.empty()) return true;
  auto waited = now - p.asked.front().sent;
  if (!p.answers && waited > first_answer_wait) {
    p.silent = true;
    forget_requests(p);
    return true;
  }
  // An answer lost (the terminal was reset): asked again.
  if (waited > lost_answer) forget_requests(p);
  if (p.asked.empty()) return true;
  return p.rate > 0 && waited < in_flight &&
         static_cast<double>(p.asked_bytes) < p.rate * seconds(in_flight);
}

std::size_t picture_limit(const answer_pacing& p) {
  if (p.silent) return std::numeric_limits<std::size_t>::max();
  if (p.rate <= 0) return first_pictures;
  // At 100000 bytes a second with 10000 unanswered, 25000 - 10000 leaves 15000.
  double room = p.rate * seconds(in_flight) - static_cast<double>(p.asked_bytes);
  return static_cast<std::size_t>(std::max(room, 1024.0));
}

void asked(answer_pacing& p, std::size_t bytes, pacing_clock::time_point now) {
  if (p.silent) return;
  p.asked.push_back({bytes, now});
  p.asked_bytes += bytes;
}

void answered(answer_pacing& p, pacing_clock::time_point now) {
  p.answers = true;
  p.silent = false;
  if (p.asked.empty()) return; // a request forgotten
  answer_pacing::request done = p.asked.front();
  p.asked.pop_front();
  p.asked_bytes -= done.bytes;
  // A request sent at 0.1 s, behind one answered at 0.3 s, and itself answered at 0.5 s took 0.2
  // s, not 0.4: waiting its turn is not reading time.
  double took = seconds(now - std::max(done.sent, p.last_answer));
  p.last_answer = now;
  if (took <= 0) return;
  double reads = static_cast<double>(done.bytes) / took;
  p.rate = p.rate > 0 ? 0.7 * p.rate + 0.3 * reads : reads;
}

void request_unsent(answer_pacing& p) {
  if (p.asked.empty()) return;
  p.asked_bytes -= p.asked.back().bytes;
  p.asked.pop_back();
}

void forget_requests(answer_pacing& p) {
  p.asked.clear();
  p.asked_bytes = 0;
}

} // namespace platform::term
