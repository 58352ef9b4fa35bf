// Creation and frame lists of family 8.
#include <cstring>

#include "game/effect/effect_services.h"
#include "game/effect/fx08_fields.h"

namespace fx08 {

EffectInstance* create(uint8_t family, uint8_t kind, uint8_t bank, uint32_t category) {
  return effect_create(uint32_t(kind) << 24 | uint32_t(family) << 16 | bank, category);
}

uint32_t frame_list_first(const EffectInstance* e, uint32_t list) {
  const EffectDataRecord* r = effect_data_find(uint16_t(e->id));
  if (!r || r->data != e->data) return 0;
  // The blob's size was checked when it was registered; its list offsets were not.
  const uint64_t bytes = uint64_t(r->words) * 4;
  const uint64_t slot = offsetof(EffectBlobHead, frame_list0) + 4ull * list;
  if (slot + 4 > bytes) return 0;
  uint32_t offset;
  std::memcpy(&offset, r->data.get() + slot, 4);
  const uint64_t at = 4ull * offset;
  if (at + sizeof(EffectFrameRecord) > bytes) return 0;
  return r->data.addr + uint32_t(at);
}

void set_frame_list(EffectInstance* e, uint32_t list) {
  const uint32_t at = frame_list_first(e, list);
  if (!at) return;
  e->frame = emu::cptr<EffectFrameRecord>(at);
  e->frames_left = e->frame->duration;
}

}  // namespace fx08
