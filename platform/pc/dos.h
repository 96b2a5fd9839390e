// Our stand-in for the PC's run-time services: the BIOS keyboard, pauses,
// text mode, the clock and the random numbers. Their names would clash with
// the C library's, so they live in namespace dos.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

namespace dos {

// bioskey(0): waits for a key, removes it from the buffer and returns its
// code (character byte low, scan code high). bioskey(1): non-zero when a key
// is waiting, which stays in the buffer.
std::uint16_t bioskey(int cmd);

// Waits for a key and removes it, without echo.
int getch();

// Pauses for the given milliseconds; 0 returns at once.
void delay(unsigned milliseconds);

// Mode 3: the display back in 80 x 25 colour text.
void textmode(int mode);

// The calendar time in seconds.
std::time_t time(std::time_t* timer);

// The random numbers: 0 to 32767, the same sequence for a seed everywhere.
void srand(unsigned seed);
int rand();

// A buffer that lives for the rest of the run; ends the run with status 1
// when it cannot be had.
void* malloc(std::size_t size);

// Reverses the characters before the terminator, in place.
char* strrev(char* text);

} // namespace dos

namespace platform {
// Puts the run-time services back as they are when the PC starts.
void run_time_reset();
} // namespace platform
