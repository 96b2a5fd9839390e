#include "platform/pc/stop.h"

namespace platform {

void stop_run(int status) {
#if defined(__cpp_exceptions)
  throw run_stopped{status};
#else
  end_stopped_run(status);
#endif
}

} // namespace platform
