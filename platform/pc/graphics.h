// Our stand-in for the graphics library with its CGA driver: 320 x 200 in
// four colours, drawn into the video memory of video.h. Every call clips to
// the screen; nothing is ever written outside the picture.
#pragma once

#include <cstdint>

// The CGA driver's entry, registered from memory.
void CGA_driver();

// Registers a driver from memory; negative for a driver that is not built in.
int registerbgidriver(void (*driver)());

// Graphics mode: driver 1 (CGA), mode 1 (320 x 200, four colours).
void initgraph(std::int16_t* driver, std::int16_t* mode, const char* path);

void cleardevice();
void setcolor(std::int16_t color);
std::int16_t getcolor();

// Text in the 8 x 8 font: the first cell's top-left corner at (x, y), cells 8
// pixels apart; only the strokes are set, in the drawing colour.
void outtextxy(std::int16_t x, std::int16_t y, const char* text);

// Saved images: a rectangle given by both corners, included.
std::uint16_t imagesize(std::int16_t left, std::int16_t top, std::int16_t right,
                        std::int16_t bottom);
void getimage(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom,
              void* buffer);
void putimage(std::int16_t left, std::int16_t top, const void* buffer, std::int16_t op);

void circle(std::int16_t x, std::int16_t y, std::int16_t radius);
void setfillstyle(std::int16_t pattern, std::int16_t color);
void floodfill(std::int16_t x, std::int16_t y, std::int16_t border);
