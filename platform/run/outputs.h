// The run's text outputs: the trace (one JSON object a frame) and the
// recording (a key script of the keys as they came), plain files written
// line by line.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/pc/machine.h"

namespace platform {

// Opens the outputs that are named; false (with one line on stderr) when one
// cannot be written.
bool open_outputs(const std::optional<std::string>& trace,
                  const std::optional<std::string>& record);
// Ends them so that everything written so far is on disk.
void close_outputs();

bool trace_open();
void trace_line(long frame, std::span<const field> fields, bool defeat);

bool recording();
void record_seed(unsigned seed);
void record_key(long frame, std::uint16_t code);

} // namespace platform
