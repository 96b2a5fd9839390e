/*
 * Reads the player's choice of keys and buttons from settings lines and turns each press into a
 * BIOS code for the game, an action for the host, or nothing. A key is handled throughout as its
 * index in one table of names, and an action as its index in parallel arrays of keys, buttons and
 * line numbers. Each settings line is checked and stored on its own; clashes between lines are
 * settled by a separate step that needs all of them stored. After that the map is only looked up:
 * a press is matched to an action first, and the usual map decides what a reassigned or unassigned
 * key still gives.
 */
#include "platform/hosts/shared/keymap.h"

#include <algorithm>
#include <unordered_map>

#include "platform/pc/keys.h"

namespace platform {

namespace {

// The keys by name, and the character that each types unshifted (0 for
// none). The order is the keys' numbers in a key_press.
struct named_key {
  std::string_view name;
  char typed;
};
// clang-format off
constexpr named_key names[] = {
  {"a", 'a'}, {"b", 'b'}, {"c", 'c'}, {"d", 'd'}, {"e", 'e'}, {"f", 'f'}, {"g", 'g'},
  {"h", 'h'}, {"i", 'i'}, {"j", 'j'}, {"k", 'k'}, {"l", 'l'}, {"m", 'm'}, {"n", 'n'},
  {"o", 'o'}, {"p", 'p'}, {"q", 'q'}, {"r", 'r'}, {"s", 's'}, {"t", 't'}, {"u", 'u'},
  {"v", 'v'}, {"w", 'w'}, {"x", 'x'}, {"y", 'y'}, {"z", 'z'},
  {"0", '0'}, {"1", '1'}, {"2", '2'}, {"3", '3'}, {"4", '4'}, {"5", '5'}, {"6", '6'},
  {"7", '7'}, {"8", '8'}, {"9", '9'},
  {"comma", ','}, {"period", '.'}, {"slash", '/'}, {"semicolon", ';'}, {"quote", '\''},
  {"minus", '-'}, {"equals", '='}, {"backquote", '`'}, {"left-bracket", '['},
  {"right-bracket", ']'}, {"backslash", '\\'},
  {"space", ' '},
  // The keys without a character: pc_key's names, then those that the PC's
  // BIOS gives no code for here.
  {"enter", 0}, {"esc", 0}, {"tab", 0}, {"backspace", 0}, {"up", 0}, {"down", 0},
  {"left", 0}, {"right", 0}, {"home", 0}, {"end", 0}, {"pgup", 0}, {"pgdn", 0}, {"ins", 0},
  {"del", 0}, {"f1", 0}, {"f2", 0}, {"f3", 0}, {"f4", 0}, {"f5", 0}, {"f6", 0}, {"f7", 0},
  {"f8", 0}, {"f9", 0}, {"f10", 0}, {"f11", 0}, {"f12", 0}, {"pause", 0},
  {"ctrl", 0}, {"alt", 0}, {"shift", 0},
};
// clang-format on
constexpr std::size_t key_count = std::size(names);

// The settings' names of the actions, and their words in messages.
struct action_words {
  std::string_view name, words;
};
// Indexed by key_action, so the rows must stand in the enum's order; the assertion below checks
// their number but not their order.
constexpr action_words actions[] = {
    {"ship-left", "the ship's left"},
    {"ship-right", "the ship's right"},
    {"crosshair-left", "the crosshair's left"},
    {"crosshair-right", "the crosshair's right"},
    {"crosshair-down", "the crosshair's down"},
    {"crosshair-up", "the crosshair's up"},
    {"beam", "the beam"},
    {"torpedo", "the torpedo"},
    {"shield", "the shield"},
    {"hint", "the hint"},
    {"end", "the end"},
    {"fullscreen", "the full screen"},
    {"picture", "the picture"},
    {"pause", "the pause"},
};
static_assert(std::size(actions) == key_actions);

// The buttons that can be chosen, by name.
struct button_name {
  std::string_view name;
  pad_button button;
};
// The D-pad and the shoulders are left out, so a settings line cannot name them: the D-pad gives
// its keys as a held direction, and a held shoulder changes what the left stick does.
constexpr button_name button_names[] = {
    {"a", pad_button::a},
    {"b", pad_button::b},
    {"x", pad_button::x},
    {"y", pad_button::y},
    {"back", pad_button::back},
    {"guide", pad_button::guide},
    {"start", pad_button::start},
    {"left-stick", pad_button::left_stick},
    {"right-stick", pad_button::right_stick},
};

bool is_modifier(std::uint8_t key) {
  auto name = names[key].name;
  return name == "ctrl" || name == "alt" || name == "shift";
}

// For names written in this code only: the name must be in the table, since the lookup's result is
// used without a test.
key_press plain(std::string_view name) {
  return {*key_of_name(name)};
}

// The code that a key gives with Shift held or not, or nothing.
std::optional<std::uint16_t> code_of(key_press press, bool shift) {
  const auto& key = names[press.key];
  if (auto pc = platform::key_named(key.name))
    return bios_code(*pc, {shift, press.ctrl, press.alt});
  if (key.typed == 0) return std::nullopt;
  if (press.ctrl || press.alt) return letter_code(key.typed, {shift, press.ctrl, press.alt});
  if (!shift) return char_code(key.typed);
  // The shifted character of the key.
  auto code = char_code(key.typed);
  // A BIOS code holds the key's scan code in its high byte, so the shifted character is the other
  // printable character with the same high byte. For the key 1 the search meets '!' (0x21) before
  // it reaches '1' (0x31); for a letter it meets the capital. A key with no such partner gives its
  // unshifted code.
  for (int c = 0x20; c < 0x7F; ++c) {
    auto other = char_code(static_cast<char>(c));
    if (c != key.typed && other && code && (*other >> 8) == (*code >> 8)) return other;
  }
  return code;
}

std::string action_setting(key_action a, bool buttons) {
  return std::string(buttons ? "pad-" : "key-") + std::string(action_name(a));
}

std::string_view action_words_of(key_action a) {
  return actions[static_cast<std::size_t>(a)].words;
}

std::optional<pad_button> button_named(std::string_view name) {
  for (const auto& b : button_names) {
    if (b.name == name) return b.button;
  }
  return std::nullopt;
}

std::string_view name_of_button(pad_button button) {
  for (const auto& b : button_names) {
    if (b.button == button) return b.name;
  }
  return "other";
}

// The names of a line's value, split at commas and blanks.
std::vector<std::string> words_of(std::string_view value) {
  std::vector<std::string> words;
  std::string word;
  for (char c : value) {
    // A run of separators yields no empty words, and capitals are lowered because the name tables
    // are matched exactly: "Ctrl+X,, P" becomes "ctrl+x" and "p".
    if (c == ',' || c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// Gathers the keys in a local list and stores it only when every word has passed, so a refused
// line leaves the action's keys as they were. The result is the message of refusal, or nothing on
// success.
fault set_keys(key_choices& chosen, key_action a, std::string_view value) {
  std::vector<key_press> keys;
  for (const auto& word : words_of(value)) {
    auto press = press_named(word);
    if (!press) return "names " + word + ", which is no key";
    auto typed = names[press->key].typed;
    // Only the bare digit is refused; "ctrl+1" is another press and may be chosen.
    if (typed >= '0' && typed <= '9' && !press->ctrl && !press->alt)
      return "names the digit " + word + ", which picks the speed";
    if (std::find(keys.begin(), keys.end(), *press) == keys.end()) keys.push_back(*press);
  }
  // One of the host's own actions may be left without a key by an empty value; an action of the
  // game may not.
  if (keys.empty() && is_game_action(a))
    return std::string("leaves ") + std::string(action_words_of(a)) + " without a key";
  auto i = static_cast<std::size_t>(a);
  chosen.map.keys[i] = keys;
  // The count is raised before it is stored, so a line's number is at least 1 and 0 stays free to
  // mean the usual keys. A second line for the same action replaces both the keys and the number.
  chosen.keys_set[i] = ++chosen.lines;
  return std::nullopt;
}

// Works as set_keys does, but an empty value is accepted for every action, the game's included,
// and leaves it without a button.
fault set_buttons(key_choices& chosen, key_action a, std::string_view value) {
  std::vector<pad_button> buttons;
  for (const auto& word : words_of(value)) {
    auto button = button_named(word);
    if (!button)
      return "names " + word +
             ", which is no button (a, b, x, y, back, guide, start, left-stick, right-stick)";
    if (std::find(buttons.begin(), buttons.end(), *button) == buttons.end())
      buttons.push_back(*button);
  }
  auto i = static_cast<std::size_t>(a);
  chosen.map.buttons[i] = buttons;
  chosen.buttons_set[i] = ++chosen.lines;
  return std::nullopt;
}

std::string keys_text(const std::vector<key_press>& keys) {
  std::string text;
  for (const auto& k : keys) text += (text.empty() ? "" : ", ") + press_name(k);
  return text;
}

std::string buttons_text(const std::vector<pad_button>& buttons) {
  std::string text;
  for (auto b : buttons)
    text += std::string(text.empty() ? "" : ", ") + std::string(name_of_button(b));
  return text;
}

// A key or a button given to two actions: the later line of the two is
// refused, and its action keeps its usual keys; again until none is.
template <typename T>
std::vector<refusal> settle_twice_given(std::array<std::vector<T>, key_actions>& given,
                                        std::array<int, key_actions>& set_by,
                                        const std::array<std::vector<T>, key_actions>& usual,
                                        bool buttons, std::string (*name)(T)) {
  std::vector<refusal> refused;
  for (bool found = true; found;) {
    found = false;
    for (std::size_t a = 0; a < key_actions && !found; ++a) {
      for (std::size_t b = a + 1; b < key_actions && !found; ++b) {
        for (const auto& k : given[a]) {
          if (std::find(given[b].begin(), given[b].end(), k) == given[b].end()) continue;
          // Two usual keys never clash, so one of the two was set by a line.
          std::size_t later = set_by[a] > set_by[b] ? a : b, other = later == a ? b : a;
          // The message is built before the list is replaced, since k may be an element of that
          // very list.
          refused.push_back({action_setting(static_cast<key_action>(later), buttons),
                             name(k) + " is " +
                                 std::string(action_words_of(static_cast<key_action>(other))) +
                                 "'s " + (buttons ? "button" : "key") + " too: passed over"});
          given[later] = usual[later];
          // Marks the action as usual again, so that in a later clash the other action's line is
          // the one refused.
          set_by[later] = 0;
          found = true;
          // The list being walked may just have been replaced, so the walk must not go on.
          break;
        }
      }
    }
  }
  return refused;
}

std::string press_word(key_press k) {
  return press_name(k);
}
std::string button_word(pad_button b) {
  return std::string(name_of_button(b));
}

// No key and no button may be given to two actions here. settle_twice_given goes back to these
// lists to end a clash, and two usual entries that clashed would be found again in every round.
key_map make_usual() {
  key_map m;
  auto set = [&m](key_action a, std::vector<key_press> keys) {
    m.keys[static_cast<std::size_t>(a)] = std::move(keys);
  };
  set(key_action::ship_left, {plain("left")});
  set(key_action::ship_right, {plain("right")});
  set(key_action::cross_left, {plain("j")});
  set(key_action::cross_right, {plain("k")});
  set(key_action::cross_down, {plain("m")});
  set(key_action::cross_up, {plain("i")});
  set(key_action::beam, {plain("up")});
  set(key_action::torpedo, {plain("space")});
  set(key_action::shield, {plain("s")});
  set(key_action::hint, {plain("f1")});
  set(key_action::end, {plain("esc")});
  key_press alt_enter = plain("enter");
  alt_enter.alt = true;
  set(key_action::fullscreen, {plain("f11"), alt_enter});
  set(key_action::picture, {plain("f12")});
  set(key_action::pause, {plain("pause"), plain("p")});
  auto button = [&m](key_action a, pad_button b) { m.buttons[static_cast<std::size_t>(a)] = {b}; };
  button(key_action::torpedo, pad_button::a);
  button(key_action::beam, pad_button::b);
  button(key_action::shield, pad_button::x);
  button(key_action::hint, pad_button::y);
  button(key_action::end, pad_button::back);
  button(key_action::pause, pad_button::start);
  return m;
}

} // namespace

std::string_view action_name(key_action a) {
  return actions[static_cast<std::size_t>(a)].name;
}

// Everything not listed gives Esc, which is right for the end action alone; callers are to rule
// out the host's actions with is_game_action first.
std::uint16_t game_code(key_action a) {
  switch (a) {
  case key_action::ship_left:
    return bios_code(pc_key::left);
  case key_action::ship_right:
    return bios_code(pc_key::right);
  case key_action::cross_left:
    return *char_code('j');
  case key_action::cross_right:
    return *char_code('k');
  case key_action::cross_down:
    return *char_code('m');
  case key_action::cross_up:
    return *char_code('i');
  case key_action::beam:
    return bios_code(pc_key::up);
  case key_action::torpedo:
    return bios_code(pc_key::space);
  case key_action::shield:
    return *char_code('s');
  case key_action::hint:
    return bios_code(pc_key::f1);
  default:
    break;
  }
  return bios_code(pc_key::esc);
}

std::optional<std::uint8_t> key_of_name(std::string_view name) {
  for (std::size_t i = 0; i < key_count; ++i) {
    if (names[i].name == name) return static_cast<std::uint8_t>(i);
  }
  return std::nullopt;
}

// The number must come from key_of_name or key_of_char: it indexes the table without a test.
std::string_view key_name(std::uint8_t key) {
  return names[key].name;
}

std::optional<key_press> press_named(std::string_view name) {
  key_press press;
  for (;;) {
    // The prefixes may come in either order, and one counts only when something follows it, so
    // "ctrl+" alone is looked up as a name and fails.
    if (name.starts_with("ctrl+") && name.size() > 5) {
      press.ctrl = true;
      name.remove_prefix(5);
    } else if (name.starts_with("alt+") && name.size() > 4) {
      press.alt = true;
      name.remove_prefix(4);
    } else {
      break;
    }
  }
  auto key = key_of_name(name);
  // A modifier is a key only by itself: "ctrl" is accepted, "ctrl+alt" is not.
  if (!key || (is_modifier(*key) && (press.ctrl || press.alt))) return std::nullopt;
  press.key = *key;
  return press;
}

// Writes Ctrl before Alt whatever order was read, in a form that press_named reads back.
std::string press_name(key_press press) {
  std::string text = press.ctrl ? "ctrl+" : "";
  if (press.alt) text += "alt+";
  return text + std::string(names[press.key].name);
}

std::optional<std::uint8_t> key_of_char(char c) {
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (std::size_t i = 0; i < key_count; ++i) {
    // Keys that type nothing hold 0 and are skipped, so a zero character does not find Enter. A
    // shifted sign such as '!' finds no key, as only unshifted characters are in the table.
    if (names[i].typed != 0 && names[i].typed == c) return static_cast<std::uint8_t>(i);
  }
  return std::nullopt;
}

std::optional<key_press> press_of_code(std::uint16_t code) {
  // Worked out once, the first press that gives each code: a terminal looks
  // up every byte it reads, and a paste brings thousands.
  static const auto presses = [] {
    std::unordered_map<std::uint16_t, key_press> first;
    for (std::size_t i = 0; i < key_count; ++i) {
      for (int mods = 0; mods < 3; ++mods) {
        key_press press{static_cast<std::uint8_t>(i), mods == 1, mods == 2};
        for (bool shift : {false, true}) {
          // emplace keeps the first press for a code, so the lower key number wins, then the plain
          // key before Ctrl and Alt. Shift is not part of a press: the codes of 'a' and 'A' both
          // lead to the key a.
          if (auto given = code_of(press, shift)) first.emplace(*given, press);
        }
      }
    }
    return first;
  }();
  auto found = presses.find(code);
  if (found == presses.end()) return std::nullopt;
  return found->second;
}

std::optional<key_action> key_map::action_of(key_press press) const {
  for (std::size_t a = 0; a < key_actions; ++a) {
    if (std::find(keys[a].begin(), keys[a].end(), press) != keys[a].end())
      return static_cast<key_action>(a);
  }
  return std::nullopt;
}

key_effect key_map::press(key_press p, std::optional<std::uint16_t> own, bool key_wait) const {
  // The key Ctrl may arrive with its own flag set; without this it would not equal the plain
  // "ctrl" that a settings line stores.
  if (is_modifier(p.key)) p.ctrl = p.alt = false;
  // A modifier that stands for an action is a key like any other.
  static const key_press ctrl = plain("ctrl"), alt = plain("alt");
  bool ctrl_taken = action_of(ctrl).has_value(), alt_taken = action_of(alt).has_value();
  if ((p.ctrl && ctrl_taken) || (p.alt && alt_taken)) {
    p.ctrl = p.ctrl && !ctrl_taken;
    p.alt = p.alt && !alt_taken;
    // The host made its code with the modifier held, so it is made anew without it. With torpedo =
    // ctrl, pressing Left while Ctrl is held gives the code of plain Left, and the ship still
    // moves during fire. Shift is not known here, so the new code is the unshifted one.
    own = code_of(p, false);
  }
  auto action = action_of(p);
  // Tested before key_wait plays any part, so a host's key works on the waiting screens too and no
  // code goes to the game.
  if (action && !is_game_action(*action)) return {std::nullopt, action};
  auto usual = usual_keys().action_of(p);
  if (action) {
    // A usual key gives its own code, shifted or not.
    if (usual == action && own) return {own, std::nullopt};
    return {game_code(*action), std::nullopt};
  }
  // With the torpedo moved to x, x gives Space's code through the branch above, while Space itself
  // gives nothing in play and its own code in a key wait. A usual key of the host that was given
  // up is not held back: it gives its own code.
  if (!key_wait && usual && is_game_action(*usual)) return {};
  return {own, std::nullopt};
}

// A button that no action holds, the D-pad's among them, gives an empty effect.
key_effect key_map::button(pad_button b) const {
  for (std::size_t a = 0; a < key_actions; ++a) {
    if (std::find(buttons[a].begin(), buttons[a].end(), b) == buttons[a].end()) continue;
    auto action = static_cast<key_action>(a);
    if (is_game_action(action)) return {game_code(action), std::nullopt};
    return {std::nullopt, action};
  }
  return {};
}

std::string key_map::keys_told(key_action a, bool in_terminal) const {
  std::string text;
  std::vector<key_press> list;
  for (const auto& k : keys[static_cast<std::size_t>(a)]) {
    auto name = names[k.key].name;
    // Tests the key alone, so a combination such as Alt+F11 is left out for a terminal as well.
    bool unsent = name == "pause" || name == "f11" || name == "f12" || is_modifier(k.key);
    if (!in_terminal || !unsent) list.push_back(k);
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    std::string name = press_name(list[i]);
    // "Pause", "P", "Alt+Enter".
    for (std::size_t c = 0; c < name.size(); ++c) {
      if (c == 0 || name[c - 1] == '+' || name[c - 1] == '-')
        name[c] =
            static_cast<char>(name[c] >= 'a' && name[c] <= 'z' ? name[c] - 'a' + 'A' : name[c]);
    }
    // The separator depends on the filtered list, so that three keys read "A, B or C" and two read
    // "A or B".
    text += (i == 0 ? "" : i + 1 == list.size() ? " or " : ", ") + name;
  }
  return text;
}

const key_map& usual_keys() {
  static const key_map usual = make_usual();
  return usual;
}

// The rows keep a reference to `chosen`, which must outlive them; the index and the action are
// copied into each row.
void key_rows(key_choices& chosen, std::vector<option_row>& rows) {
  for (std::size_t i = 0; i < key_actions; ++i) {
    auto a = static_cast<key_action>(i);
    option_row row{"",
                   "",
                   "",
                   nullptr,
                   action_setting(a, false),
                   [&chosen, a](std::string_view value) { return set_keys(chosen, a, value); },
                   [&chosen, i]() -> std::optional<std::string> {
                     // The comparison minds the order: "p, pause" differs from the usual "pause,
                     // p" and is written out, though it does the same.
                     if (chosen.map.keys[i] == usual_keys().keys[i]) return std::nullopt;
                     return keys_text(chosen.map.keys[i]);
                   }};
    if (i == 0) {
      // The first row alone carries this step, which settles the keys and buttons of all actions
      // at once.
      row.settle = [&chosen] {
        const auto& usual = usual_keys();
        auto refused =
            settle_twice_given(chosen.map.keys, chosen.keys_set, usual.keys, false, press_word);
        auto more = settle_twice_given(chosen.map.buttons, chosen.buttons_set, usual.buttons, true,
                                       button_word);
        refused.insert(refused.end(), more.begin(), more.end());
        return refused;
      };
    }
    rows.push_back(std::move(row));
  }
  for (std::size_t i = 0; i < key_actions; ++i) {
    auto a = static_cast<key_action>(i);
    rows.push_back({"", "", "", nullptr, action_setting(a, true),
                    [&chosen, a](std::string_view value) { return set_buttons(chosen, a, value); },
                    [&chosen, i]() -> std::optional<std::string> {
                      if (chosen.map.buttons[i] == usual_keys().buttons[i]) return std::nullopt;
                      return buttons_text(chosen.map.buttons[i]);
                    }});
  }
}

key_effect pad_button_effect(pad_state& pad, pad_button button, bool down, bool key_wait,
                             const key_map& map) {
  // The state is recorded before anything returns, so that a release is noted and
  // pad_directions_due sees the D-pad's buttons even though they give no effect here.
  pad.buttons[static_cast<std::size_t>(button)] = down;
  if (!down) return {};
  // Comes before the map, so during a key wait even the pause button gives the wait code and does
  // not pause.
  if (key_wait) return {pad_wait_code(), std::nullopt};
  return map.button(button);
}

std::string paused_note(const key_map& map, bool in_terminal) {
  auto keys = map.keys_told(key_action::pause, in_terminal);
  // The list can be empty when the pause has no key, or in a terminal when its only keys are ones
  // that a terminal does not send.
  if (keys.empty()) return "Paused";
  return "Paused: " + keys + " goes on";
}

} // namespace platform
