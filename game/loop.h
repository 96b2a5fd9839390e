// The whole run of the game: start-up, the speed choice, the frame loop and
// the quit.
#pragma once

#include "game/state.h"

void gridfall();

// One pass of the frame loop; true when it read Esc and the loop ends.
bool frame(game& g);

// The start values of a game, given at start-up and again after a defeat.
void restart(game& g);
