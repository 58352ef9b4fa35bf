// Creation and frame lists of family 8.
#include "game/effect/effect_frame_record.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx08_fields.h"

namespace fx08 {

// Packs kind into bits 24-31, family into 16-23 and bank into the low byte: kind 4, family 8, bank
// 2 gives 0x04080002.
EffectInstance* create(uint8_t family, uint8_t kind, uint8_t bank, uint32_t category) {
  return effect_create(uint32_t(kind) << 24 | uint32_t(family) << 16 | bank, category);
}

uint32_t frame_list_first(const EffectInstance* e, uint32_t list) {
  return effect_frame_record(e, list, 0);
}

void set_frame_list(EffectInstance* e, uint32_t list) {
  const uint32_t at = frame_list_first(e, list);
  // An unknown list leaves both frame and frames_left as they were.
  if (!at) return;
  e->frame = emu::cptr<EffectFrameRecord>(at);
  e->frames_left = e->frame->duration;
}

}  // namespace fx08
