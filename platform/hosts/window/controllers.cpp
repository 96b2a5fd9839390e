#include "platform/hosts/window/controllers.h"

namespace platform {

namespace {

pad_clock::duration ahead{};

std::optional<pad_button> button_of(Uint8 button) {
  if (button >= SDL_CONTROLLER_BUTTON_MAX) return std::nullopt;
  if (button >= SDL_CONTROLLER_BUTTON_MISC1) return pad_button::other;
  return static_cast<pad_button>(button);
}

} // namespace

// SDL's order is gamepad.h's.
static_assert(static_cast<int>(pad_button::dpad_right) == SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
static_assert(static_cast<int>(pad_axis::right_trigger) == SDL_CONTROLLER_AXIS_TRIGGERRIGHT);

bool controller_event(controllers& open, const SDL_Event& event, bool key_wait, const key_map& map,
                      std::vector<std::uint16_t>& codes, std::vector<key_action>& actions) {
  switch (event.type) {
  case SDL_CONTROLLERDEVICEADDED:
    if (SDL_GameController* opened = SDL_GameControllerOpen(event.cdevice.which)) {
      SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(opened));
      if (open.contains(id)) {
        SDL_GameControllerClose(opened); // opened once already
      } else {
        open[id] = {opened, {}};
      }
    }
    return true;
  case SDL_CONTROLLERDEVICEREMOVED:
    if (auto it = open.find(event.cdevice.which); it != open.end()) {
      SDL_GameControllerClose(it->second.opened);
      open.erase(it);
    }
    return true;
  case SDL_CONTROLLERBUTTONDOWN:
  case SDL_CONTROLLERBUTTONUP: {
    auto it = open.find(event.cbutton.which);
    auto button = button_of(event.cbutton.button);
    if (it == open.end() || !button) return true;
    pad_state& pad = it->second.pad;
    auto effect =
        pad_button_effect(pad, *button, event.type == SDL_CONTROLLERBUTTONDOWN, key_wait, map);
    if (effect.code) codes.push_back(*effect.code);
    if (effect.host) actions.push_back(*effect.host);
    // The D-pad and the shoulders change what is held; a D-pad press that
    // ends a key wait gives its direction only when it repeats.
    for (auto code : pad_directions_due(pad, controller_now(), key_wait)) codes.push_back(code);
    return true;
  }
  case SDL_CONTROLLERAXISMOTION: {
    auto it = open.find(event.caxis.which);
    if (it == open.end() || event.caxis.axis >= SDL_CONTROLLER_AXIS_MAX) return true;
    pad_state& pad = it->second.pad;
    pad_axis_event(pad, static_cast<pad_axis>(event.caxis.axis), event.caxis.value);
    for (auto code : pad_directions_due(pad, controller_now(), key_wait)) codes.push_back(code);
    return true;
  }
  default:
    return false;
  }
}

void controller_repeats(controllers& open, bool key_wait, std::vector<std::uint16_t>& codes) {
  auto now = controller_now();
  for (auto& [id, c] : open) {
    for (auto code : pad_directions_due(c.pad, now, key_wait)) codes.push_back(code);
  }
}

std::optional<pad_clock::time_point> controller_next_repeat(const controllers& open) {
  std::optional<pad_clock::time_point> next;
  for (const auto& [id, c] : open) {
    auto due = pad_next_repeat(c.pad);
    if (due && (!next || *due < *next)) next = due;
  }
  if (next) *next -= ahead;
  return next;
}

void close_controllers(controllers& open) {
  for (auto& [id, c] : open) SDL_GameControllerClose(c.opened);
  open.clear();
}

pad_clock::time_point controller_now() {
  return pad_clock::now() + ahead;
}

void controller_clock_ahead(pad_clock::duration by) {
  ahead += by;
}

} // namespace platform
