// The player's keys, the crosshair and the ship with its shield.
#pragma once

#include "game/state.h"

// Takes at most one key and acts on it.
void keyphase(game& g);
// Moves the crosshair by its velocity, stops it at its limits and draws it.
void crosshairstep(game& g);
// Moves the ship, stops it at its limits and draws it with its shield.
void shipstep(game& g);
// The hint window: saves the picture under it, shows page h until a key comes,
// moves on to the next page and puts the picture back.
void hintwindow(game& g);
