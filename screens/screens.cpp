#include "screens/screens.h"

#include "platform/dos.h"
#include "platform/graphics.h"

void openingscreen() {
  cleardevice();
  dos::getch();
}

void speedscreen() {}

void hints(std::int16_t) { dos::bioskey(0); }

void closingscreen() {
  cleardevice();
  dos::getch();
}

void defeatmessage() {}
