#include "game/cube.h"

#include "platform/pc/graphics.h"

void appear(game& g) {
  // Nothing is drawn yet: the first picture comes with the first paced step.
  if (g.counter == g.poofzemm) {
    zemmx = 24;
    zemmy = 24;
    g.centered = 0;
  }
}

void cubestep(game& g) {
  if (zemmy == 0) return;
  ++g.movezemm;
  if (g.movezemm == 5) {
    putimage(zemmx - 24, zemmy - 24, g.zemmpic2, 0);
    // Drift right along the top until the centre column ...
    if (g.centered == 0) ++zemmx;
    if (zemmx == 160 && g.centered == 0) g.centered = 1;
    // ... then one pixel toward the ship's column and one down.
    if (g.centered == 1) {
      if (g.x < zemmx) --zemmx;
      if (g.x > zemmx) ++zemmx;
      if (g.y > zemmy) ++zemmy;
    }
    if (zemmy > g.y - 29) zemmy = g.y - 29;
    if (zemmx < 24) zemmx = 24;
    if (zemmx > 295) zemmx = 295;
    putimage(zemmx - 24, zemmy - 24, g.zemmpic, 0);
    g.movezemm = 0;
  }
  if (zemmx == 160) g.centered = 1;
}
