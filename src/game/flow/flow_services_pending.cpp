// Stand-ins until the puzzle screen is built.
#include "game/flow/flow_services.h"

void puzzle_graded_clear() {}
