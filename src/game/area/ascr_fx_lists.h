#pragma once
// The frame lists of an area effect's data, named by the header word that holds their offset.
#include <cstdint>

#include "emu/memory/console_memory.h"

struct EffectFrameRecord;
struct EffectInstance;

// The frame list that header word `word` of the effect's data names; null when the effect has
// no data or the data no such word or list.
emu::cptr<EffectFrameRecord> ascr_fx_frame_list(const EffectInstance* effect, uint32_t word);
