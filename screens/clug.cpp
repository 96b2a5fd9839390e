#include "screens/clug.h"

void clug(std::int16_t, std::int16_t, const char*) {}
