#include "game/stage/stage_services.h"

void light_reset() {}
void light_set_load(uint32_t) {}
int32_t bg_push(uint32_t, uint32_t) { return -1; }
