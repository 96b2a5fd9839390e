// The video writer: each ending's form, read back by ffprobe and ffmpeg with
// its size, its frames at their steady rate, each the picture that stood at
// its moment; what it refuses before a run, and a file that runs out of room.
#include <gtest/gtest.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/hosts/shared/frames.h"
#include "platform/hosts/shared/video.h"
#include "tests/support/harness.h"
#include "tests/support/videos.h"

using namespace platform;
using namespace std::chrono_literals;

namespace {

// Three pictures that differ everywhere and in their colours.
struct pictures {
  std::uint8_t p[3][video_size] = {};
  pictures() {
    for (int y = 0; y < screen_height; ++y) {
      for (int x = 0; x < screen_width; ++x) {
        int colour[3] = {(x / 40 + y / 25) % 4, x < 160 ? 1 : 2, (x / 8 + y / 8) % 2 * 3};
        for (int k = 0; k < 3; ++k) {
          auto& byte = p[k][video_offset(x, y)];
          byte = static_cast<std::uint8_t>(byte | colour[k] << (2 * (3 - (x & 3))));
        }
      }
    }
  }
};

} // namespace

TEST(Video, EachFormHasItsSizeRateAndPictures) {
  static const pictures shown;
  struct form {
    const char* ending;
    const char* codec;
    int rate;
    scaling mode;
    double loss; // the mean difference the encoder may leave, a channel
  };
  const form forms[] = {
      {"mp4", "h264", 60, scaling::sharp, 6},
      {"webm", "vp9", 60, scaling::sharp, 8},
      {"gif", "gif", 50, scaling::nearest, 0},
  };
  const int width = 320, height = 240;
  for (const auto& f : forms) {
    SCOPED_TRACE(f.ending);
    std::string file = harness::temp_file(std::string("run.") + f.ending), why;
    auto video = open_video(file, width, height, why);
    ASSERT_TRUE(video) << why;
    // The first picture from 0 s, the second from 0.5 s, the third from 0.75 s
    // to the end at 1.5 s.
    EXPECT_TRUE(video_picture(*video, shown.p[0], 0ms));
    EXPECT_TRUE(video_picture(*video, shown.p[1], 500ms));
    EXPECT_TRUE(video_picture(*video, shown.p[2], 750ms));
    ASSERT_TRUE(close_video(std::move(video), 1500ms));

    auto p = videos::probe(file);
    EXPECT_EQ(p.codec, f.codec);
    EXPECT_EQ(p.width, width);
    EXPECT_EQ(p.height, height);
    EXPECT_EQ(p.frames, f.rate * 3 / 2);
    EXPECT_NEAR(p.seconds, 1.5, 0.03);

    auto frames = videos::frames_of(file, width, height);
    ASSERT_EQ(static_cast<long>(frames.size()), f.rate * 3 / 2);
    for (std::size_t n = 0; n < frames.size(); ++n) {
      double at = static_cast<double>(n) / f.rate;
      int k = at < 0.5 ? 0 : at < 0.75 ? 1 : 2;
      double off = videos::difference(frames[n], videos::scaled(shown.p[k], width, height, f.mode));
      EXPECT_LE(off, f.loss) << "frame " << n;
      if (off > f.loss) break;
    }
  }
}

