// A torpedo's burst: a filled disc at (x, y), held for one frame pause and
// blacked out. z is the ship's row, which picks the disc's size.
#pragma once

#include <cstdint>

void explode(std::int16_t x, std::int16_t y, std::int16_t z);
