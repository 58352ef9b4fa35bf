#pragma once
// Services of the stage layer: stage models, lights and backgrounds.
#include <cstdint>

struct DmaTag;
struct DrawListSet;

// The index of the stage slot the next type-24 chunk fills (the count of filled slots).
uint32_t scr_slot_next();
// Builds the stage model of slot (which must be the next) from a checked model chunk (console
// addresses: data, its end and the texture record, 0 when none), sets the slot's layer and counts
// it; returns the end of the laid-out work buffer, 0 when refused (reported).
uint32_t scr_model_build(int32_t slot, uint32_t data, uint32_t texture_record, uint32_t data_end);

// Makes the light set chunk at data (size bytes) the area's own and current set; a chunk
// whose records do not fit gets one report and lights nothing.
void light_set_load(uint32_t data, uint32_t size);
// Appends a background picture (at most 3); the index is not used by the resource manager.
int32_t bg_push(uint32_t data, uint32_t size);
