// The pixel plotter: one pixel of the CGA screen, written straight into video
// memory. Points off the screen are dropped.
#pragma once

#include <cstdint>

void mp(std::int16_t x, std::int16_t y, std::int16_t color_code);
