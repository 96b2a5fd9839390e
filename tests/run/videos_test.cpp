// --video from the command line: a headless replay into each form, read back
// by ffprobe and ffmpeg with its size, frames and length, each shot of the
// run found among its frames, in order; what is refused before anything
// runs; and a run that fails or is killed leaves the video it had written.
#include <gtest/gtest.h>
#include <png.h>

#include <csignal>
#include <filesystem>

#include "tests/run/program.h"
#include "tests/support/videos.h"

using namespace program;

namespace {

// Speed 9 (a pause of 90 ms a frame) for frames of a known length at least,
// and two key waits, each a still of 1.5 s in a replay.
const std::string game =
    "seed 11\nat 0 key space\nat 0 key 9\nat 3 key left\nat 12 key up\nat 16 key space\nend 30\n";
constexpr double least_seconds = 2 * 1.5 + 29 * 0.090;
// The drawing's own time: the screens' and, per frame, at most that of a busy
// frame at speed 2.
constexpr double most_seconds = least_seconds + 0.5 + 29 * 0.030;

// A shot of the run, as video memory's layout.
std::vector<std::uint8_t> shot_picture(const std::string& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  std::vector<std::uint8_t> rgb, picture(platform::video_size);
  if (!png_image_begin_read_from_file(&image, file.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  for (int y = 0; y < platform::screen_height; ++y) {
    for (int x = 0; x < platform::screen_width; ++x) {
      const std::uint8_t* p = &rgb[(y * platform::screen_width + x) * 3];
      std::uint32_t c = std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
      int code = 0;
      for (int k = 0; k < 4; ++k) code = platform::cga_rgb(k) == c ? k : code;
      picture[platform::video_offset(x, y)] |=
          static_cast<std::uint8_t>(code << (2 * (3 - (x & 3))));
    }
  }
  return picture;
}

} // namespace

TEST(Videos, AHeadlessReplayInEachFormHasTheShotsOfItsFrames) {
  struct form {
    const char* ending;
    int rate;
    platform::scaling mode;
    double loss;
  };
  const form forms[] = {
      {"mp4", 60, platform::scaling::sharp, 4},
      {"webm", 60, platform::scaling::sharp, 6},
      {"gif", 50, platform::scaling::nearest, 0},
  };
  const int width = 320, height = 240;
  std::string keys = script_file(game);
  for (const auto& f : forms) {
    SCOPED_TRACE(f.ending);
    std::string video = harness::temp_file(std::string("game.") + f.ending);
    std::vector<std::string> words = {"--host",  "headless", "--replay",     keys,
                                      "--video", video,      "--video-size", "320x240"};
    std::vector<std::string> shots;
    for (int frame : {6, 15, 29}) {
      shots.push_back(harness::temp_file("frame" + std::to_string(frame) + ".png"));
      words.push_back("--shot");
      words.push_back("frame:" + std::to_string(frame) + "=" + shots.back());
    }
    auto r = gridfall(words);
    ASSERT_EQ(r.status, 0) << r.err;

    auto p = videos::probe(video);
    EXPECT_EQ(p.width, width);
    EXPECT_EQ(p.height, height);
    EXPECT_GE(p.seconds, least_seconds);
    EXPECT_LE(p.seconds, most_seconds);
    // A steady rate: the frames are the length at the rate, to a frame.
    EXPECT_NEAR(static_cast<double>(p.frames), p.seconds * f.rate, 1.0);

    // Each shot is a frame of the video, the three in the order of the run.
    auto frames = videos::frames_of(video, width, height);
    ASSERT_EQ(static_cast<long>(frames.size()), p.frames);
    std::size_t after = 0;
    for (const auto& shot : shots) {
      auto picture = shot_picture(shot);
      ASSERT_FALSE(picture.empty()) << shot;
      auto wanted = videos::scaled(picture.data(), width, height, f.mode);
      std::size_t best = 0;
      double least = 256;
      for (std::size_t n = 0; n < frames.size(); ++n) {
        double off = videos::difference(frames[n], wanted);
        if (off < least) least = off, best = n;
      }
      EXPECT_LE(least, f.loss) << shot;
      EXPECT_GT(best, after) << shot;
      after = best;
    }
  }
}

TEST(Videos, ABadFileIsRefusedBeforeAnythingRuns) {
  std::string folder = harness::temp_file("videos.mp4");
  std::filesystem::create_directories(folder);
  std::string full = harness::temp_file("full.webm");
  std::filesystem::create_symlink("/dev/full", full);
  std::string keys = script_file(game);
  struct refused {
    std::string file, says;
  };
  const refused cases[] = {
      {folder, "Is a directory"},
      {harness::temp_file("game.avi"), "its ending is not .mp4, .webm or .gif"},
      {harness::temp_file("none") + "/game.gif", "No such file or directory"},
      {full, "No space left on device"},
  };
  for (const auto& c : cases) {
    std::string trace = harness::temp_file("never.jsonl");
    auto r =
        gridfall({"--host", "headless", "--replay", keys, "--trace", trace, "--video", c.file});
    EXPECT_EQ(r.status, 2) << c.file;
    expect_one_plain_line(r.err, c.file);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(trace)) << c.file;
  }
  auto size = gridfall(
      {"--host", "headless", "--replay", keys, "--video", "a.mp4", "--video-size", "641x480"});
  EXPECT_EQ(size.status, 2);
  EXPECT_NE(size.err.find("is not even"), std::string::npos) << size.err;
}

TEST(Videos, ARunThatFailsOrIsKilledKeepsWhatItWrote) {
  // A run whose trace meets a full disk ends with status 1, its video whole.
  std::string keys = script_file(game);
  std::string video = harness::temp_file("failed.mp4");
  auto failed = gridfall({"--host", "headless", "--replay", keys, "--trace", "/dev/full", "--video",
                          video, "--video-size", "320x240"});
  EXPECT_EQ(failed.status, 1) << failed.err;
  auto p = videos::probe(video);
  EXPECT_EQ(p.width, 320);
  EXPECT_GT(p.frames, 0);

  // A video that meets the end of its room: one line, status 1, and what was
  // written plays.
  std::string short_of_room = harness::temp_file("room.mp4");
  auto room = gridfall_limited("ulimit -f 200", {"--host", "headless", "--replay", keys, "--video",
                                                 short_of_room, "--video-size", "640x480"});
  EXPECT_EQ(room.status, 1);
  expect_one_plain_line(room.err, "no room");
  EXPECT_NE(room.err.find("cannot write the video"), std::string::npos) << room.err;
  EXPECT_GT(videos::probe(short_of_room).frames, 0);

  // Two runs on one video: the second is refused and the first goes on.
  std::string shared = harness::temp_file("shared.mp4");
  std::string long_game = script_file("seed 5\nat 0 key space\nat 0 key 2\nend 2000000000\n");
  harness::child first({GRIDFALL_EXE, "--host", "headless", "--replay", long_game, "--video",
                        shared, "--video-size", "160x120"});
  ASSERT_TRUE(harness::eventually([&] {
    std::error_code error;
    return std::filesystem::file_size(shared, error) > 1000 || !first.running();
  }));
  auto second = gridfall({"--host", "headless", "--replay", keys, "--video", shared});
  EXPECT_EQ(second.status, 2);
  EXPECT_NE(second.err.find("another run is writing it"), std::string::npos) << second.err;
  kill(first.pid, SIGTERM);
  EXPECT_EQ(first.finish(), 128 + SIGTERM);
  EXPECT_EQ(videos::probe(shared).width, 160);

  // A long run killed in its course: the fragments written play.
  std::string long_keys = script_file("seed 5\nat 0 key space\nat 0 key 2\nat 4 key left\n"
                                      "end 2000000000\n");
  for (int signal : {SIGTERM, SIGKILL}) {
    SCOPED_TRACE(strsignal(signal));
    std::string killed = harness::temp_file("killed.mp4");
    harness::child run({GRIDFALL_EXE, "--host", "headless", "--replay", long_keys, "--video",
                        killed, "--video-size", "320x240"});
    ASSERT_TRUE(harness::eventually([&] {
      std::error_code error;
      auto size = std::filesystem::file_size(killed, error);
      return (!error && size > 200'000) || !run.running();
    }));
    ASSERT_TRUE(run.running());
    kill(run.pid, signal);
    EXPECT_EQ(run.finish(), 128 + signal);
    auto k = videos::probe(killed);
    EXPECT_EQ(k.width, 320);
    // At least the first two seconds' fragment.
    EXPECT_GE(k.frames, 120);
    if (signal == SIGTERM) {
      EXPECT_NEAR(static_cast<double>(k.frames), k.seconds * 60, 1.0);
    }
  }
}
