// Draws a stored, scrambled text at (x, y) in the current colour.
#pragma once

#include <cstdint>

void clug(std::int16_t x, std::int16_t y, const char* s2);
