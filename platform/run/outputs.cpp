#include "platform/run/outputs.h"

#include <cstdio>
#include <memory>

#include "platform/run/script.h"

namespace platform {

namespace {

struct file_closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using file = std::unique_ptr<std::FILE, file_closer>;
file trace_file, record_file;

bool open_for_writing(const std::optional<std::string>& name, file& f) {
  if (!name) return true;
  f.reset(std::fopen(name->c_str(), "wb"));
  if (f) return true;
  std::fprintf(stderr, "gridfall: cannot write %s\n", name->c_str());
  return false;
}

} // namespace

bool open_outputs(const std::optional<std::string>& trace,
                  const std::optional<std::string>& record) {
  if (open_for_writing(trace, trace_file) && open_for_writing(record, record_file)) return true;
  close_outputs();
  return false;
}

void close_outputs() {
  trace_file.reset();
  record_file.reset();
}

bool trace_open() {
  return trace_file != nullptr;
}

void trace_line(long frame, std::span<const field> fields, bool defeat) {
  std::FILE* f = trace_file.get();
  if (!f) return;
  std::fprintf(f, "{\"frame\":%ld", frame);
  for (const auto& item : fields) std::fprintf(f, ",\"%s\":%d", item.name, item.value);
  std::fprintf(f, ",\"defeat\":%s}\n", defeat ? "true" : "false");
}

bool recording() {
  return record_file != nullptr;
}

void record_seed(unsigned seed) {
  if (!record_file) return;
  std::fprintf(record_file.get(), "seed %u\n", seed);
  std::fflush(record_file.get());
}

void record_key(long frame, std::uint16_t code) {
  if (!record_file) return;
  std::fprintf(record_file.get(), "at %ld key %s\n", frame, key_name(code).c_str());
  std::fflush(record_file.get());
}

} // namespace platform
