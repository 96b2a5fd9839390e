// The game reaches the outside world only through platform/pc/.
#error "the game includes <emscripten.h>: only platform/ may"
