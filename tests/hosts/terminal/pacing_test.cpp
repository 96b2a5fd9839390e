// The terminal's pacing by its answers (platform/hosts/terminal/pacing.h),
// without a terminal: the moments are the test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <limits>

#include "platform/hosts/terminal/pacing.h"

namespace {

using namespace platform::term;
using namespace std::chrono_literals;
using moment = pacing_clock::time_point;

TEST(TerminalPacing, ALinkOfAnySpeedGetsPicturesAsFastAsItReadsAndNoBacklog) {
  for (double speed : {5'000.0, 20'000.0, 1'000'000.0}) {
    // The game would send a picture of 6 KB at every refresh for 20 s; the
    // terminal reads the bytes in order at `speed` bytes a second, and
    // answers a request once it has read it.
    answer_pacing p;
    moment start{}, now = start;
    std::deque<std::pair<double, moment>> unanswered; // where each request ends
    double written = 0, read = 0, most_unread = 0;
    int pictures = 0;
    for (; now < start + 20s; now += 16667us) {
      read = std::min(written, read + speed * 16667e-6);
      while (!unanswered.empty() && unanswered.front().first <= read) {
        answered(p, now);
        unanswered.pop_front();
      }
      if (!may_paint(p, now)) continue;
      double bytes = std::min<double>(6144, static_cast<double>(picture_limit(p)));
      written += bytes;
      asked(p, static_cast<std::size_t>(bytes), now);
      unanswered.push_back({written, now});
      ++pictures;
      most_unread = std::max(most_unread, written - read);
    }
    // What waits unread is about what the terminal reads in a quarter of a
    // second, and a picture; a slow link is kept busy, its speed measured
    // within a fifth, and a fast one gets a picture at every refresh.
    EXPECT_LE(most_unread, std::max(speed * 0.25, 1024.0) + first_pictures) << speed;
    EXPECT_FALSE(p.silent) << speed;
    if (speed < 6144 * 60) {
      EXPECT_NEAR(p.rate, speed, speed / 5) << speed;
      EXPECT_GE(read, 0.9 * speed * 20) << speed;
    } else {
      EXPECT_GE(pictures, 20 * 60 - 1) << speed;
    }
  }
}

TEST(TerminalPacing, AnswersHeldBackLostLateOrNeverCome) {
  const moment t0{};
  answer_pacing p;
  // The first picture: a few kilobytes while the speed is not known.
  EXPECT_TRUE(may_paint(p, t0));
  EXPECT_EQ(picture_limit(p), first_pictures);
  asked(p, first_pictures, t0);
  // Held back: nothing more goes until the first answer.
  EXPECT_FALSE(may_paint(p, t0 + 1s));
  EXPECT_EQ(picture_limit(p), first_pictures);
  answered(p, t0 + 1s); // 8 KB a second
  EXPECT_NEAR(p.rate, 8192, 1);
  EXPECT_TRUE(may_paint(p, t0 + 1s));
  EXPECT_EQ(picture_limit(p), 2048u);
  // A picture read while another goes; the next waits once the first is
  // older than a quarter of a second, or more than the terminal reads then.
  asked(p, 1000, t0 + 1s);
  EXPECT_TRUE(may_paint(p, t0 + 1s + 100ms));
  EXPECT_EQ(picture_limit(p), 1048u);
  asked(p, 1048, t0 + 1s + 100ms);
  EXPECT_FALSE(may_paint(p, t0 + 1s + 100ms)) << "2048 bytes unread";
  EXPECT_FALSE(may_paint(p, t0 + 1s + 300ms)) << "older than a quarter of a second";
  // An answer lost (the terminal was reset): after 10 s the requests are
  // forgotten, and the answer that comes late is no answer of a picture's.
  EXPECT_FALSE(may_paint(p, t0 + 10s));
  EXPECT_TRUE(may_paint(p, t0 + 12s));
  EXPECT_TRUE(p.asked.empty());
  EXPECT_EQ(p.asked_bytes, 0u);
  double rate = p.rate;
  answered(p, t0 + 12s);
  answered(p, t0 + 12s);
  EXPECT_EQ(p.rate, rate);
  EXPECT_TRUE(may_paint(p, t0 + 12s));
  // A request that was never written brings no answer.
  asked(p, 500, t0 + 13s);
  request_unsent(p);
  EXPECT_TRUE(p.asked.empty());
  EXPECT_EQ(p.asked_bytes, 0u);
}

TEST(TerminalPacing, ATerminalThatNeverAnswersIsSentPicturesAsFastAsItTakesThem) {
  const moment t0{};
  answer_pacing p;
  asked(p, 4000, t0);
  EXPECT_FALSE(may_paint(p, t0 + 1900ms));
  EXPECT_TRUE(may_paint(p, t0 + 2100ms));
  EXPECT_TRUE(p.silent);
  EXPECT_EQ(picture_limit(p), std::numeric_limits<std::size_t>::max());
  asked(p, 4000, t0 + 2100ms);
  EXPECT_TRUE(p.asked.empty()) << "a silent terminal is asked nothing";
  // One that answered once is never taken for silent: it waits for its
  // answers, up to their loss.
  answer_pacing q;
  asked(q, 4000, t0);
  answered(q, t0 + 100ms);
  asked(q, 4000, t0 + 200ms);
  EXPECT_FALSE(may_paint(q, t0 + 5s));
  EXPECT_FALSE(q.silent);
  // A silent terminal that starts to answer is paced again.
  answered(p, t0 + 3s);
  EXPECT_FALSE(p.silent);
  EXPECT_EQ(picture_limit(p), first_pictures);
}

} // namespace
