#include <cstdio>
#include <cstdlib>

#include "platform/keyboard.h"
#include "platform/platform.h"
#include "platform/session.h"
#include "platform/video.h"

namespace platform {

namespace {

session the_session;

// The trace and the record: plain files written line by line.
struct file_closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
std::unique_ptr<std::FILE, file_closer> trace_file, record_file;

std::unique_ptr<std::FILE, file_closer> open_for_writing(const std::string& name) {
  return std::unique_ptr<std::FILE, file_closer>(std::fopen(name.c_str(), "wb"));
}

// Ends the run's outputs so that everything written so far is on disk.
void finish_outputs() {
  trace_file.reset();
  record_file.reset();
}

} // namespace

session& current() {
  return the_session;
}

bool open_host() {
  auto& s = the_session;
  std::string why;
  const std::string& name = s.opts.host;
  if (name == "headless") {
    s.screen = open_headless(s.opts, why);
  } else if (name == "window") {
    s.screen = open_window(s.opts, why);
  } else if (name == "terminal") {
    s.screen = open_terminal(s.opts, why);
  } else {
    std::string window_why;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((display && *display) || (wayland && *wayland)) s.screen = open_window(s.opts, window_why);
    if (!s.screen) s.screen = open_terminal(s.opts, why);
    if (!s.screen && !window_why.empty()) why = window_why + "; " + why;
  }
  if (!s.screen) {
    std::fprintf(stderr, "gridfall: %s\n", why.c_str());
    return false;
  }
  return true;
}

void push_script_keys() {
  auto& s = the_session;
  if (!s.script) return;
  while (s.next_key < s.script->keys.size() && s.script->keys[s.next_key].frame <= s.frame)
    key_push(s.script->keys[s.next_key++].code);
}

void frame_begins() {
  auto& s = the_session;
  ++s.frame;
  if (s.script && s.script->end && s.frame >= *s.script->end) throw run_stopped{0};
}

bool tracing() {
  return trace_file != nullptr;
}

void trace(std::span<const field> fields, bool defeat) {
  std::FILE* f = trace_file.get();
  if (!f) return;
  std::fprintf(f, "{\"frame\":%ld", the_session.frame);
  for (const auto& item : fields) std::fprintf(f, ",\"%s\":%d", item.name, item.value);
  std::fprintf(f, ",\"defeat\":%s}\n", defeat ? "true" : "false");
}

void frame_ends() {
  take_shots(false, the_session.frame);
}

void take_shots(bool at_wait, long number) {
  for (const auto& wanted : the_session.opts.shots) {
    if (wanted.at_wait != at_wait || wanted.number != number) continue;
    if (!write_png(wanted.file, video_memory)) {
      std::fprintf(stderr, "gridfall: cannot write the shot %s\n", wanted.file.c_str());
      throw run_stopped{1};
    }
  }
}

void record_key(long frame, std::uint16_t code) {
  if (!record_file) return;
  std::fprintf(record_file.get(), "at %ld key %s\n", frame, key_name(code).c_str());
  std::fflush(record_file.get());
}

void record_seed(unsigned seed) {
  if (!record_file) return;
  std::fprintf(record_file.get(), "seed %u\n", seed);
  std::fflush(record_file.get());
}

int run(int argc, char** argv, void (*game)()) {
  std::string error;
  auto opts = parse_options(argc, argv, error);
  if (!opts) {
    if (error.empty()) { // --help
      std::fputs(usage, stdout);
      return 0;
    }
    std::fprintf(stderr, "gridfall: %s\n%s", error.c_str(), usage);
    return 2;
  }

  auto& s = the_session;
  s = session{};
  s.opts = *opts;
  if (s.opts.replay) {
    s.script = load_replay(*s.opts.replay, error);
    if (!s.script) {
      std::fprintf(stderr, "gridfall: %s\n", error.c_str());
      return 2;
    }
  }
  auto open_output = [](const std::optional<std::string>& name, auto& file) {
    if (!name) return true;
    file = open_for_writing(*name);
    if (file) return true;
    std::fprintf(stderr, "gridfall: cannot write %s\n", name->c_str());
    return false;
  };
  if (!open_output(s.opts.trace, trace_file) || !open_output(s.opts.record, record_file)) {
    finish_outputs();
    return 2;
  }

  video_reset();
  keyboard_reset();
  reset_run_time();
  // Keys scripted for frame 0 are in the buffer before the title screen.
  push_script_keys();

  int status = 0;
  try {
    game();
  } catch (const run_stopped& stop) {
    status = stop.status;
  }
  if (s.screen) s.screen->finished();
  finish_outputs();
  s = session{};
  return status;
}

} // namespace platform
