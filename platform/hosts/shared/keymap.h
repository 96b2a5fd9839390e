// The player's own keys: which key does what, for every host that reads a
// keyboard. Each of the game's keys (the ship's two, the crosshair's four,
// the beam, the torpedo, the shield, the hint and the end) and each of the
// host's own (full screen, the picture, the pause) can be given to other
// keys, in the settings file, a line an action in words:
//
//   key-torpedo = ctrl
//   key-pause = pause, p
//
// A key that stands for one of the game's keys gives the game that key's
// BIOS code (platform/pc/keys.h), so a game played with one's own keys
// records the same key script as one played with the usual keys. A host's
// key never reaches the game. A controller's buttons are chosen the same way
// (`pad-torpedo = a`).
//
// Nothing here knows SDL or a terminal: each host names the key that was
// pressed (by the names below, or by the BIOS code that it made of it), and
// asks the map what the press does.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hosts/shared/gamepad.h"
#include "platform/run/options.h"

namespace platform {

// What a key can stand for: the game's keys, then the host's.
enum class key_action : std::uint8_t {
  ship_left,
  ship_right,
  cross_left,
  cross_right,
  cross_down,
  cross_up,
  beam,
  torpedo,
  shield,
  hint,
  end,
  fullscreen,
  picture,
  pause,
};
inline constexpr std::size_t key_actions = 14;
// The first `game_actions` are the game's.
inline constexpr std::size_t game_actions = 11;

inline bool is_game_action(key_action a) {
  return static_cast<std::size_t>(a) < game_actions;
}

// The action's name in the settings ("torpedo", "ship-left"), and its words
// in messages ("the torpedo").
std::string_view action_name(key_action a);
// The BIOS code that the game reads for one of its own actions.
std::uint16_t game_code(key_action a);

// A key as the map knows it: one of the named keys of the US keyboard
// (key_names), with Ctrl or Alt held or neither. Shift is no part of it: a
// shifted key is the key.
struct key_press {
  std::uint8_t key = 0;
  bool ctrl = false, alt = false;
  bool operator==(const key_press&) const = default;
};

// The names of the keys: a to z, 0 to 9, the punctuation by name (comma,
// period, slash, semicolon, quote, minus, equals, backquote, left-bracket,
// right-bracket, backslash), space, enter, esc, tab, backspace, the arrows
// (up, down, left, right), home, end, pgup, pgdn, ins, del, f1 to f12,
// pause, and the modifiers ctrl, alt and shift, which count as keys of
// their own when pressed alone.
std::optional<std::uint8_t> key_of_name(std::string_view name);
std::string_view key_name(std::uint8_t key);
// A key with Ctrl or Alt: "alt+enter", "ctrl+x"; nothing for a name that
// is no key.
std::optional<key_press> press_named(std::string_view name);
std::string press_name(key_press press);

// The key that gives `code` (a BIOS code, as a host makes of a key press),
// or nothing for a code that no key of the map gives.
std::optional<key_press> press_of_code(std::uint16_t code);
// The key of a single character, as SDL names the keys that type one ('a',
// ' ', '/').
std::optional<std::uint8_t> key_of_char(char c);

// What a key press does: give the game a code, or do one of the host's
// actions, or nothing.
struct key_effect {
  std::optional<std::uint16_t> code;
  std::optional<key_action> host;
};

struct key_map {
  // Each action's keys.
  std::array<std::vector<key_press>, key_actions> keys;
  // Each action's controller buttons.
  std::array<std::vector<pad_button>, key_actions> buttons;

  // What `press` does: `own` is the code that the host makes of the key
  // itself, if any; `key_wait`: the game waits for any key (a key that
  // stands for nothing gives its own code then, so that the title, the hint
  // pages and the speed digits take keys as they always did). In play, a
  // usual key of the game's whose action has gone to another key gives
  // nothing. A modifier given to an action counts as a key, and does not
  // change the keys pressed with it.
  key_effect press(key_press press, std::optional<std::uint16_t> own, bool key_wait) const;
  // What a controller button gives in play (what it does in a key wait is
  // gamepad.h's).
  key_effect button(pad_button button) const;
  // The action that `press` stands for.
  std::optional<key_action> action_of(key_press press) const;
  // The keys of `a` in words ("Pause or P"); `in_terminal`: only those that
  // a terminal sends (none of Pause, F11, F12 and the modifiers alone).
  std::string keys_told(key_action a, bool in_terminal = false) const;
};

// The usual keys, those of --help and the hint pages, and the usual buttons:
// A torpedo, B beam, X shield, Y hint, Back end, Start pause.
const key_map& usual_keys();

// The map as the settings choose it, with the lines that set it, for the
// checks that need the whole file: a key given to two actions is refused at
// the later line. Each host's options record holds one.
struct key_choices {
  key_map map = usual_keys();
  // For each action's keys and buttons, the order of the line that set
  // them among the key lines read; 0 while they are the usual ones.
  std::array<int, key_actions> keys_set{}, buttons_set{};
  int lines = 0;
};

// The key settings: key-ACTION and pad-ACTION, a line each, bound to
// `chosen`. The lines that the usual keys already say are not written.
void key_rows(key_choices& chosen, std::vector<option_row>& rows);

// A controller's button went down or up (gamepad.h's pad_button_event with
// the player's buttons): what it does. While the game waits for a key,
// every button gives pad_wait_code(), as there.button that stands for one of the game's keys gives
// pad_wait_code().
key_effect pad_button_effect(pad_state& pad, pad_button button, bool down, bool key_wait,
                             const key_map& map);

// "Paused: Pause or P goes on", by the map's keys (in a terminal, those it
// sends).
std::string paused_note(const key_map& map, bool in_terminal = false);

} // namespace platform
