// What the page asks of the run in progress, beside what the host tells it.
#include <emscripten/em_macros.h>

#include <string>

#include "platform/hosts/web/text.h"
#include "platform/pc/video.h"
#include "platform/run/run.h"

// The frames played to their end so far: a recording that the page saves
// mid-game ends at the frame after them, so that its replay stops where the
// game stood.
extern "C" EMSCRIPTEN_KEEPALIVE double gridfall_frames_done() {
  return static_cast<double>(platform::frames_done());
}

// The text on the screen as the game has drawn it, for the screen reader.
extern "C" EMSCRIPTEN_KEEPALIVE const char* gridfall_screen_text() {
  static std::string text;
  text = platform::screen_text(platform::video_memory);
  return text.c_str();
}
