// The starfield behind the play.
#pragma once

#include "game/state.h"

// Places the first starsn stars; draws nothing.
void placestars(game& g);
// Moves every star in use down one row, keeping out of the cube's square.
void starstep(game& g);
