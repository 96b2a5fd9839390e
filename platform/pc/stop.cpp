#include "platform/pc/stop.h"

#include <cstdlib>

#include "platform/pc/hooks.h"

namespace platform {

void stop_run(int status) {
#if defined(__cpp_exceptions)
  throw run_stopped{status};
#else
  if (auto stopped = hooks().stopped) stopped(status);
  std::abort();
#endif
}

} // namespace platform
