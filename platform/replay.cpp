#include "platform/replay.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "platform/keyboard.h"

namespace platform {

namespace {

std::optional<long> number(const std::string& word) {
  long value = 0;
  auto [end, fault] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (fault != std::errc() || end != word.data() + word.size() || value < 0) return std::nullopt;
  return value;
}

} // namespace

std::optional<replay> parse_replay(const std::string& text, const std::string& name,
                                   std::string& error) {
  replay script;
  bool seeded = false;
  std::istringstream lines(text);
  std::string line;
  for (int line_number = 1; std::getline(lines, line); ++line_number) {
    auto fail = [&](const std::string& what) {
      error = name + ":" + std::to_string(line_number) + ": " + what;
      return std::nullopt;
    };
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::vector<std::string> word;
    for (std::string w; words >> w;) word.push_back(w);
    if (word.empty() || word[0][0] == '#') continue;

    if (word[0] == "seed") {
      if (word.size() != 2) return fail("expected 'seed N'");
      auto n = number(word[1]);
      if (!n || *n > 65535) return fail("the seed must be a number from 0 to 65535");
      if (seeded) return fail("the seed is given twice");
      script.seed = static_cast<unsigned>(*n);
      seeded = true;
    } else if (word[0] == "at") {
      if (word.size() != 4 || word[2] != "key") return fail("expected 'at FRAME key KEY'");
      auto frame = number(word[1]);
      if (!frame) return fail("the frame must be a whole number, 0 or more");
      if (!script.keys.empty() && *frame < script.keys.back().frame)
        return fail("frame " + word[1] + " comes before the frame of the line above");
      auto code = key_code(word[3]);
      if (!code) return fail("unknown key '" + word[3] + "'");
      script.keys.push_back({*frame, *code});
    } else if (word[0] == "end") {
      if (word.size() != 2) return fail("expected 'end FRAME'");
      auto frame = number(word[1]);
      if (!frame) return fail("the frame must be a whole number, 0 or more");
      if (script.end) return fail("the end is given twice");
      script.end = *frame;
    } else {
      return fail("unknown line '" + word[0] + "' (expected seed, at or end)");
    }
  }
  return script;
}

std::optional<replay> load_replay(const std::string& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file + ": cannot be read";
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return parse_replay(text.str(), file, error);
}

} // namespace platform
