// What a run of the program is made of: its options, its host, its key
// script, and the counts of frames and key waits that the trace, the shots
// and the script are keyed to.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/replay.h"

namespace platform {

struct shot {
  bool at_wait; // wait:N rather than frame:N
  long number;
  std::string file;
};

struct options {
  std::string host = "auto";
  std::optional<std::string> replay, trace, record;
  std::vector<shot> shots;
  int scale = 0; // 0: the default window size
  bool integer_scale = false;
  bool fullscreen = false;
  double cpu = 1.0; // the emulated PC's speed; 0 for no emulation
  bool fast = false;
};

// Reads the command line. On an error, `error` says what is wrong.
std::optional<options> parse_options(int argc, char** argv, std::string& error);
extern const char* const usage;

// The state of the running program.
struct session {
  options opts;
  std::optional<replay> script;
  std::size_t next_key = 0; // the script's next key
  std::unique_ptr<host> screen;
  long frame = 0; // the frame in progress, counted over the whole run
  long waits = 0; // key waits entered so far
};

session& current();

// Opens the host that the options chose; false (with one line on stderr) when
// it cannot be had.
bool open_host();

// Puts the script's keys that are due by the frame in progress into the
// keyboard buffer.
void push_script_keys();

// Writes every shot that is due at this moment.
void take_shots(bool at_wait, long number);

// Writes the picture as a 320 x 200 PNG in the CGA colours; false on failure.
bool write_png(const std::string& file, const std::uint8_t* video);

// Puts the run-time services back as they are at the start of a run.
void reset_run_time();

// Records a key with the frame at which it was first seen (--record).
void record_key(long frame, std::uint16_t code);
void record_seed(unsigned seed);

} // namespace platform
