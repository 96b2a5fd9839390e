// Stands in for Emscripten's header on a machine without it: the seam must
// refuse the name whether the compiler finds it or not.
#pragma once
