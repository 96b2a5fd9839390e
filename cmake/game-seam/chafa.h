// The game reaches the outside world only through platform/pc/.
#error "the game includes <chafa.h>: only platform/ may"
