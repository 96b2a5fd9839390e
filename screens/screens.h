// The fixed screens: title, speed, hint pages, closing, and the defeat lines.
#pragma once

#include <cstdint>

// The title screen; waits for a key.
void openingscreen();
// The speed screen, drawn over the current picture; returns at once.
void speedscreen();
// Hint page t in the hint window; waits for a key.
void hints(std::int16_t t);
// The closing screen; waits for a key.
void closingscreen();
// The three lines of the defeat message, in the current colour.
void defeatmessage();
