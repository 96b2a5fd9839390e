// The text on the screen, read back from the picture for the page's screen
// reader: the game draws its words with the 8 x 8 font (platform/pc/font.h)
// at any place, and they are found again by their shapes. Plain C++, so that
// it is tested natively.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The lines of text in a picture in the video memory's layout, top to bottom,
// one a line of the screen: runs of characters drawn side by side in any
// colour on black, with the spaces between words; a run needs two letters or
// digits at least, so that a star, the crosshair or a line of the cube is
// not taken for a character.
std::string screen_text(const std::uint8_t* picture);

} // namespace platform
