#include "game/stage/stage_services.h"

uint32_t scr_model_build(int32_t, uint32_t, uint32_t, uint32_t data_end) { return data_end; }
void light_reset() {}
void light_set_load(uint32_t) {}
void draw_list0_insert(DrawListSet*, DmaTag*, DmaTag*, int32_t) {}
