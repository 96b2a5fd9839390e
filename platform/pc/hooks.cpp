#include "platform/pc/hooks.h"

namespace platform {

namespace {
run_hooks the_hooks;
} // namespace

void install_hooks(const run_hooks& hooks) {
  the_hooks = hooks;
}

const run_hooks& hooks() {
  return the_hooks;
}

void frame_begins() {
  if (the_hooks.frame_begins) the_hooks.frame_begins();
}

bool tracing() {
  return the_hooks.tracing && the_hooks.trace;
}

void trace(std::span<const field> fields, bool defeat) {
  if (tracing()) the_hooks.trace(fields, defeat);
}

void frame_ends() {
  if (the_hooks.frame_ends) the_hooks.frame_ends();
}

} // namespace platform
