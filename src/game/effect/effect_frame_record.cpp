#include "game/effect/effect_frame_record.h"

#include <cstddef>
#include <cstring>

#include "game/effect/effect_core.h"

uint32_t effect_frame_record(const EffectInstance* e, uint32_t list, uint32_t entry) {
  const EffectDataRecord* r = effect_data_find(uint16_t(e->id));
  if (!r || r->data != e->data) return 0;
  // The blob's size was checked when it was registered; its list offsets were not.
  const uint64_t bytes = uint64_t(r->words) * 4;
  const uint64_t slot = offsetof(EffectBlobHead, frame_list0) + 4ull * list;
  if (slot + 4 > bytes) return 0;
  uint32_t offset;
  std::memcpy(&offset, r->data.get() + slot, 4);
  const uint64_t at = 4ull * offset + sizeof(EffectFrameRecord) * entry;
  return at + sizeof(EffectFrameRecord) <= bytes ? r->data.addr + uint32_t(at) : 0;
}
