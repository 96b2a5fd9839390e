#include "platform/pc/machine.h"

namespace platform {

namespace {
host* the_host = nullptr;
run_hooks the_hooks;
} // namespace

void attach_host(host* shown_on) {
  the_host = shown_on;
}

host* attached_host() {
  return the_host;
}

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
