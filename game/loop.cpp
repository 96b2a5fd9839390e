#include "game/loop.h"

#include <array>
#include <cstdlib>
#include <cstring>

#include "draw/line.h"
#include "draw/sprites.h"
#include "game/controls.h"
#include "game/cube.h"
#include "game/starfield.h"
#include "game/weapons.h"
#include "platform/pc/dos.h"
#include "platform/pc/frame.h"
#include "platform/pc/graphics.h"
#include "screens/screens.h"

std::int16_t zemmx, zemmy, delayt;
star stars[100];

namespace {

// What each speed key sets; a key without a character keeps the row of 2.
struct speed {
  char key;
  std::int16_t delayt, starsn, poofzemm;
};
// clang-format off
constexpr speed speeds[] = {
  // key  delayt  starsn  poofzemm
  {'0',      0,     25,     200},
  {'1',      0,     50,     200},
  {'2',      0,    100,     400},
  {'3',     10,    100,     400},
  {'4',     30,    100,     400},
  {'5',     35,    100,     400},
  {'6',     40,    100,     400},
  {'7',     50,    100,     400},
  {'8',     70,    100,     400},
  {'9',     90,    100,     400},
};
// clang-format on

// The phaser line between the ship and the cube's picture on the speed
// screen, flashed once.
void flash() {
  lin(270, 175, 270, 79, 2);
  lin(270, 175, 270, 79, 0);
}

// Waits for a digit, or a key without a character, with the line flashing
// before and after each key. Other keys, Esc included, are passed over.
void speedwait(game& g) {
  do {
    flash();
    g.key.i = dos::bioskey(0);
    flash();
  } while (std::strchr("0123456789", g.key.c[0]) == nullptr);
  for (const speed& row : speeds) {
    if (row.key == g.key.c[0]) {
      delayt = row.delayt;
      g.starsn = row.starsn;
      g.poofzemm = row.poofzemm;
    }
  }
}

// The cube's bottom row lies on the ship's top row with the ship strictly
// within 24 columns of the cube's centre.
bool defeated(const game& g) {
  return g.y - 5 == zemmy + 24 && zemmx - 24 < g.x && zemmx + 24 > g.x;
}

void defeat(game& g) {
  setcolor(2);
  defeatmessage();
  dos::delay(3000);
  cleardevice();
  restart(g);
}

void trace(const game& g, bool defeat) {
  const std::array<platform::field, 27> fields{{
      {"counter", g.counter},
      {"key", g.key.i},
      {"x", g.x},
      {"y", g.y},
      {"deltax", g.deltax},
      {"sheilds", g.sheilds},
      {"cx", g.cx},
      {"cy", g.cy},
      {"dcx", g.dcx},
      {"dcy", g.dcy},
      {"h", g.h},
      {"photon", g.photon},
      {"photonx", g.photonx},
      {"photony", g.photony},
      {"photon2", g.photon2},
      {"photonx2", g.photonx2},
      {"photony2", g.photony2},
      {"photon3", g.photon3},
      {"photonx3", g.photonx3},
      {"photony3", g.photony3},
      {"zemmx", zemmx},
      {"zemmy", zemmy},
      {"movezemm", g.movezemm},
      {"centered", g.centered},
      {"delayt", delayt},
      {"starsn", g.starsn},
      {"poofzemm", g.poofzemm},
  }};
  platform::trace(fields, defeat);
}

} // namespace

void restart(game& g) {
  g.x = 160;
  g.y = 192;
  g.deltax = 0;
  g.sheilds = 0;
  g.photon = g.photonx = g.photony = 0;
  g.photon2 = g.photonx2 = g.photony2 = 0;
  g.photon3 = g.photonx3 = g.photony3 = 0;
  g.cx = 160;
  g.cy = 50;
  g.dcx = g.dcy = 0;
  zemmx = -100;
  zemmy = 0;
  g.movezemm = 0;
  g.counter = 0;
}

bool frame(game& g) {
  platform::frame_begins();
  if (delayt != 0) dos::delay(static_cast<unsigned>(delayt));
  starstep(g);
  g.counter += 1;
  appear(g);
  if (g.counter == 30000) g.counter = 1000;
  keyphase(g);
  crosshairstep(g);
  shipstep(g);
  torpedoes(g);
  cubestep(g);
  bool lost = defeated(g);
  if (lost) defeat(g);
  bool quit = g.key.c[0] == 27;
  if (platform::tracing()) trace(g, lost);
  platform::frame_ends();
  return quit;
}

void gridfall() {
  game g{};
  if (registerbgidriver(CGA_driver) < 0) std::exit(1);
  g.driver = 1;
  g.mode = 1;
  initgraph(&g.driver, &g.mode, "");
  openingscreen();

  restart(g);
  g.h = 0;
  cleardevice();
  g.size = imagesize(250, 30, 298, 78);
  g.zemmpic = dos::malloc(g.size);
  g.zemmpic2 = dos::malloc(g.size);
  g.size = imagesize(70, 45, 280, 115);
  g.hintpic = dos::malloc(g.size);
  g.hintpic2 = dos::malloc(g.size);
  getimage(70, 45, 280, 115, g.hintpic);
  getimage(250, 30, 298, 78, g.zemmpic2);
  zemm(250, 30, 1);
  getimage(250, 30, 298, 78, g.zemmpic);
  speedscreen();

  g.starsn = 100;
  delayt = 0;
  g.poofzemm = 400;
  dos::srand(static_cast<unsigned>(dos::time(nullptr)) & 0xFFFF);
  speedwait(g);
  cleardevice();
  placestars(g);

  while (!frame(g)) {}

  closingscreen();
  dos::textmode(3);
}
