#include "game/weapons.h"

#include "draw/explode.h"
#include "draw/line.h"
#include "draw/sprites.h"
#include "platform/pc/dos.h"

std::int16_t inzemm(std::int16_t x, std::int16_t y) {
  if (zemmx - 24 <= x && x <= zemmx + 24 && zemmy - 24 <= y && y <= zemmy + 24) return 1;
  return 0;
}

void phaser(game& g) {
  g.diffx = g.x - g.cx;
  g.diffy = (g.y - 6) - g.cy;
  g.lincordx = g.x - g.diffx;
  g.lincordy = (g.y - 6) - g.diffy;
  // Step on from the crosshair, a nose-to-crosshair length at a time, until the
  // end point lies beyond column 1 or 318 or above row 1. A crosshair on the
  // nose gives no direction; the beam then goes to the middle of the top row.
  do {
    g.lincordx -= g.diffx;
    g.lincordy -= g.diffy;
    if (g.diffx == 0 && g.diffy == 0) {
      g.lincordx = 160;
      g.lincordy = 0;
    }
  } while (g.lincordx >= 1 && g.lincordx <= 318 && g.lincordy >= 1);
  lin(g.x, g.y - 6, g.lincordx, g.lincordy, 2);
  dos::delay(delayt);
  lin(g.x, g.y - 6, g.lincordx, g.lincordy, 0);
}

void launch(game& g) {
  // Slot 1 starts on the plus, slots 2 and 3 on the X.
  if (g.photon == 0) {
    g.photon = 1;
    g.photonx = g.x;
    g.photony = g.y - 6;
  } else if (g.photon2 == 0) {
    g.photon2 = 2;
    g.photonx2 = g.x;
    g.photony2 = g.y - 6;
  } else if (g.photon3 == 0) {
    g.photon3 = 2;
    g.photonx3 = g.x;
    g.photony3 = g.y - 6;
  }
}

// One slot's update: a hit bursts and frees it; otherwise the torpedo shows its
// other figure two rows up. The slot climbs either way and frees at the top.
static void torpedo(std::int16_t& photon, std::int16_t tx, std::int16_t& ty, std::int16_t y) {
  if (photon == 0) return;
  if (inzemm(tx, ty) == 1) {
    explode(tx, ty, y);
    photon = 0;
  }
  if (photon == 1) {
    plustorp(tx, ty);
    photon = 2;
  } else if (photon == 2) {
    xtorp(tx, ty);
    photon = 1;
  }
  ty -= 2;
  if (ty < -1) photon = 0;
}

void torpedoes(game& g) {
  torpedo(g.photon, g.photonx, g.photony, g.y);
  torpedo(g.photon2, g.photonx2, g.photony2, g.y);
  torpedo(g.photon3, g.photonx3, g.photony3, g.y);
}
