// --video and links in the hosts that show the game: a replay filmed in a
// terminal (paced, and as fast as it goes) and in a window (SDL's offscreen
// driver) makes the very video that the same replay makes headless, since the
// video keeps the emulated PC's time whatever the host; and the replay of the
// game's link there is the replay of its file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/hosts/terminal/pty.h"
#include "tests/support/child.h"
#include "tests/support/harness.h"
#include "tests/support/videos.h"

namespace {

std::string slurp(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(FilmedHosts, EachHostFilmsAReplayAsTheHeadlessOneDoes) {
  std::string f = harness::temp_file("filmed");
  std::filesystem::create_directories(f);
  std::string keys = f + "/game.keys";
  std::ofstream(keys) << "seed 9\nat 0 key space\nat 0 key 2\nat 5 key left\nat 9 key up\n"
                         "at 20 key f1\nat 20 key x\nend 60\n";
  // The emulated PC ten times as fast, so that the paced runs are short.
  std::string out = f + "/link.txt";
  harness::child linked({GRIDFALL_EXE, "--no-config", "--link", keys}, {}, {}, out);
  ASSERT_EQ(linked.finish(), 0);
  std::string link = slurp(out);
  ASSERT_FALSE(link.empty());
  link.pop_back();
  auto words = [&](const std::string& host, const std::string& video, bool fast) {
    // Headless from the file, the others from its link.
    std::string replay = host == "headless" ? keys : link;
    std::vector<std::string> w = {"--host", host,      "--replay", replay,         "--cpu",
                                  "10",     "--video", video,      "--video-size", "160x120"};
    if (fast) w.push_back("--fast");
    return w;
  };
  auto with_exe = [](std::vector<std::string> w) {
    w.insert(w.begin(), GRIDFALL_EXE);
    return w;
  };
  std::string headless = f + "/headless.gif";
  harness::child reference(with_exe(words("headless", headless, false)));
  ASSERT_EQ(reference.finish(), 0);
  auto p = videos::probe(headless);
  EXPECT_EQ(p.width, 160);
  EXPECT_GT(p.frames, 150); // the title, speed and hint pages' stills at least
  std::string wanted = slurp(headless);

  for (bool fast : {false, true}) {
    SCOPED_TRACE(fast ? "fast" : "paced");
    std::string in_terminal = f + (fast ? "/terminal-fast.gif" : "/terminal.gif");
    terminal_test::pty_game game({80, 24, 0, 0, {}, words("terminal", in_terminal, fast)});
    EXPECT_EQ(game.status(), 0);
    EXPECT_TRUE(slurp(in_terminal) == wanted) << "the terminal's video differs";

    std::string in_window = f + (fast ? "/window-fast.gif" : "/window.gif");
    harness::child window(
        with_exe(words("window", in_window, fast)),
        {"SDL_VIDEODRIVER=offscreen", "SDL_RENDER_DRIVER=software", "XDG_CONFIG_HOME=" + f},
        {"DISPLAY", "WAYLAND_DISPLAY"});
    EXPECT_EQ(window.finish(), 0);
    EXPECT_TRUE(slurp(in_window) == wanted) << "the window's video differs";
  }
}
