#include "platform/hosts/shared/gamepad.h"

#include "platform/pc/keys.h"

namespace platform {

namespace {

std::size_t index(auto value) {
  return static_cast<std::size_t>(value);
}

// The directions that the buttons and sticks hold now. A shoulder makes the
// left stick the crosshair's, for controllers with one stick.
std::array<bool, pad_directions> held_now(const pad_state& pad) {
  bool shoulder = pad.buttons[index(pad_button::left_shoulder)] ||
                  pad.buttons[index(pad_button::right_shoulder)];
  int left_x = pad.stick[0], left_y = pad.stick[1], right_x = pad.stick[2], right_y = pad.stick[3];
  int ship = shoulder ? 0 : left_x;
  int cross_x = right_x != 0 ? right_x : shoulder ? left_x : 0;
  int cross_y = right_y != 0 ? right_y : shoulder ? left_y : 0;
  std::array<bool, pad_directions> held{};
  held[index(pad_direction::left)] = pad.buttons[index(pad_button::dpad_left)] || ship < 0;
  held[index(pad_direction::right)] = pad.buttons[index(pad_button::dpad_right)] || ship > 0;
  held[index(pad_direction::cross_left)] = cross_x < 0;
  held[index(pad_direction::cross_right)] = cross_x > 0;
  // The stick's y grows downward, as the screen's does.
  held[index(pad_direction::cross_down)] = cross_y > 0;
  held[index(pad_direction::cross_up)] = cross_y < 0;
  return held;
}

} // namespace

std::optional<std::uint16_t> pad_button_code(pad_button button) {
  switch (button) {
  case pad_button::a:
    return bios_code(pc_key::space);
  case pad_button::b:
    return bios_code(pc_key::up);
  case pad_button::x:
    return char_code('s');
  case pad_button::y:
    return bios_code(pc_key::f1);
  case pad_button::start:
    return bios_code(pc_key::esc);
  default:
    return std::nullopt;
  }
}

std::uint16_t pad_direction_code(pad_direction direction) {
  switch (direction) {
  case pad_direction::left:
    return bios_code(pc_key::left);
  case pad_direction::right:
    return bios_code(pc_key::right);
  case pad_direction::cross_left:
    return *char_code('j');
  case pad_direction::cross_right:
    return *char_code('k');
  case pad_direction::cross_down:
    return *char_code('m');
  case pad_direction::cross_up:
    break;
  }
  return *char_code('i');
}

std::uint16_t pad_wait_code() {
  return bios_code(pc_key::down);
}

std::optional<std::uint16_t> pad_button_event(pad_state& pad, pad_button button, bool down,
                                              bool key_wait) {
  pad.buttons[index(button)] = down;
  if (!down) return std::nullopt;
  if (key_wait) return pad_wait_code();
  return pad_button_code(button);
}

void pad_axis_event(pad_state& pad, pad_axis axis, int value) {
  pad.axes[index(axis)] = value;
  if (index(axis) >= pad.stick.size()) return; // a trigger
  int& way = pad.stick[index(axis)];
  if (value > pad_press) {
    way = 1;
  } else if (value < -pad_press) {
    way = -1;
  } else if ((way > 0 && value < pad_release) || (way < 0 && value > -pad_release)) {
    way = 0;
  }
}

std::vector<std::uint16_t> pad_directions_due(pad_state& pad, pad_clock::time_point now,
                                              bool key_wait) {
  std::vector<std::uint16_t> codes;
  auto wanted = held_now(pad);
  for (std::size_t d = 0; d < pad_directions; ++d) {
    bool give = false;
    if (!wanted[d]) {
      pad.held[d] = false;
    } else if (!pad.held[d]) {
      pad.held[d] = true;
      pad.repeat_at[d] = now + pad_repeat_delay;
      give = true;
    } else if (now >= pad.repeat_at[d]) {
      // One repeat at a time: after a stall the rate picks up from now
      // rather than making up for the repeats missed.
      pad.repeat_at[d] += pad_repeat_interval;
      if (pad.repeat_at[d] <= now) pad.repeat_at[d] = now + pad_repeat_interval;
      give = true;
    }
    if (give && !key_wait) codes.push_back(pad_direction_code(static_cast<pad_direction>(d)));
  }
  return codes;
}

std::optional<pad_clock::time_point> pad_next_repeat(const pad_state& pad) {
  std::optional<pad_clock::time_point> next;
  for (std::size_t d = 0; d < pad_directions; ++d) {
    if (pad.held[d] && (!next || pad.repeat_at[d] < *next)) next = pad.repeat_at[d];
  }
  return next;
}

} // namespace platform