TEST(Video, MomentsAreFramesAndAStillIsItsLength) {
  static const pictures shown;
  std::string file = harness::temp_file("moments.gif"), why;
  auto video = open_video(file, 64, 48, why);
  ASSERT_TRUE(video) << why;
  // Pictures closer together than a frame: each frame shows the last one
  // given before its moment, and what those before it lit. A moment that
  // goes back counts as the one before.
  EXPECT_TRUE(video_picture(*video, shown.p[1], 5ms));
  EXPECT_TRUE(video_picture(*video, shown.p[2], 10ms));
  EXPECT_TRUE(video_picture(*video, shown.p[0], 1ms));
  EXPECT_EQ(video_frames(*video), 1); // frame 0, at 0 s: the black screen
  EXPECT_TRUE(video_picture(*video, shown.p[1], 2s));
  EXPECT_EQ(video_frames(*video), 100);
  // A picture given at the end is seen for a frame.
  ASSERT_TRUE(close_video(std::move(video), 2s));
  auto frames = videos::frames_of(file, 64, 48);
  ASSERT_EQ(frames.size(), 101u);
  std::uint8_t black[video_size] = {};
  EXPECT_EQ(frames[0], videos::scaled(black, 64, 48, scaling::nearest));
  // Frame 1 shows the picture that stands, and the pixels that the two
  // before it lit where it has none, as a display does.
  std::uint8_t seen[video_size];
  for (int i = 0; i < video_size; ++i) {
    std::uint8_t lit = lit_after(lit_after(shown.p[1][i], shown.p[2][i]), shown.p[0][i]);
    std::uint8_t mask = lit_mask(shown.p[0][i]);
    seen[i] = static_cast<std::uint8_t>((shown.p[0][i] & mask) | (lit & ~mask & lit_mask(lit)));
  }
  EXPECT_EQ(frames[1], videos::scaled(seen, 64, 48, scaling::nearest));
  EXPECT_NE(frames[1], frames[2]);
  for (std::size_t n : {2u, 50u, 99u})
    EXPECT_EQ(frames[n], videos::scaled(shown.p[0], 64, 48, scaling::nearest)) << n;
  EXPECT_EQ(frames[100], videos::scaled(shown.p[1], 64, 48, scaling::nearest));
}

// The four colours in Y, Cb and Cr, as every writer has them (the page's
// too), are what libswscale makes of them in BT.709's limited range.
TEST(Video, TheColoursAreLibswscalesBt709) {
  film_frames f;
  bt709_colours(f);
  constexpr int side = 16;
  SwsContext* convert = sws_getContext(side, side, AV_PIX_FMT_0RGB32, side, side,
                                       AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr);
  ASSERT_NE(convert, nullptr);
  const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
  sws_setColorspaceDetails(convert, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
  for (int c = 0; c < 4; ++c) {
    std::uint32_t rgb[side * side];
    std::fill(std::begin(rgb), std::end(rgb), cga_rgb(c));
    std::uint8_t y[side * side], u[side * side / 4], v[side * side / 4];
    const std::uint8_t* from[1] = {reinterpret_cast<const std::uint8_t*>(rgb)};
    int from_pitch[1] = {side * 4};
    std::uint8_t* to[3] = {y, u, v};
    int to_pitch[3] = {side, side / 2, side / 2};
    sws_scale(convert, from, from_pitch, 0, side, to, to_pitch);
    EXPECT_EQ(f.luma.colours[c], y[0]) << c;
    EXPECT_EQ(f.chroma.colours[c], std::uint32_t{u[0]} << 8 | v[0]) << c;
  }
  sws_freeContext(convert);
}

TEST(Video, RefusesWhatItCannotWrite) {
  std::string folder = harness::temp_file("folder.mp4");
  std::filesystem::create_directories(folder);
  struct refused {
    std::string file, reason;
  };
  const refused cases[] = {
      {harness::temp_file("run.avi"), "its ending is not .mp4, .webm or .gif"},
      {harness::temp_file("run"), "its ending is not .mp4, .webm or .gif"},
      {folder, "Is a directory"},
      {harness::temp_file("none") + "/run.mp4", "No such file or directory"},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_FALSE(video_can_be_written(c.file, why)) << c.file;
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    EXPECT_FALSE(std::filesystem::exists(c.file) && !std::filesystem::is_directory(c.file));
  }
  // A disk that is full takes no head: the video is refused as it opens.
  std::string full = harness::temp_file("full.mp4"), why;
  std::filesystem::create_symlink("/dev/full", full);
  EXPECT_TRUE(video_can_be_written(full, why)) << why;
  EXPECT_FALSE(open_video(full, 64, 48, why));
  EXPECT_NE(why.find("No space left on device"), std::string::npos) << why;
}
