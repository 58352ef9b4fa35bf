// Stand-in until the puzzle screen is built: it takes no frame and never ends the mode.
#include "game/puzzle/puzzle_screen.h"

int32_t puzzle_screen() { return 0; }
