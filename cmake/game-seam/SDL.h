// The game reaches the outside world only through platform/pc/.
#error "the game includes <SDL.h>: only platform/ may"
