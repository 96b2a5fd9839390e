// The cube: its appearance and its movement.
#pragma once

#include "game/state.h"

// The cube enters play when counter reaches poofzemm.
void appear(game& g);
// The cube's step: a paced move on every fifth frame while it is in play.
void cubestep(game& g);
