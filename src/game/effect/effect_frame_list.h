#pragma once
// The frame cursor of an instance placed on a record of one of its data's frame lists.
#include <cstdint>

#include "game/effect/effect_core.h"

// The frame cursor on record `record` of frame list `list` of the instance's effect data, with
// that record's frames. A list or record the data lacks leaves the cursor where it is (one
// report).
void effect_frame_list(EffectInstance* e, uint32_t list, uint32_t record = 0);
// Record `record` of frame list `list` of the instance's data, or null when the data lacks it;
// `_at` reports a missing one once, `_find` is silent.
EffectFrameRecord* effect_frame_list_find(const EffectInstance* e, uint32_t list,
                                          uint32_t record = 0);
EffectFrameRecord* effect_frame_list_at(const EffectInstance* e, uint32_t list,
                                        uint32_t record = 0);
// The number of records of frame list `list` before the one that ends or loops; 0 for a list the
// data lacks.
uint32_t effect_frame_list_length(const EffectInstance* e, uint32_t list);
