// The pictures paced by the terminal's own answers. Each picture ends with a
// status request, which the terminal answers once it has read everything
// before it, over however slow a link. A picture goes out only while what
// the terminal has not answered for is under a quarter of a second old and
// under what it reads in a quarter of a second (its speed measured from the
// answers), and a picture is cut to that size; so a slow terminal or link
// gets fewer pictures, never a backlog, and a key's effect is on its way
// within that time.
//
// This is the bookkeeping alone: the host tells it when it sends a picture
// and when an answer comes, with the moment and the bytes, and asks it
// whether a picture may go and how large; it reads no clock of its own.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>

namespace platform::term {

using pacing_clock = std::chrono::steady_clock;

// The most of the pictures that the terminal may have to read at any time,
// as the time it takes to read them; how long the first answer may take;
// how long an answer may take before it is taken for lost; and the most
// that a picture may be before the terminal's speed is known.
inline constexpr auto in_flight = std::chrono::milliseconds(250);
inline constexpr auto first_answer_wait = std::chrono::seconds(2);
inline constexpr auto lost_answer = std::chrono::seconds(10);
inline constexpr std::size_t first_pictures = 8192;

struct answer_pacing {
  // The status requests sent after the pictures and not answered yet: each
  // with the bytes from the request before, and when it was made.
  struct request {
    std::size_t bytes;
    pacing_clock::time_point sent;
  };
  std::deque<request> asked;
  std::size_t asked_bytes = 0;
  // Whether the terminal answers requests; silent: it answered none in time
  // and is asked nothing more.
  bool answers = false, silent = false;
  // How fast it reads, in bytes a second (0: not known yet), and when it
  // last answered.
  double rate = 0;
  pacing_clock::time_point last_answer;
};

// Whether a picture may go at `now`. It goes when the terminal has answered
// for all pictures before it; or, while it is reading them, when what it
// has not answered for was sent less than in_flight ago and is less than it
// reads in that time. A terminal that answers nothing within
// first_answer_wait is taken for silent, and sent pictures as fast as it
// takes them; an answer that takes longer than lost_answer is taken for
// lost (the terminal was reset), and its requests forgotten.
bool may_paint(answer_pacing& p, pacing_clock::time_point now);

// The most that a picture may be: what the terminal reads in in_flight,
// less what it has not read yet; before it has answered once (its speed
// not known), first_pictures, the rest in the next pictures.
std::size_t picture_limit(const answer_pacing& p);

// A picture of `bytes`, its request included, was sent at `now` with a
// request after it. Nothing is asked of a silent terminal.
void asked(answer_pacing& p, std::size_t bytes, pacing_clock::time_point now);

// The answer to the oldest request came at `now`: how fast the terminal
// reads, from the time it took to read the picture since it had read the
// one before.
void answered(answer_pacing& p, pacing_clock::time_point now);

// The last request was never written: no answer comes for it.
void request_unsent(answer_pacing& p);

// No answers are waited for any more.
void forget_requests(answer_pacing& p);

} // namespace platform::term
