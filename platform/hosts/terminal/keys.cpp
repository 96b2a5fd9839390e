#include "platform/hosts/terminal/keys.h"

#include <charconv>
#include <string>

#include "platform/pc/keys.h"

namespace platform::term {

namespace {

// The escape sequences of the keys without a character, as they read after
// the Esc, with the modifier parameter taken out: "\e[1;5A" (xterm's Ctrl-Up)
// reads "[A" with Ctrl, "\e[3;2~" reads "[3~" with Shift. `mods` are what the
// sequence itself says (rxvt has forms of its own for Shift and Ctrl).
struct sequence {
  std::string_view form;
  pc_key key;
  key_mods mods = {};
};

constexpr key_mods shift{true, false, false}, ctrl{false, true, false};

// clang-format off
constexpr sequence sequences[] = {
  // xterm, tmux, screen, rxvt: CSI with a letter, and SS3 in the application
  // cursor mode (and for F1 to F4 on xterm and VT220).
  {"[A", pc_key::up},   {"[B", pc_key::down}, {"[C", pc_key::right}, {"[D", pc_key::left},
  {"[H", pc_key::home}, {"[F", pc_key::end},
  {"[P", pc_key::f1},   {"[Q", pc_key::f2},   {"[R", pc_key::f3},    {"[S", pc_key::f4},
  {"OA", pc_key::up},   {"OB", pc_key::down}, {"OC", pc_key::right}, {"OD", pc_key::left},
  {"OH", pc_key::home}, {"OF", pc_key::end},
  {"OP", pc_key::f1},   {"OQ", pc_key::f2},   {"OR", pc_key::f3},    {"OS", pc_key::f4},
  {"[Z", pc_key::tab, shift}, // back tab
  // VT220, the Linux console, rxvt, tmux and screen: CSI number ~.
  {"[1~", pc_key::home}, {"[2~", pc_key::ins},  {"[3~", pc_key::del},
  {"[4~", pc_key::end},  {"[5~", pc_key::pgup}, {"[6~", pc_key::pgdn},
  {"[7~", pc_key::home}, {"[8~", pc_key::end}, // rxvt
  {"[11~", pc_key::f1},  {"[12~", pc_key::f2},  {"[13~", pc_key::f3},  {"[14~", pc_key::f4},
  {"[15~", pc_key::f5},  {"[17~", pc_key::f6},  {"[18~", pc_key::f7},  {"[19~", pc_key::f8},
  {"[20~", pc_key::f9},  {"[21~", pc_key::f10},
  // The Linux console's F1 to F5.
  {"[[A", pc_key::f1}, {"[[B", pc_key::f2}, {"[[C", pc_key::f3}, {"[[D", pc_key::f4},
  {"[[E", pc_key::f5},
  // rxvt: Shift with the arrows in CSI, Ctrl in SS3 (the final byte in
  // lower case). Its Shift, Ctrl and both with CSI number end in $, ^ and @
  // instead of ~, read below.
  {"[a", pc_key::up, shift}, {"[b", pc_key::down, shift},
  {"[c", pc_key::right, shift}, {"[d", pc_key::left, shift},
  {"Oa", pc_key::up, ctrl}, {"Ob", pc_key::down, ctrl},
  {"Oc", pc_key::right, ctrl}, {"Od", pc_key::left, ctrl},
};
// clang-format on

// The parameter that xterm gives the modifiers: 1 plus Shift 1, Alt 2, Ctrl
// 4, Meta 8 (taken as Alt).
key_mods modifiers(unsigned parameter) {
  unsigned bits = parameter > 0 ? parameter - 1 : 0;
  return {(bits & 1) != 0, (bits & 4) != 0, (bits & 10) != 0};
}

key_mods both(key_mods a, key_mods b) {
  return {a.shift || b.shift, a.ctrl || b.ctrl, a.alt || b.alt};
}

input key_of(std::size_t used, std::string_view form, key_mods mods) {
  for (const auto& s : sequences) {
    if (s.form == form) return {used, bios_code(s.key, both(s.mods, mods)), false};
  }
  return {used, std::nullopt, false}; // a sequence of no key of ours
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// A number of the parameters; 0 when empty or not a number.
unsigned number(std::string_view text) {
  unsigned value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

input lone_esc() {
  return {1, bios_code(pc_key::esc), false};
}

input wait_for_more() {
  return {0, std::nullopt, false};
}

// The longest parameter string that a key sends; beyond it the bytes are
// no key sequence. One unfinished that grows beyond the longest a sequence
// is looked at is dropped as it comes, so that no byte is looked at more
// than that many times.
constexpr std::size_t longest_parameters = 16, longest_looked_at = 64;

// How a bracketed paste ends.
constexpr std::string_view paste_end = "\033[201~";

// ESC [ parameters final.
input control_sequence(std::string_view bytes, bool settled) {
  if (bytes.size() > 2 && bytes[2] == '[') { // the Linux console
    if (bytes.size() == 3) return settled ? lone_esc() : wait_for_more();
    if (bytes[3] >= 'A' && bytes[3] <= 'E') return key_of(4, bytes.substr(1, 3), {});
    return lone_esc();
  }
  std::size_t i = 2;
  while (i < bytes.size() && bytes[i] >= 0x30 && bytes[i] <= 0x3F) ++i;
  if (i == bytes.size() && i > longest_looked_at) {
    input dropped{i, std::nullopt, false};
    dropped.overlong = true;
    return dropped;
  }
  if (i == bytes.size()) return settled ? lone_esc() : wait_for_more();
  char final = bytes[i];
  if (final < 0x20 || final > 0x7E) return {i, std::nullopt, false}; // cut short
  std::size_t used = i + 1;
  std::string_view parameters = bytes.substr(2, i - 2);
  if (parameters.size() > longest_parameters) return {used, std::nullopt, false};
  for (char c : parameters) {
    if (!is_digit(c) && c != ';') return {used, std::nullopt, false}; // private: no key
  }
  // "ESC [ 0 n" (or "3 n", a terminal not well): the answer to a status
  // request.
  if (final == 'n' && (parameters == "0" || parameters == "3"))
    return {used, std::nullopt, false, false, true};
  if (final == '~' && parameters == "200") return {used, std::nullopt, false, false, false, true};
  std::string_view first = parameters.substr(0, parameters.find(';'));
  key_mods mods;
  if (auto semicolon = parameters.find(';'); semicolon != std::string_view::npos) {
    std::string_view second = parameters.substr(semicolon + 1);
    mods = modifiers(number(second.substr(0, second.find(';'))));
  }
  // rxvt's Shift, Ctrl and Ctrl-Shift forms of CSI number ~.
  if (final == '$') mods = both(mods, shift);
  if (final == '^') mods = both(mods, ctrl);
  if (final == '@' && !first.empty()) mods = both(mods, {true, true, false});
  if ((final == '$' || final == '^' || final == '@') && !first.empty()) final = '~';
  std::string form = "[";
  if (final == '~') {
    form += first;
  } else if (!first.empty() && number(first) != 1) {
    return {used, std::nullopt, false};
  }
  form += final;
  return key_of(used, form, mods);
}

// ESC O [modifier] letter.
input single_shift(std::string_view bytes, bool settled) {
  std::size_t i = 2;
  while (i < bytes.size() && i < 5 && is_digit(bytes[i])) ++i;
  if (i == bytes.size()) return settled ? lone_esc() : wait_for_more();
  char final = bytes[i];
  bool letter = (final >= 'A' && final <= 'Z') || (final >= 'a' && final <= 'z');
  if (!letter) return lone_esc(); // Esc, then the keys typed after it
  key_mods mods = modifiers(number(bytes.substr(2, i - 2)));
  return key_of(i + 1, std::string{'O', final}, mods);
}

input escape(std::string_view bytes, bool settled) {
  if (bytes.size() == 1) return settled ? lone_esc() : wait_for_more();
  if (bytes[1] == '[') return control_sequence(bytes, settled);
  if (bytes[1] == 'O') return single_shift(bytes, settled);
  return lone_esc();
}

// A character in UTF-8 beyond ASCII: no key of the US keyboard.
input other_character(std::string_view bytes, bool settled) {
  auto lead = static_cast<unsigned char>(bytes[0]);
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  std::size_t i = 1;
  while (i < length && i < bytes.size() && (static_cast<unsigned char>(bytes[i]) & 0xC0) == 0x80)
    ++i;
  if (i < length && i == bytes.size() && !settled) return wait_for_more();
  return {i, std::nullopt, false};
}

bool parameter_or_intermediate(char c) {
  return c >= 0x20 && c <= 0x3F;
}

bool final_byte(char c) {
  return c >= 0x40 && c <= 0x7E;
}

void decode_pending(input_reader& r, bool settled, std::vector<input>& out) {
  std::size_t at = 0;
  while (at < r.pending.size()) {
    input key = decode_input(std::string_view(r.pending).substr(at), settled);
    if (key.used == 0) break;
    at += key.used;
    if (key.overlong) {
      r.in_overlong = true;
      continue;
    }
    if (key.paste) {
      // What follows is the paste's, to its end.
      r.in_paste = true;
      r.pending.erase(0, at);
      std::string rest = std::move(r.pending);
      r.pending.clear();
      for (char c : rest) read_byte(r, c, out);
      return;
    }
    out.push_back(key);
  }
  r.pending.erase(0, at);
}

} // namespace

void read_byte(input_reader& r, char byte, std::vector<input>& out) {
  if (r.in_paste) {
    // Only the paste's end is looked for.
    r.pending += byte;
    if (r.pending.ends_with(paste_end)) {
      r.in_paste = false;
      r.pending.clear();
    } else if (r.pending.size() >= paste_end.size()) {
      r.pending.erase(0, r.pending.size() - paste_end.size() + 1);
    }
    return;
  }
  if (r.in_overlong) {
    if (parameter_or_intermediate(byte)) return;
    r.in_overlong = false;
    if (final_byte(byte)) return;
  }
  r.pending += byte;
  decode_pending(r, false, out);
}

void settle_input(input_reader& r, std::vector<input>& out) {
  r.in_overlong = false;
  if (r.in_paste) {
    r.in_paste = false;
    r.pending.clear();
    return;
  }
  decode_pending(r, true, out);
}

input decode_input(std::string_view bytes, bool settled) {
  auto c = static_cast<unsigned char>(bytes[0]);
  switch (c) {
  case 0x1B:
    return escape(bytes, settled);
  case 0x03:
    return {1, std::nullopt, true};
  case '\r':
    return {1, bios_code(pc_key::enter), false};
  case '\t':
    return {1, bios_code(pc_key::tab), false};
  case 0x1A:
    return {1, std::nullopt, false, true};
  case 0x08: // some terminals send Ctrl-H for Backspace
  case 0x7F:
    return {1, bios_code(pc_key::backspace), false};
  default:
    break;
  }
  if (c >= 0x20 && c < 0x7F) return {1, char_code(static_cast<char>(c)), false};
  if (c >= 0x01 && c <= 0x1A) return {1, letter_code(static_cast<char>('a' + c - 1), ctrl), false};
  if (c >= 0x80) return other_character(bytes, settled);
  return {1, std::nullopt, false}; // Ctrl-Space, Ctrl-\ and the like
}

} // namespace platform::term
