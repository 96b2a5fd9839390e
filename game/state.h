// The state of a game: the globals that several parts share and the record of
// all of main's variables, which is handed to every phase of the frame.
#pragma once

#include <cstdint>

#include "draw/shared.h"

// A star of the field: column, row and colour code 1 to 3.
struct star {
  std::int16_t sx, sy, co;
};

extern star stars[100];

// A key as the BIOS gives it: c[0] the character byte (0 for a key without a
// character), c[1] the scan code, i the whole.
union k {
  char c[2];
  std::uint16_t i;
};

struct game {
  std::int16_t starsn;   // stars in use: 25, 50 or 100
  std::int16_t poofzemm; // the frame on which the cube enters play
  std::int16_t counter;  // frames of this game
  k key;                 // the last key read
  std::int16_t driver, mode;
  std::uint16_t size;
  void *zemmpic, *zemmpic2;                      // the cube's image and a blank one
  void *hintpic, *hintpic2;                      // a blank hint window and the picture under it
  std::int16_t t, z;                             // the star being stepped and its colour draw
  std::int16_t x, y;                             // the ship
  std::int16_t deltax;                           // its velocity
  std::int16_t sheilds;                          // 0 down, 9 up
  std::int16_t cx, cy;                           // the crosshair
  std::int16_t dcx, dcy;                         // its velocity
  std::int16_t h;                                // the next hint page
  std::int16_t photon, photonx, photony;         // torpedo slot 1
  std::int16_t photon2, photonx2, photony2;      // slot 2
  std::int16_t photon3, photonx3, photony3;      // slot 3
  std::int16_t diffx, diffy, lincordx, lincordy; // the phaser shot
  std::int16_t movezemm;                         // the cube's pacing count
  std::int16_t centered;                         // whether the cube has reached the centre column
};
