// The run's text outputs: the trace (one JSON object a frame) and the
// recording (a key script of the keys as they came). Each line goes to its
// file in one write of the whole line as it is made, so that a run that is
// stopped leaves every file ending at a line's end. A run killed (SIGKILL)
// during a write may leave the start of that line without its end, which the
// readers pass over: the system may copy a write in pieces.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/pc/frame.h"

namespace platform {

// Opens the outputs that are named, and looks at the files of the shots,
// which are written when their moments come; nothing is emptied yet. No file
// is made unless every one of them can be opened and every shot can be
// written, so that nothing is touched when one cannot: then false, with
// `why` naming the file and the reason. A file that another run is writing
// (it holds the file's lock, as this run does from here on) cannot be opened,
// nor can a named pipe that nobody reads.
bool open_outputs(const std::optional<std::string>& trace, const std::optional<std::string>& record,
                  const std::vector<std::string>& shots, std::string& why);
// Empties the outputs that were there, as the run begins to write them;
// false, with `why`, and the outputs dropped, when one cannot be.
bool start_outputs(std::string& why);
// Closes the outputs of a run that does not begin: those that it made are
// removed, the others are left as they were.
void drop_outputs();

// Whether a shot can be written to `file` when its moment comes: the
// questions that its writer asks then (platform/run/whole_file.h: a device,
// or a file that may be written, new or there already, in a folder that is
// there and takes new files; for a link, where the link leads; never a
// named pipe). False, with `why`, when it cannot.
bool shot_can_be_written(const std::string& file, std::string& why);
// Closes them; false when one could not be written to its end. Every fault
// has been told on stderr, once for each file.
bool close_outputs();

// Each of these writes one line; false when it could not be written (the
// fault is told on stderr and the file is written no more).
bool trace_line(long frame, std::span<const field> fields, bool defeat);

bool recording();
bool record_seed(unsigned seed);
bool record_key(long frame, std::uint16_t code);
bool record_end(long frame);

} // namespace platform
