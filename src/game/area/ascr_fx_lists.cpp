/*
 * Follows an offset in the effect's header to a frame list, checking both against the data's word
 * count.
 */
#include "game/area/ascr_fx_lists.h"

#include <cstring>

#include "game/effect/effect_core.h"

emu::cptr<EffectFrameRecord> ascr_fx_frame_list(const EffectInstance* e, uint32_t word) {
  const EffectDataRecord* r = effect_data_find(uint16_t(e->id));
  if (!r || !e->data || word >= r->words) return {};
  uint32_t offset;
  std::memcpy(&offset, e->data.get() + 4 * word, 4);
  if (offset >= r->words) return {};
  // The offset counts 4-byte words: 6 means 24 bytes from the start.
  return emu::cptr<EffectFrameRecord>(e->data.addr + 4 * offset);
}
