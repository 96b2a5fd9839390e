// A header that reaches out of the game's folders, for the seam test.
#pragma once

#include <unistd.h>
