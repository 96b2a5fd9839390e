// The screen's text read back from the picture for the page's screen reader:
// the game's own screens, and words among stars and lines.
#include <gtest/gtest.h>

#include <string>

#include "draw/plotter.h"
#include "platform/hosts/web/text.h"
#include "platform/pc/graphics.h"
#include "platform/pc/video.h"
#include "tests/support/harness.h"

namespace {

using platform::screen_text;

// The game's screens, each as the run leaves it when its keys are used up on
// that screen's wait: lines that the screen reader must have.
TEST(WebScreenText, TheGamesScreensReadAsTheyAreDrawn) {
  struct screen {
    const char* what;
    const char* script;
    std::vector<std::string> lines;
  };
  const std::vector<screen> screens = {
      {"the title",
       "seed 0\n",
       {"* * *  GRIDFALL  * * *\n", "A game of stars and one cube.\n",
        "Nothing you carry can harm the Cube.\n", "\nKeep out from under it, pilot!\n",
        "Press any key to start\n"}},
      {"the speed screen",
       "seed 0\nat 0 key space\n",
       {"Choose your speed: 0 to 9\n", "Pick 2 to play as intended.\n"}},
      {"a hint",
       "seed 0\nat 0 key space\nat 0 key 2\nat 5 key f1\n",
       {"Press any key to go back.\n"}},
  };
  for (const auto& s : screens) {
    SCOPED_TRACE(s.what);
    harness::run(s.script);
    std::string text = screen_text(platform::video_memory);
    for (const auto& line : s.lines) EXPECT_NE(text.find(line), std::string::npos) << text;
  }
}

TEST(WebScreenText, WordsAreFoundAnywhereAndStarsAndLinesAreNot) {
  platform::video_reset();
  setcolor(1);
  outtextxy(13, 21, "Far out");
  setcolor(3);
  outtextxy(13 + 8 * 9, 21, "beyond"); // two blank cells: two spaces
  setcolor(2);
  outtextxy(101, 150, "F1 hint");
  // Stars, a line and the crosshair's plus, none of them text; a star by a
  // word, outside its cells.
  for (int i = 0; i < 60; ++i) mp(static_cast<std::int16_t>(i * 37 % 320), 40 + i % 50, 1);
  mp(12, 24, 3);
  for (std::int16_t x = 10; x < 300; ++x) mp(x, 100, 3);
  outtextxy(200, 120, "+");
  EXPECT_EQ(screen_text(platform::video_memory), "Far out  beyond\nF1 hint\n");
  platform::video_reset();
  EXPECT_EQ(screen_text(platform::video_memory), "");
}

} // namespace
