// A game controller as keys of the PC's keyboard. Its buttons and sticks
// become BIOS key codes (platform/pc/keys.h) that go into the keyboard buffer
// as a key press does, so that a recording of gamepad play is a key script
// like any other.
//
//   D-pad or left stick left/right    Left, Right (the ship)
//   right stick                       j k m i (the crosshair: left, right, down, up)
//   left stick with a shoulder held   j k m i as well
//   A, B, X, Y                        Space, Up, s, F1
//   Back                              Esc
//   Start                             the pause (the host's own)
//
// The buttons are the player's to choose: the window takes what a button does
// from its key map (keymap.h, pad_button_effect). pad_button_event gives the
// page's, whose Start stays Esc: the page keeps the controller's Start for
// its pause and hands its Back on as Start.
//
// A stick gives its key once when it is pushed past a threshold and again
// while it is held there, as a held key repeats; the D-pad does the same.
// While the game waits for a key (the title, speed, hint and closing screens),
// every button gives the Down arrow, a key without a character, which ends
// those screens and on the speed screen starts play at the default speed;
// the sticks then give nothing, so that a stick still held from play does not
// end a hint page by itself.
//
// Nothing here knows SDL or the browser: the window host turns SDL's
// controller events into the calls below, the web page its Gamepad API's and
// its touch keys, and tests make them directly.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

// The buttons and axes of a game controller, in the order of SDL's.
enum class pad_button : std::uint8_t {
  a,
  b,
  x,
  y,
  back,
  guide,
  start,
  left_stick,
  right_stick,
  left_shoulder,
  right_shoulder,
  dpad_up,
  dpad_down,
  dpad_left,
  dpad_right,
  other, // misc, paddles, touchpad
};
inline constexpr std::size_t pad_buttons = 16;
enum class pad_axis : std::uint8_t {
  left_x,
  left_y,
  right_x,
  right_y,
  left_trigger,
  right_trigger
};
inline constexpr std::size_t pad_axes = 6;

using pad_clock = std::chrono::steady_clock;

// A stick counts as pushed beyond `press` and as let go below `release`
// (out of 32767), so that a stick resting near the threshold does not chatter.
inline constexpr int pad_press = 16000, pad_release = 12000;

// The repeat of a held key on the PC's keyboard: the first after half a
// second, then 10.9 a second.
inline constexpr std::chrono::milliseconds pad_repeat_delay{500}, pad_repeat_interval{92};

// The keys that a held direction gives.
enum class pad_direction : std::uint8_t {
  left,
  right,
  cross_left,
  cross_right,
  cross_down,
  cross_up
};
inline constexpr std::size_t pad_directions = 6;

// One controller: what is held and when each held direction repeats.
struct pad_state {
  std::array<bool, pad_buttons> buttons{};
  std::array<int, pad_axes> axes{};
  // Each stick axis as -1, 0 or +1, with the thresholds' hysteresis.
  std::array<int, 4> stick{};
  std::array<bool, pad_directions> held{};
  std::array<pad_clock::time_point, pad_directions> repeat_at{};
};

// The code that a button gives in play, or nothing (Back, the shoulders, the
// stick clicks, ...; the D-pad gives its keys as a direction).
std::optional<std::uint16_t> pad_button_code(pad_button button);
// The code that a held direction gives.
std::uint16_t pad_direction_code(pad_direction direction);
// What every button gives while the game waits for a key.
std::uint16_t pad_wait_code();

// A button went down or up: the code it gives, if any. `key_wait`: the game
// waits for a key and none is in the buffer.
std::optional<std::uint16_t> pad_button_event(pad_state& pad, pad_button button, bool down,
                                              bool key_wait);
// An axis moved to `value` (-32768 to 32767; the triggers 0 to 32767).
void pad_axis_event(pad_state& pad, pad_axis axis, int value);

// The directions that are held now, from the buttons and sticks: the codes of
// those newly held, and of those held whose repeat is due at `now`, in the
// order of pad_direction. Called after every event and whenever time passes.
std::vector<std::uint16_t> pad_directions_due(pad_state& pad, pad_clock::time_point now,
                                              bool key_wait);

// When the next repeat is due; nothing while no direction is held.
std::optional<pad_clock::time_point> pad_next_repeat(const pad_state& pad);

} // namespace platform
