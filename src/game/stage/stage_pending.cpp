#include "game/stage/stage_services.h"

int32_t bg_push(uint32_t, uint32_t) { return -1; }
