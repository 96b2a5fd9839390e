#include "draw/explode.h"

#include "draw/shared.h"
#include "draw/sprites.h"
#include "platform/pc/dos.h"
#include "platform/pc/graphics.h"

// The torpedo's figure goes, a disc of colour 2 shows for one frame pause and
// is blacked out again. Close to the ship's row the disc is small.
void explode(std::int16_t x, std::int16_t y, std::int16_t z) {
  int rad;
  plustorpedo(x, y, 0);
  if (y <= static_cast<std::int16_t>(z - 15))
    rad = 10;
  else
    rad = 2;
  setcolor(2);
  circle(x, y, static_cast<std::int16_t>(rad));
  setfillstyle(1, 2);
  floodfill(x, y, 2);
  // Held even when the pause is 0.
  dos::delay(static_cast<std::uint16_t>(delayt));
  setcolor(0);
  circle(x, y, static_cast<std::int16_t>(rad));
  setfillstyle(1, 0);
  floodfill(x, y, 0);
}
