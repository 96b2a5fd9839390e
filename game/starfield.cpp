#include "game/starfield.h"

#include "draw/plotter.h"
#include "game/weapons.h"
#include "platform/pc/dos.h"

namespace {

// Three stars in ten are colour 1, six colour 3 and one colour 2.
void colour(game& g, star& s) {
  g.z = static_cast<std::int16_t>(dos::rand() % 10);
  s.co = 3;
  if (g.z > 8) s.co = 2;
  if (g.z < 3) s.co = 1;
}

} // namespace

void placestars(game& g) {
  for (g.t = 0; g.t < g.starsn; ++g.t) {
    star& s = stars[g.t];
    s.sx = static_cast<std::int16_t>(dos::rand() % 320);
    s.sy = static_cast<std::int16_t>(dos::rand() % 200);
    colour(g, s);
  }
}

// A star inside the cube's square is neither erased nor drawn, so it never
// punches a hole in the cube nor shows through it.
void starstep(game& g) {
  for (g.t = 0; g.t < g.starsn; ++g.t) {
    star& s = stars[g.t];
    if (!inzemm(s.sx, s.sy)) mp(s.sx, s.sy, 0);
    s.sy += 1;
    if (!inzemm(s.sx, s.sy)) mp(s.sx, s.sy, s.co);
    if (s.sy > 210) {
      s.sy = static_cast<std::int16_t>(-(dos::rand() % 19 + 1));
      s.sx = static_cast<std::int16_t>(dos::rand() % 320);
      colour(g, s);
    }
  }
}
