#include "game/stage/stage_services.h"

uint32_t scr_model_build(int32_t, uint32_t, uint32_t, uint32_t data_end) { return data_end; }
int32_t bg_push(uint32_t, uint32_t) { return -1; }
