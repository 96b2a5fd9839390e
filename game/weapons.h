// The phaser and the torpedoes.
#pragma once

#include <cstdint>

#include "game/state.h"

// 1 when (x, y) lies in the cube's square, 0 otherwise.
std::int16_t inzemm(std::int16_t x, std::int16_t y);
// The beam from the ship's nose through the crosshair to the screen's edge.
void phaser(game& g);
// A torpedo into the first free slot.
void launch(game& g);
// The three slots, in order: hit, figure, climb, top.
void torpedoes(game& g);
