/*
 * Turns a key script's text into a seed, a list of keys and an end frame, and translates between
 * key names and 16-bit codes. The parser takes one line at a time, splits it into words and gives
 * up at the first fault, so a caller gets a whole script or none. The last key stored carries the
 * frame that both the "+N" form and the order check start from.
 */
#include "platform/run/script.h"

#include <algorithm>
#include <cctype>

#include "platform/pc/keys.h"
#include "platform/run/numbers.h"
#include "platform/run/quote.h"

namespace platform {

namespace {

// The words are views into the line, so its text must outlive them. A carriage return counts as
// space, and no word is empty, so a caller may read a word's first character unchecked.
std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && space(line[at])) ++at;
    std::size_t start = at;
    while (at < line.size() && !space(line[at])) ++at;
    if (at > start) words.push_back(line.substr(start, at - start));
  }
  return words;
}

} // namespace

std::string line_limit_fault() {
  return "the line is longer than " + std::to_string(script_line_limit) + " bytes";
}

std::string size_limit_fault() {
  return "the script is longer than " + std::to_string(script_size_limit >> 20) + " MiB";
}

std::optional<key_script> parse_script(std::string_view text, const std::string& name,
                                       std::string& error) {
  key_script script;
  // The seed starts at 0, which a script may also give, so a repeat needs a flag of its own; the
  // end is an optional and shows a repeat by itself.
  bool seeded = false;
  int line_number = 0;
  // The byte-order mark that some editors put at the start of UTF-8 text.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  auto fail = [&](const std::string& what) {
    error = shown_file(name) + ":" + std::to_string(line_number) + ": " + what;
    return std::nullopt;
  };
  for (std::size_t start = 0; start < text.size();) {
    ++line_number;
    std::size_t stop = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, stop - start);
    start = stop + 1;
    if (line.size() > script_line_limit) return fail(line_limit_fault());
    if (stop >= script_size_limit) return fail(size_limit_fault());

    auto word = words_of(line);
    if (word.empty() || word[0][0] == '#') continue;
    // The line's own words, then nothing or a comment.
    auto shape = [&](std::size_t count) {
      // A '#' opens a comment only where a word begins and the line's own words are complete: "at
      // 5 key #" has just four words and names the key '#'.
      return word.size() == count || (word.size() > count && word[count][0] == '#');
    };

    std::string why;
    auto frame_number = [&](std::string_view w) { return whole_number(w, 0, frame_limit, why); };
    auto frame_fault = [&](std::string_view w) {
      return "the frame " + quoted(w) + " " + why + " (a whole number from 0 to " +
             std::to_string(frame_limit) + ")";
    };
    if (word[0] == "seed") {
      if (!shape(2)) return fail("expected 'seed N'");
      auto n = whole_number(word[1], 0, 65535, why);
      if (!n)
        return fail("the seed " + quoted(word[1]) + " " + why + " (a number from 0 to 65535)");
      if (seeded) return fail("the seed is given twice");
      script.seed = static_cast<unsigned>(*n);
      seeded = true;
    } else if (word[0] == "at") {
      if (!shape(4) || word[2] != "key") return fail("expected 'at FRAME key KEY'");
      // "+N": N frames after the line above's (after frame 0 for the first).
      long before = script.keys.empty() ? 0 : script.keys.back().frame;
      bool after = word[1].starts_with('+');
      auto frame = frame_number(after ? word[1].substr(1) : word[1]);
      // Compared by subtraction, before the sum is formed: after frame 1,999,999,990 a "+20" is
      // refused since 20 > 10. Two frames near the limit would overflow a 32-bit long if added
      // first.
      if (frame && after && *frame > frame_limit - before) {
        why = "is too large";
        frame.reset();
      }
      if (!frame) return fail(frame_fault(word[1]));
      if (after) *frame += before;
      if (!script.keys.empty() && *frame < script.keys.back().frame)
        return fail("frame " + quoted(word[1]) + " comes before the frame of the line above");
      auto code = key_code(word[3]);
      if (!code) return fail("unknown key " + quoted(word[3]));
      script.keys.push_back({*frame, *code});
    } else if (word[0] == "end") {
      if (!shape(2)) return fail("expected 'end FRAME'");
      auto frame = frame_number(word[1]);
      if (!frame) return fail(frame_fault(word[1]));
      if (script.end) return fail("the end is given twice");
      script.end = *frame;
    } else {
      return fail("unknown line " + quoted(word[0]) + " (expected seed, at or end)");
    }
  }
  return script;
}

std::optional<std::uint16_t> key_code(std::string_view name) {
  // One character is looked up before case is folded, so 'A' and 'a' are asked for apart, and '5'
  // is a character, not a number.
  if (name.size() == 1 && name[0] != ' ') return char_code(name[0]);
  std::string lower;
  for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (auto key = key_named(lower)) return bios_code(*key);
  // Three to six characters leave one to four digits, so the value fits 16 bits: "0x1C" goes to 1,
  // then 1 * 16 + 12 = 28.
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
  // The whole code must match, not just its low byte: a code with the same character but another
  // high byte gets the hex form.
  if (c != ' ' && char_code(c) == code) return std::string(1, c);
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string name = "0x";
  for (int shift = 12; shift >= 0; shift -= 4) name += hex[code >> shift & 15];
  return name;
}

} // namespace platform
