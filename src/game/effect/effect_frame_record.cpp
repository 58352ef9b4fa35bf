/*
 * Wraps the silent lookup, so a missing record gives address 0.
 */
#include "game/effect/effect_frame_record.h"

#include "game/effect/effect_frame_list.h"

uint32_t effect_frame_record(const EffectInstance* e, uint32_t list, uint32_t entry) {
  return emu::to_addr(effect_frame_list_find(e, list, entry));
}
