// The game's figures, written pixel by pixel through the plotter. Drawn again
// in colour 0 at the same place, a figure is erased.
#pragma once

#include <cstdint>

// The ship; cc, cm and cw colour its three groups of pixels.
void enterprise(std::int16_t rtx, std::int16_t rty, std::int16_t cc, std::int16_t cm,
                std::int16_t cw);
// The shield outline round the ship.
void shield(std::int16_t x, std::int16_t y, std::int16_t c);
// The crosshair: four pixels two away from (x, y).
void cross(std::int16_t x, std::int16_t y, std::int16_t c);
// The torpedo as an X and as a plus, centred at (x, y).
void xtorpedo(std::int16_t x, std::int16_t y, std::int16_t color_code);
void plustorpedo(std::int16_t x, std::int16_t y, std::int16_t color_code);
// A torpedo's steps: erase one figure at (x, y), draw the other at (x, y - 2).
void plustorp(std::int16_t x, std::int16_t y);
void xtorp(std::int16_t x, std::int16_t y);
// The cube's grid, 49 x 49 pixels with its top-left corner at (x, y).
void zemm(std::int16_t x, std::int16_t y, std::int16_t c);
