#include "platform/run/run.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <sys/stat.h>

#include "platform/pc/dos.h"
#include "platform/pc/hooks.h"
#include "platform/pc/host.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/stop.h"
#include "platform/pc/video.h"
#include "platform/run/file_roles.h"
#include "platform/run/link.h"
#include "platform/run/options.h"
#include "platform/run/outputs.h"
#include "platform/run/png.h"
#include "platform/run/quote.h"
#include "platform/run/script.h"
#include "platform/run/settings.h"
#include "platform/run/signals.h"
#include "platform/run/version.h"
#include "platform/run/video_file.h"

namespace platform {

namespace {

// The state of the running program.
struct session {
  options opts;
  // Every option and setting, the run's bound to `opts`, each host's to a
  // record of its own that its opener is handed.
  option_table table;
  std::span<const host_kind> hosts;
  std::optional<key_script> script;
  std::size_t next_key = 0; // the script's next key
  long frame = 0;           // the frame in progress, counted over the whole run
  long frames_done = 0;     // the frames played to their end
  long waits = 0;           // key waits entered so far
  std::vector<bool> shot_taken;
  std::time_t clock = 0;       // what the clock says at start-up
  bool running = false;        // the game has started and the outputs are open
  std::unique_ptr<host> shown; // the host that the game is played on
  host_filmer film = nullptr;  // what films the run for --video
  bool output_failed = false;  // a host's output for the run failed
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
  for (std::size_t i = 0; i < s.opts.shots.size(); ++i) {
    const auto& wanted = s.opts.shots[i];
    if (wanted.at_wait != at_wait || wanted.number != number) continue;
    s.shot_taken[i] = true;
    std::string why;
    if (!write_png(wanted.file, video_memory, &why)) {
      std::fprintf(stderr, "gridfall: cannot write the shot %s: %s\n",
                   quoted_file(wanted.file).c_str(), why.c_str());
      stop_run(1);
    }
  }
}

// A key wait that finds the buffer empty takes the script's next key at
// once, whatever its frame; a script that has none left ends the run. So the
// title and speed screens take the keys of frame 0 one by one, as they took
// them when they were typed, however many there are.
bool supply_script_key() {
  if (!s.script) return false;
  if (s.next_key == s.script->keys.size()) stop_run(0);
  key_push(s.script->keys[s.next_key++].code);
  return true;
}

// A script without an end (a recording cut short) ends once its last key
// has been taken and the frame of that key has run.
void stop_when_script_used() {
  const auto& keys = s.script->keys;
  if (s.script->end || s.next_key < keys.size() || key_waiting()) return;
  if (!keys.empty() && s.frame <= keys.back().frame) return;
  std::fprintf(stderr, "gridfall: %s has no end line: stopped after frame %ld, its keys used\n",
               quoted_file(*s.opts.replay).c_str(), s.frame - 1);
  // The run ends as an end line at this frame would have ended it.
  s.script->end = s.frame;
  stop_run(0);
}

#if !defined(__cpp_exceptions)
[[noreturn]] void end_stopped_run(int status);
#endif

run_hooks hooks_for(const options& opts) {
  run_hooks h;
#if !defined(__cpp_exceptions)
  h.stopped = end_stopped_run;
#endif
  h.key_test = [] {
    stop_if_signalled();
    push_due_keys();
  };
  h.wait_begins = [] { take_shots(true, ++s.waits); };
  h.supply_key = supply_script_key;
  if (recording()) {
    h.key_seen = [](std::uint16_t code) {
      if (!record_key(s.frame, code)) stop_run(1);
    };
  }
  h.clock = [](std::time_t& now) {
    now = s.clock;
    return true;
  };
  h.frame_begins = [] {
    stop_if_signalled();
    ++s.frame;
    if (!s.script) return;
    if (s.script->end && s.frame >= *s.script->end) stop_run(0);
    stop_when_script_used();
  };
  h.tracing = opts.trace.has_value();
  h.trace = [](std::span<const field> fields, bool defeat) {
    if (!trace_line(s.frame, fields, defeat)) stop_run(1);
  };
  h.frame_ends = [] {
    s.frames_done = s.frame;
    take_shots(false, s.frame);
    if (s.shown) s.shown->frame_ends();
  };
  return h;
}

// The frames that the run has played to their end or begun.
long frames_played() {
  // A run that the script ends stops as its last frame would begin.
  if (s.script && s.script->end && s.frame >= *s.script->end) return *s.script->end - 1;
  return s.frame;
}

// The host that the options name, or null with `why` set. For auto, the
// first of the hosts that suit where the program runs and can be opened;
// when none can be, why not, for each of them.
std::unique_ptr<host> open_host(std::string& why) {
  const auto& name = s.opts.host;
  std::vector<std::string> reasons;
  for (std::size_t i = 0; i < s.hosts.size(); ++i) {
    const auto& kind = s.hosts[i];
    const auto& open = s.table.openers[i];
    if (name == "auto") {
      std::string not_here;
      if (!open || !kind.suits) continue;
      if (!kind.suits(not_here)) {
        reasons.push_back(not_here);
        continue;
      }
      if (auto opened = open(s.opts, not_here)) return opened;
      reasons.push_back(not_here);
      continue;
    }
    if (kind.name != name) continue;
    if (open) return open(s.opts, why);
    why = "this build has no " + name + " host";
    return nullptr;
  }
  why.clear();
  for (const auto& reason : reasons) why += (why.empty() ? "" : "; ") + reason;
  if (why.empty()) why = "there is no " + name + " host";
  return nullptr;
}

// The recording's end, where a replay of it stops as this run did, and the
// outputs closed; false when one could not be written.
bool end_outputs() {
  bool ok = record_end(s.frames_done + 1);
  return close_outputs() && ok;
}

// A run that the game ends with exit() still ends its outputs.
void end_outputs_at_exit() {
  if (!s.running) return;
  s.running = false;
  install_hooks({});
  end_outputs();
}

// Says which shots never came; false when one did not.
bool all_shots_taken() {
  bool all = true;
  for (std::size_t i = 0; i < s.opts.shots.size(); ++i) {
    if (s.shot_taken[i]) continue;
    const auto& shot = s.opts.shots[i];
    std::string when = shot.at_wait ? "key wait " + std::to_string(shot.number)
                                    : "frame " + std::to_string(shot.number);
    std::string came = shot.at_wait ? std::to_string(s.waits) + " key waits"
                                    : std::to_string(s.frames_done) + " frames";
    std::fprintf(stderr, "gridfall: no shot %s: the run ended after %s, before %s\n",
                 quoted_file(shot.file).c_str(), came.c_str(), when.c_str());
    all = false;
  }
  return all;
}

// The status of a run that prints `what` and ends: 0 when it reached the
// standard output, else 1 with the reason.
int told(const char* what) {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  std::fprintf(stderr, "gridfall: cannot write %s: %s\n", what, std::strerror(errno));
  return 1;
}

// Reads the command line over the remembered settings and loads the key
// script; false, with the exit status, when the run ends here (--help,
// --version, a mistake).
bool prepare(int argc, char** argv, std::span<const host_kind> hosts, int& status) {
  s.hosts = hosts;
  s.table = make_option_table(s.opts, hosts);
  std::string error;
  auto given = read_command_line(argc, argv, s.table.rows, error);
  // The mistake, and where the options are told, as command-line tools do.
  auto refuse = [&] {
    std::fprintf(stderr, "gridfall: %s\nTry 'gridfall --help' for more information.\n",
                 error.c_str());
    status = 2;
    return false;
  };
  if (!given) {
    if (!error.empty()) return refuse();
    std::fputs(usage(s.table.rows).c_str(), stdout); // --help
    status = told("the help");
    return false;
  }
  // The remembered settings first, so that the command line wins over them.
  std::vector<std::string> faults;
  if (!gives(*given, "--no-config") && !gives(*given, "--version") && !gives(*given, "-V"))
    read_settings(settings_file(), s.table.rows, faults);
  if (!take_options(*given, s.opts, error)) return refuse();
  if (s.opts.version) {
    std::printf("gridfall %.*s\n", static_cast<int>(program_version().size()),
                program_version().data());
    status = told("the version");
    return false;
  }
  for (const auto& fault : faults) std::fprintf(stderr, "gridfall: %s\n", fault.c_str());
  if (s.opts.link) {
    auto script =
        is_link(*s.opts.link) ? link_script(*s.opts.link, error) : load_script(*s.opts.link, error);
    if (!script) {
      if (is_link(*s.opts.link)) error = "the link " + quoted(*s.opts.link, 60) + " " + error;
      std::fprintf(stderr, "gridfall: %s\n", error.c_str());
      status = 2;
      return false;
    }
    std::printf("%s\n", game_link(*script, s.opts.site).c_str());
    status = told("the link");
    return false;
  }
  if (s.opts.video && !s.film) {
    std::fprintf(stderr, "gridfall: --video: this build makes no videos\n");
    status = 2;
    return false;
  }
  if (!files_apart(s.opts, error)) {
    std::fprintf(stderr, "gridfall: %s\n", error.c_str());
    status = 2;
    return false;
  }
  s.shot_taken.assign(s.opts.shots.size(), false);
  if (s.opts.replay) {
    // A game's link carries its script; anything else names a file.
    if (is_link(*s.opts.replay)) {
      s.script = link_script(*s.opts.replay, error);
      if (!s.script) error = "the link " + quoted(*s.opts.replay, 60) + " " + error;
    } else {
      s.script = load_script(*s.opts.replay, error);
    }
    if (!s.script) {
      std::fprintf(stderr, "gridfall: %s\n", error.c_str());
      status = 2;
      return false;
    }
  }
  // The clock is read once, as the run starts, so that a recording begins
  // with the seed that its replay needs.
  s.clock = s.script ? static_cast<std::time_t>(s.script->seed) : std::time(nullptr);
  return true;
}

// Plays the game to its end or to where the run was stopped; the exit status.
int play_game(void (*game)()) {
#if defined(__cpp_exceptions)
  try {
    game();
  } catch (const run_stopped& stop) {
    return stop.status;
  }
#else
  // A stopped run ends inside the game (end_stopped_run).
  game();
#endif
  return 0;
}

// Saves the settings as the rows have them, unless the run leaves them
// alone: it replays a key script, or --no-config.
void save_settings() {
  if (s.opts.no_config || s.opts.replay) return;
  std::string why;
  if (!write_settings(settings_file(), s.table.rows, why))
    std::fprintf(stderr, "gridfall: the settings are not saved: %s\n", why.c_str());
}

// Ends the run's host and outputs after the game, and keeps the settings;
// the exit status, from that of the game's end. The host, told that the run
// is over, closes (a window leaves its size and place in its options then),
// and is kept: the caller lets go of it.
int end_play(int status) {
  install_hooks({});
  s.shown->finished(frames_played());
  if (s.output_failed && status == 0) status = 1;
  // Everything written out before the host goes, whatever its end.
  s.running = false;
  if (!end_outputs() && status == 0) status = 1;
  if (!all_shots_taken() && status == 0) status = 1;
  attach_host(nullptr);
  save_settings();
  // A run that a stop signal ended, however late it came, says so.
  if (status == 0 && stop_signal() != 0) status = 128 + stop_signal();
  release_stop_signals();
  video_tracking = false;
  return status;
}

#if !defined(__cpp_exceptions)
// Ends the run that stop_run stopped inside the game, as a game that returns
// is ended, and gives up the program for good through its host: nothing
// returns to the game's frames, nor to the host's own functions that may be
// on the stack below.
[[noreturn]] void end_stopped_run(int status) {
  end_play(status);
  host* parked = s.shown.release();
  s = session{};
  parked->park();
}
#endif

// Opens the host and the outputs, plays the game and ends them all; the exit
// status.
int play(void (*game)()) {
  video_reset();
  video_tracking = false;
  keyboard_reset();
  run_time_reset();
  std::string why;
  // Every output is looked at before the host shows anything, and emptied
  // only once the host is there.
  std::vector<std::string> shot_files;
  for (const auto& shot : s.opts.shots) shot_files.push_back(shot.file);
  if (s.opts.video && !video_can_be_written(*s.opts.video, why)) {
    std::fprintf(stderr, "gridfall: %s\n", why.c_str());
    return 2;
  }
  if (!open_outputs(s.opts.trace, s.opts.record, shot_files, why)) {
    std::fprintf(stderr, "gridfall: %s\n", why.c_str());
    return 2;
  }
  // A stop signal from here on ends the run at the host's first look, so
  // that a host that takes the terminal or the display gives it back.
  catch_stop_signals();
  s.shown = open_host(why);
  if (!s.shown) {
    release_stop_signals();
    drop_outputs();
    std::fprintf(stderr, "gridfall: %s\n", why.c_str());
    return 1;
  }
  if (s.opts.video) {
    // The video's file is made, and its head written, once the host is there.
    auto filmed = s.film(std::move(s.shown), s.opts, s.script.has_value(), why);
    if (!filmed) {
      release_stop_signals();
      drop_outputs();
      std::fprintf(stderr, "gridfall: %s\n", why.c_str());
      return 2;
    }
    s.shown = std::move(filmed);
  }
  if (!start_outputs(why)) {
    s.shown.reset();
    release_stop_signals();
    std::fprintf(stderr, "gridfall: %s\n", why.c_str());
    return 2;
  }
  s.running = true;
  static bool at_exit = std::atexit(end_outputs_at_exit) == 0;
  (void)at_exit;

  attach_host(s.shown.get());
  install_hooks(hooks_for(s.opts));

  int status = 0;
  if (!record_seed(static_cast<unsigned>(s.clock & 0xFFFF))) status = 1;
  if (status == 0) status = play_game(game);
  status = end_play(status);
  s.shown.reset();
  return status;
}

} // namespace

long frames_done() {
  return s.frames_done;
}

void end_run_now(int status) {
  if (s.running) {
    s.running = false;
    install_hooks({});
    if (!end_outputs() && status == 0) status = 1;
  }
  std::fflush(stdout);
  std::_Exit(status);
}

void output_failed() {
  s.output_failed = true;
}

int run(int argc, char** argv, void (*game)(), std::span<const host_kind> hosts, host_filmer film) {
  s = session{};
  s.film = film;
  int status = 0;
  if (prepare(argc, argv, hosts, status)) status = play(game);
  s = session{};
  return status;
}

} // namespace platform
