// The game reaches the outside world only through platform/pc/.
#error "the game includes <emscripten/html5.h>: only platform/ may"
