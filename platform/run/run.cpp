#include "platform/run/run.h"

#include <cstdio>
#include <memory>

#include "platform/pc/dos.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/machine.h"
#include "platform/pc/video.h"
#include "platform/run/config.h"
#include "platform/run/options.h"
#include "platform/run/outputs.h"
#include "platform/run/png.h"
#include "platform/run/script.h"
#include "platform/run/signals.h"
#include "platform/run/version.h"

namespace platform {

namespace {

// The state of the running program.
struct session {
  options opts;
  std::optional<key_script> script;
  std::size_t next_key = 0; // the script's next key
  long frame = 0;           // the frame in progress, counted over the whole run
  long waits = 0;           // key waits entered so far
};
session s;

// Puts the script's keys that are due by the frame in progress into the
// keyboard buffer.
void push_due_keys() {
  if (!s.script) return;
  while (s.next_key < s.script->keys.size() && s.script->keys[s.next_key].frame <= s.frame)
    key_push(s.script->keys[s.next_key++].code);
}

// Writes every shot that is due at this moment.
void take_shots(bool at_wait, long number) {
  for (const auto& wanted : s.opts.shots) {
    if (wanted.at_wait != at_wait || wanted.number != number) continue;
    if (!write_png(wanted.file, video_memory)) {
      std::fprintf(stderr, "gridfall: cannot write the shot %s\n", wanted.file.c_str());
      throw run_stopped{1};
    }
  }
}

// A key wait that finds the buffer empty takes the script's next key at
// once, whatever its frame; a script that has none left ends the run.
bool supply_script_key() {
  if (!s.script) return false;
  if (s.next_key == s.script->keys.size()) throw run_stopped{0};
  key_push(s.script->keys[s.next_key++].code);
  return true;
}

run_hooks hooks_for(const options& opts) {
  run_hooks h;
  h.key_test = [] {
    stop_if_signalled();
    push_due_keys();
  };
  h.wait_begins = [] { take_shots(true, ++s.waits); };
  h.supply_key = supply_script_key;
  if (recording()) h.key_seen = [](std::uint16_t code) { record_key(s.frame, code); };
  h.clock = [](std::time_t& now) {
    if (!s.script) return false;
    now = static_cast<std::time_t>(s.script->seed);
    return true;
  };
  if (recording())
    h.clock_read = [](std::time_t now) { record_seed(static_cast<unsigned>(now & 0xFFFF)); };
  h.frame_begins = [] {
    stop_if_signalled();
    ++s.frame;
    if (s.script && s.script->end && s.frame >= *s.script->end) throw run_stopped{0};
  };
  h.tracing = opts.trace.has_value();
  h.trace = [](std::span<const field> fields, bool defeat) { trace_line(s.frame, fields, defeat); };
  h.frame_ends = [] { take_shots(false, s.frame); };
  return h;
}

// The frames that the run has played to their end or begun.
long frames_played() {
  // A run that the script ends stops as its last frame would begin.
  if (s.script && s.script->end && s.frame >= *s.script->end) return *s.script->end - 1;
  return s.frame;
}

// The host that the options name, or null with `why` set.
std::unique_ptr<host> open_host(const options& opts, std::span<const host_kind> hosts,
                                std::string& why) {
  for (const auto& kind : hosts) {
    if (kind.name != opts.host) continue;
    if (kind.open) return kind.open(opts, why);
    why = "the " + opts.host + " host is not built yet";
    return nullptr;
  }
  why = "there is no " + opts.host + " host";
  return nullptr;
}

} // namespace

int run(int argc, char** argv, void (*game)(), std::span<const host_kind> hosts) {
  std::string error;
  auto opts = parse_options(argc, argv, hosts, error);
  if (!opts) {
    if (error.empty()) { // --help
      std::fputs(usage(hosts).c_str(), stdout);
      return 0;
    }
    std::fprintf(stderr, "gridfall: %s\n%s", error.c_str(), usage(hosts).c_str());
    return 2;
  }
  if (opts->version) {
    std::printf("gridfall %.*s\n", static_cast<int>(program_version().size()),
                program_version().data());
    return 0;
  }
  // The remembered settings, with the command line read again over them.
  if (!opts->no_config) {
    options remembered;
    std::vector<std::string> faults;
    read_settings(settings_file(), remembered, faults);
    for (const auto& fault : faults) std::fprintf(stderr, "gridfall: %s\n", fault.c_str());
    if (auto over = parse_options(argc, argv, hosts, error, remembered)) opts = std::move(over);
  }

  s = session{};
  s.opts = *opts;
  if (s.opts.replay) {
    s.script = load_script(*s.opts.replay, error);
    if (!s.script) {
      std::fprintf(stderr, "gridfall: %s\n", error.c_str());
      return 2;
    }
  }

  video_reset();
  video_tracking = false;
  keyboard_reset();
  run_time_reset();
  std::string why;
  std::unique_ptr<host> shown = open_host(s.opts, hosts, why);
  if (!shown) {
    std::fprintf(stderr, "gridfall: %s\n", why.c_str());
    return 1;
  }
  if (!open_outputs(s.opts.trace, s.opts.record)) return 2;

  catch_stop_signals();
  attach_host(shown.get());
  install_hooks(hooks_for(s.opts));
  // Keys scripted for frame 0 are in the buffer before the title screen.
  push_due_keys();

  int status = 0;
  try {
    game();
  } catch (const run_stopped& stop) {
    status = stop.status;
  }
  shown->finished(frames_played());
  install_hooks({});
  attach_host(nullptr);
  shown.reset();
  release_stop_signals();
  close_outputs();
  video_tracking = false;
  s = session{};
  return status;
}

} // namespace platform
