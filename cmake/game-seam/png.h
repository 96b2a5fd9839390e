// The game reaches the outside world only through platform/pc/.
#error "the game includes <png.h>: only platform/ may"
