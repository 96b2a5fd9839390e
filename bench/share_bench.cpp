// What sharing a game costs, for bench/share_bench.sh:
//
//   gridfall_share_bench games DIR   records games of 1, 5 and 20 minutes of
//                                    play into DIR/game-N.keys and prints the
//                                    length of each one's link beside the
//                                    size of its key script
//   gridfall_share_bench frames FILE writes the frames of FILE's headless
//                                    replay as its .mp4 would have them, raw
//                                    YUV 4:2:0 at 1440 x 1080, to the
//                                    standard output, for the ffmpeg command
//                                    to be timed on
//
// The games are played by a stand-in player at a busy human's rate: a key
// about every third of a second, in bursts and lulls, mostly the beam and the
// crosshair, now and then a hint page; each is the recording of its replay,
// as a game played in a window is recorded.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "game/loop.h"
#include "platform/hosts/hosts.h"
#include "platform/hosts/shared/filmed.h"
#include "platform/run/link.h"
#include "platform/run/run.h"
#include "platform/run/script.h"

namespace {

int run_words(std::vector<std::string> words, platform::host_filmer film = nullptr) {
  words.insert(words.begin(), "gridfall");
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  return platform::run(static_cast<int>(words.size()), argv.data(), gridfall,
                       platform::host_kinds(), film);
}

// A stand-in player's keys for `minutes` of play at speed 2 (3,000 frames a
// minute).
std::string played(int minutes, unsigned seed) {
  std::mt19937 random(seed);
  const char* const keys[] = {"up", "up",   "up",    "j",     "k",     "m",
                              "i",  "left", "right", "space", "space", "s"};
  std::string script =
      "seed " + std::to_string(random() % 65536) + "\nat 0 key space\nat 0 key 2\n";
  long end = 3000L * minutes;
  std::exponential_distribution<double> gap(3.0 / 50);
  for (double frame = 1; (frame += gap(random)) < end;) {
    std::string key = random() % 200 == 0 ? "f1" : keys[random() % std::size(keys)];
    script += "at " + std::to_string(static_cast<long>(frame)) + " key " + key + "\n";
    // A hint page waits for a key: the next one closes it.
    if (key == "f1") script += "at " + std::to_string(static_cast<long>(frame)) + " key x\n";
  }
  return script + "end " + std::to_string(end) + "\n";
}

int games(const std::string& folder) {
  std::printf("| game | frames | keys | key script | its link |\n|---|---|---|---|---|\n");
  for (int minutes : {1, 5, 20}) {
    std::string name = folder + "/game-" + std::to_string(minutes);
    std::ofstream(name + ".played") << played(minutes, static_cast<unsigned>(minutes));
    std::string recording = name + ".keys";
    if (run_words({"--host", "headless", "--no-config", "--replay", name + ".played", "--record",
                   recording}) != 0)
      return 1;
    std::string error;
    auto script = platform::load_script(recording, error);
    if (!script) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    std::ifstream in(recording, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    auto link = platform::game_link(*script, platform::default_site);
    std::printf("| %d min | %ld | %zu | %zu bytes | %zu characters |\n", minutes,
                script->end.value_or(0) - 1, script->keys.size(), text.str().size(), link.size());
  }
  return 0;
}

std::unique_ptr<platform::host> raw_frames(std::unique_ptr<platform::host> shown,
                                           const platform::options& run, bool replay,
                                           std::string& why) {
  auto video = platform::open_raw_video(STDOUT_FILENO, 1440, 1080, why);
  if (!video) return nullptr;
  return std::make_unique<platform::filmed_host>(std::move(shown), std::move(video), run.cpu,
                                                 replay);
}

} // namespace

int main(int argc, char** argv) {
  std::string what = argc > 1 ? argv[1] : "";
  if (argc == 3 && what == "games") return games(argv[2]);
  // The frames go to the standard output through the filmer above: the
  // file that --video names is only looked at, never made.
  if (argc == 3 && what == "frames") {
    auto unmade = std::filesystem::temp_directory_path() / "gridfall-raw-frames.mp4";
    return run_words(
        {"--host", "headless", "--no-config", "--replay", argv[2], "--video", unmade.string()},
        raw_frames);
  }
  std::fprintf(stderr, "usage: gridfall_share_bench games DIR | frames FILE.keys\n");
  return 2;
}
