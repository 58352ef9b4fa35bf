#pragma once
// Where a family finds one record of its instance's frame lists.
#include <cstdint>

struct EffectInstance;

// The console address of record `entry` of frame list `list` of the instance's effect data, 0
// when the data lacks the list or the record.
uint32_t effect_frame_record(const EffectInstance* e, uint32_t list, uint32_t entry);
