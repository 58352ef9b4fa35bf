#pragma once
// Services of the stage layer: stage models, lights and backgrounds.
#include <cstdint>

struct DmaTag;
struct DrawListSet;

inline constexpr int kStageModelSlots = 16;

// The stage models of the current area, in registration order.
struct StageModelList {
  uint8_t count = 0;
  uint32_t models[kStageModelSlots] = {};  // console addresses of their StageModel records
};
extern StageModelList g_StageModels;

// Builds the stage model of slot from a model chunk (console addresses: data, its end and the
// texture record, 0 when none); returns the end of what it keeps.
uint32_t scr_model_build(int32_t slot, uint32_t data, uint32_t texture_record, uint32_t data_end);

// Makes the light set chunk at data (size bytes) the area's own and current set; a chunk
// whose records do not fit gets one report and lights nothing.
void light_set_load(uint32_t data, uint32_t size);
// Appends a background picture (at most 3); the index is not used by the resource manager.
int32_t bg_push(uint32_t data, uint32_t size);
