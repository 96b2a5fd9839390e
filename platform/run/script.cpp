#include "platform/run/script.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include "platform/pc/keys.h"
#include "platform/run/numbers.h"

namespace platform {

std::optional<key_script> parse_script(const std::string& text, const std::string& name,
                                       std::string& error) {
  key_script script;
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

    std::string why;
    auto frame_number = [&](const std::string& w) {
      return whole_number(w, 0, 2'000'000'000, why);
    };
    if (word[0] == "seed") {
      if (word.size() != 2) return fail("expected 'seed N'");
      auto n = whole_number(word[1], 0, 65535, why);
      if (!n) return fail("the seed " + why + " (a number from 0 to 65535)");
      if (seeded) return fail("the seed is given twice");
      script.seed = static_cast<unsigned>(*n);
      seeded = true;
    } else if (word[0] == "at") {
      if (word.size() != 4 || word[2] != "key") return fail("expected 'at FRAME key KEY'");
      auto frame = frame_number(word[1]);
      if (!frame) return fail("the frame " + why + " (a whole number, 0 or more)");
      if (!script.keys.empty() && *frame < script.keys.back().frame)
        return fail("frame " + word[1] + " comes before the frame of the line above");
      auto code = key_code(word[3]);
      if (!code) return fail("unknown key '" + word[3] + "'");
      script.keys.push_back({*frame, *code});
    } else if (word[0] == "end") {
      if (word.size() != 2) return fail("expected 'end FRAME'");
      auto frame = frame_number(word[1]);
      if (!frame) return fail("the frame " + why + " (a whole number, 0 or more)");
      if (script.end) return fail("the end is given twice");
      script.end = *frame;
    } else {
      return fail("unknown line '" + word[0] + "' (expected seed, at or end)");
    }
  }
  return script;
}

std::optional<key_script> load_script(const std::string& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file + ": cannot be read";
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return parse_script(text.str(), file, error);
}

std::optional<std::uint16_t> key_code(std::string_view name) {
  if (name.size() == 1 && name[0] != ' ') return char_code(name[0]);
  std::string lower;
  for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (auto key = key_named(lower)) return bios_code(*key);
  if (lower.size() >= 3 && lower.size() <= 6 && lower.starts_with("0x")) {
    unsigned value = 0;
    for (char c : lower.substr(2)) {
      if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
      value = value * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c))
                                                     ? c - '0'
                                                     : c - 'a' + 10);
    }
    return static_cast<std::uint16_t>(value);
  }
  return std::nullopt;
}

std::string key_name(std::uint16_t code) {
  for (int k = 0; k <= static_cast<int>(pc_key::f10); ++k) {
    auto key = static_cast<pc_key>(k);
    if (bios_code(key) == code) return std::string(name_of(key));
  }
  char c = static_cast<char>(code & 0xFF);
  if (c != ' ' && char_code(c) == code) return std::string(1, c);
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string name = "0x";
  for (int shift = 12; shift >= 0; shift -= 4) name += hex[code >> shift & 15];
  return name;
}

} // namespace platform
