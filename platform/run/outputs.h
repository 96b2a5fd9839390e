// The run's text outputs: the trace (one JSON object a frame) and the
// recording (a key script of the keys as they came). Each line goes to its
// file in one write of the whole line as it is made, so that a run that is
// stopped, or killed, leaves every file ending at a line's end.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/pc/frame.h"

namespace platform {

// Opens the outputs that are named. None is made or emptied until every one
// of them can be opened, so that nothing is touched when one cannot: then
// false, with `why` naming the file and the reason.
bool open_outputs(const std::optional<std::string>& trace, const std::optional<std::string>& record,
                  std::string& why);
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
