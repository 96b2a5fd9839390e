#include "game/controls.h"

#include "draw/sprites.h"
#include "game/weapons.h"
#include "platform/pc/dos.h"
#include "platform/pc/graphics.h"
#include "screens/screens.h"

void hintwindow(game& g) {
  getimage(70, 45, 280, 115, g.hintpic2);
  putimage(70, 45, g.hintpic, 0);
  hints(g.h);
  ++g.h;
  if (g.h == 4) g.h = 0;
  putimage(70, 45, g.hintpic2, 0);
}

void keyphase(game& g) {
  if (dos::bioskey(1) == 0) return;
  g.key.i = dos::bioskey(0);

  // A key without a character is told by its scan code alone.
  if (g.key.c[0] == 0) {
    switch (g.key.c[1]) {
    case 75: // Left arrow
      if (g.deltax > 0) {
        g.deltax = 0;
      } else {
        g.deltax = -1;
        enterprise(g.x, g.y - 1, 0, 0, 0);
      }
      break;
    case 77: // Right arrow
      if (g.deltax < 0) {
        g.deltax = 0;
      } else {
        g.deltax = 1;
        enterprise(g.x, g.y - 1, 0, 0, 0);
      }
      break;
    case 72: // Up arrow
      phaser(g);
      break;
    case 59: // F1
      hintwindow(g);
      break;
    }
  }

  // The character keys; a key without a character matches none of them.
  switch (g.key.c[0]) {
  case ' ':
    launch(g);
    break;
  case 'j':
  case 'J':
    if (g.dcx > 0) {
      g.dcx = 0;
      g.dcy = 0;
    } else {
      --g.dcx;
      cross(g.cx, g.cy, 0);
    }
    break;
  case 'k':
  case 'K':
    if (g.dcx < 0) {
      g.dcx = 0;
      g.dcy = 0;
    } else {
      ++g.dcx;
      cross(g.cx, g.cy, 0);
    }
    break;
  case 'm':
  case 'M':
    if (g.dcy < 0) {
      g.dcy = 0;
      g.dcx = 0;
    } else {
      ++g.dcy;
      cross(g.cx, g.cy, 0);
    }
    break;
  case 'i':
  case 'I':
    if (g.dcy > 0) {
      g.dcy = 0;
      g.dcx = 0;
    } else {
      --g.dcy;
      cross(g.cx, g.cy, 0);
    }
    break;
  case 's':
  case 'S':
    // Raised here, drawn by the ship step of this same frame.
    if (g.sheilds == 0) {
      g.sheilds = 9;
    } else {
      g.sheilds = 0;
      shield(g.x, g.y, 0);
    }
    break;
  }
}

void crosshairstep(game& g) {
  if (g.dcx != 0 || g.dcy != 0) cross(g.cx, g.cy, 0);
  g.cx += g.dcx;
  g.cy += g.dcy;
  // An edge stops the crosshair dead, on both axes.
  if (g.cx > 317) {
    g.cx = 317;
    g.dcx = g.dcy = 0;
  }
  if (g.cx < 2) {
    g.cx = 2;
    g.dcx = g.dcy = 0;
  }
  if (g.cy < 2) {
    g.cy = 2;
    g.dcx = g.dcy = 0;
  }
  // Never below the nose row, which the phaser relies on.
  if (g.cy > 186) {
    g.cy = 186;
    g.dcx = g.dcy = 0;
  }
  cross(g.cx, g.cy, 3);
}

void shipstep(game& g) {
  if (g.sheilds != 0 && g.deltax != 0) shield(g.x, g.y, 0);
  g.x += g.deltax;
  if (g.x < 10) {
    g.x = 10;
    g.deltax = 0;
  }
  if (g.x > 310) {
    g.x = 310;
    g.deltax = 0;
  }
  // A ship stopped by a limit is not erased, only drawn again where it is.
  if (g.deltax != 0) enterprise(g.x - g.deltax, g.y - 1, 0, 0, 0);
  enterprise(g.x, g.y - 1, 1, 2, 3);
  if (g.sheilds != 0) shield(g.x, g.y, 1);
}
