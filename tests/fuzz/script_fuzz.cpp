// libFuzzer's target for the key-script reader: whatever the bytes, it reads
// a script or refuses it with one short plain line naming the file and the
// line, and a script that it reads, written back as a recording writes it,
// reads as the same script. Built with clang (-DGRIDFALL_FUZZ=ON); ./test
// runs it for a bounded time from the seeds in tests/fuzz/seeds/.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/run/script.h"

namespace {

void hold(bool truth) {
  if (!truth) __builtin_trap();
}

std::string written_back(const platform::key_script& script) {
  std::string text = "seed " + std::to_string(script.seed) + "\n";
  for (const auto& key : script.keys)
    text += "at " + std::to_string(key.frame) + " key " + platform::key_name(key.code) + "\n";
  if (script.end) text += "end " + std::to_string(*script.end) + "\n";
  return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto script = platform::parse_script(text, "fuzz.keys", error);
  if (!script) {
    hold(error.starts_with("fuzz.keys:"));
    hold(error.size() < 300);
    for (char c : error) hold(c >= 0x20 && c < 0x7F);
    return 0;
  }
  hold(script->seed <= 65535);
  for (std::size_t i = 0; i < script->keys.size(); ++i) {
    hold(script->keys[i].frame >= 0);
    hold(i == 0 || script->keys[i].frame >= script->keys[i - 1].frame);
  }
  auto again = platform::parse_script(written_back(*script), "back.keys", error);
  hold(again.has_value());
  hold(again->seed == script->seed && again->end == script->end);
  hold(again->keys.size() == script->keys.size());
  for (std::size_t i = 0; i < script->keys.size(); ++i) {
    hold(again->keys[i].frame == script->keys[i].frame);
    hold(again->keys[i].code == script->keys[i].code);
  }
  return 0;
}
