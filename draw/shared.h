// The globals that the drawing routines share with the game: the cube's
// centre, which stops the beam, and the frame pause, which the burst takes.
// The game sets them (game/loop.cpp defines them).
#pragma once

#include <cstdint>

// The cube's centre; zemmy 0 means that no cube is in play.
extern std::int16_t zemmx, zemmy;
// The pause added to every frame, in milliseconds.
extern std::int16_t delayt;
