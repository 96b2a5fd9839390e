#include "platform/hosts/headless/headless.h"

#if defined(__EMSCRIPTEN__)
// The page's end of a run stopped inside the game (the web host's library.js).
extern "C" [[noreturn]] void web_park();
#endif

namespace platform {

namespace {

#if defined(__EMSCRIPTEN__)
// In a page (its video of a game is a headless replay) a run stopped inside
// the game ends where it stands, as in the web host: its stack is given up
// for good, and the page drops the instance.
class headless_host : public host {
public:
  [[noreturn]] void park() override { web_park(); }
};
#else
using headless_host = host;
#endif

} // namespace

std::unique_ptr<host> open_headless(const options&, std::string&) {
  return std::make_unique<headless_host>();
}

} // namespace platform
