// The game reaches the outside world only through platform/pc/.
#error "the game includes <termios.h>: only platform/ may"
