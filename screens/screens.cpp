#include "screens/screens.h"

#include <span>

#include "draw/plotter.h"
#include "draw/sprites.h"
#include "platform/pc/dos.h"
#include "platform/pc/graphics.h"
#include "screens/clug.h"
#include "screens/texts.h"

namespace {

// Draws lines in their order. The colour is set before a line whose colour is
// not the one in force, which is `color` at the start (-1: not known).
std::int16_t draw(std::span<const texts::text> lines, std::int16_t color) {
  for (const auto& line : lines) {
    if (line.color != color) {
      color = line.color;
      setcolor(color);
    }
    clug(line.x, line.y, line.stored.data());
  }
  return color;
}

// The ship with three stars beside it, on the title and closing screens.
void shipandstars() {
  enterprise(290, 100, 1, 2, 3);
  mp(300, 90, 1);
  mp(280, 95, 2);
  mp(310, 105, 3);
}

constexpr std::span<const texts::text> pages[4] = {
    texts::stored<texts::hint0>, texts::stored<texts::hint1>, texts::stored<texts::hint2>,
    texts::stored<texts::hint3>};

} // namespace

void openingscreen() {
  cleardevice();
  shipandstars();
  draw(texts::stored<texts::title>, -1);
  dos::getch();
}

// Not cleared: the cube's picture that main has just drawn stays above the
// ship.
void speedscreen() {
  enterprise(270, 180, 1, 2, 3);
  draw(texts::stored<texts::speed>, -1);
}

// The page number is taken as unsigned, so a negative one shows no page
// either: only the last line.
void hints(std::int16_t t) {
  setcolor(2);
  std::int16_t color = 2;
  if (static_cast<std::uint16_t>(t) < 4) color = draw(pages[t], color);
  draw(texts::stored<texts::hintend>, color);
  dos::bioskey(0);
}

void closingscreen() {
  cleardevice();
  shipandstars();
  draw(texts::stored<texts::closing>, -1);
  dos::getch();
}

// In the colour in force: the game loop sets it.
void defeatmessage() {
  for (const auto& line : texts::stored<texts::defeat>) clug(line.x, line.y, line.stored.data());
}
