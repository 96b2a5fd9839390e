// The game reaches the outside world only through platform/pc/.
#error "the game includes <SDL2/SDL.h>: only platform/ may"
