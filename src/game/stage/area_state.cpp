#include "game/stage/area_state.h"

uint16_t area_current_code() { return 0; }
