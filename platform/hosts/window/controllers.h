// The window host's game controllers: SDL's game controller API opens each
// controller that its database knows as it is plugged in (those plugged in
// before start come as if plugged in then), and its events become key codes
// through the mapping of gamepad.h, the buttons by the player's key map
// (keymap.h).
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "platform/hosts/shared/gamepad.h"
#include "platform/hosts/shared/keymap.h"

namespace platform {

struct controller {
  SDL_GameController* opened;
  pad_state pad;
};
using controllers = std::map<SDL_JoystickID, controller>;

// Takes one of SDL's events: a controller that comes or goes, a button, an
// axis. The codes that it gives are added to `codes`, the host's actions
// that its buttons stand for to `actions`; false when the event is no
// controller's. `key_wait`: the game waits for a key and none is in the
// buffer.
bool controller_event(controllers& open, const SDL_Event& event, bool key_wait, const key_map& map,
                      std::vector<std::uint16_t>& codes, std::vector<key_action>& actions);

// The repeats of held directions that are due now.
void controller_repeats(controllers& open, bool key_wait, std::vector<std::uint16_t>& codes);

// The real moment of the next repeat, for the host's sleep; nothing when none
// is held.
std::optional<pad_clock::time_point> controller_next_repeat(const controllers& open);

void close_controllers(controllers& open);

// The controllers' clock is the real one, moved ahead by the tests so that
// they see repeats without waiting for them.
pad_clock::time_point controller_now();
void controller_clock_ahead(pad_clock::duration by);

} // namespace platform
