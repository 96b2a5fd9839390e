// The line tracer: a straight line pixel by pixel, cut short at the first
// pixel within 22 of the cube's centre.
#pragma once

#include <cstdint>

void lin(std::int16_t startx, std::int16_t starty, std::int16_t endx, std::int16_t endy,
         std::int16_t color);
