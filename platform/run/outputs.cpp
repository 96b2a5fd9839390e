/*
 * Keeps the run's trace and recording in two file-wide outputs, so one run at a time can use them.
 * open_outputs checks the shots and opens the files unemptied, start_outputs empties those that
 * were there, lines then pass through write_line, and at the end close_outputs keeps the files
 * while drop_outputs removes those the run made. An output that was not asked for stays at fd -1,
 * which these steps pass over as success.
 */
#include "platform/run/outputs.h"

#include <charconv>
#include <cstring>

#include "platform/run/output_files.h"
#include "platform/run/quote.h"
#include "platform/run/script.h"
#include "platform/run/whole_file.h"

namespace platform {

namespace {

output trace_file, record_file;

} // namespace

bool shot_can_be_written(const std::string& file, std::string& why) {
  // The same questions that the shot's writer asks when its moment comes.
  std::string reason;
  if (can_replace_file(file, reason)) return true;
  why = "cannot write the shot " + quoted_file(file) + ": " + reason;
  return false;
}

bool open_outputs(const std::optional<std::string>& trace, const std::optional<std::string>& record,
                  const std::vector<std::string>& shots, std::string& why) {
  for (const auto& shot : shots) {
    if (!shot_can_be_written(shot, why)) return false;
  }
  bool ok = (!trace || open_one(trace_file, *trace, why)) &&
            (!record || open_one(record_file, *record, why));
  // The trace may be open already when the recording fails; dropping closes it, and removes it if
  // this run made it.
  if (!ok) drop_outputs();
  return ok;
}

bool start_outputs(std::string& why) {
  bool ok = empty_one(trace_file, why) && empty_one(record_file, why);
  if (!ok) drop_outputs();
  return ok;
}

void drop_outputs() {
  close_one(trace_file, true);
  close_one(record_file, true);
}

bool close_outputs() {
  // Both are closed before the results are joined: a short circuit would leave the recording open
  // after a trace fault.
  bool trace_ok = close_one(trace_file, false);
  bool record_ok = close_one(record_file, false);
  return trace_ok && record_ok;
}

bool trace_line(long frame, std::span<const field> fields, bool defeat) {
  if (trace_file.fd < 0) return true;
  // 28 names of at most 9 letters and numbers of at most 6 characters.
  char line[1024];
  // By those bounds a field takes at most 2 + 9 + 2 + 6 = 19 characters, so 28 take 532 and the
  // line fits.
  char* at = line;
  char* end = line + sizeof line;
  auto put = [&](std::string_view text) {
    std::size_t n = std::min(text.size(), static_cast<std::size_t>(end - at));
    std::memcpy(at, text.data(), n);
    at += n;
  };
  auto number = [&](long value) { at = std::to_chars(at, end, value).ptr; };
  put("{\"frame\":");
  number(frame);
  for (const auto& item : fields) {
    put(",\"");
    put(item.name);
    put("\":");
    number(item.value);
  }
  put(defeat ? ",\"defeat\":true}\n" : ",\"defeat\":false}\n");
  return write_line(trace_file, line, static_cast<std::size_t>(at - line));
}

bool recording() {
  return record_file.fd >= 0;
}

bool record_seed(unsigned seed) {
  return write_line(record_file, "seed " + std::to_string(seed) + "\n");
}

bool record_key(long frame, std::uint16_t code) {
  return write_line(record_file, "at " + std::to_string(frame) + " key " + key_name(code) + "\n");
}

bool record_end(long frame) {
  return write_line(record_file, "end " + std::to_string(frame) + "\n");
}

} // namespace platform
