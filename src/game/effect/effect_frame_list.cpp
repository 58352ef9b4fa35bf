/*
 * Turns a list number and a record number into a place inside an instance's effect data, and can
 * put the frame cursor there. The lookups go through list_start, which bounds the list's first
 * record, and then bound the record they read. A bad number therefore ends in null or a length of
 * 0.
 */
#include "game/effect/effect_frame_list.h"

#include <cstring>

#include "diag/dbg_output.h"

namespace {

constexpr int kLineFrameList = 1;

// The byte offset of frame list `list` inside the data, or false when the head or the list lies
// outside it. The blob's size was checked when it was registered; its list offsets were not.
bool list_start(const EffectInstance* e, uint32_t list, uint64_t& at, uint64_t& bytes) {
  // The low half of the id is the data key. If the key now names other data, the record's size
  // says nothing about e->data, so the lookup fails.
  const EffectDataRecord* r = effect_data_find(uint16_t(e->id));
  if (!r || r->data != e->data) return false;
  bytes = uint64_t(r->words) * 4;
  const uint64_t slot = offsetof(EffectBlobHead, frame_list0) + 4ull * list;
  if (slot + 4 > bytes) return false;
  uint32_t offset;
  std::memcpy(&offset, r->data.get() + slot, 4);
  // Offsets count 32-bit words: a stored 5 means byte 20.
  at = 4ull * offset;
  return at + sizeof(EffectFrameRecord) <= bytes;
}

}  // namespace

EffectFrameRecord* effect_frame_list_find(const EffectInstance* e, uint32_t list,
                                          uint32_t record) {
  uint64_t at = 0, bytes = 0;
  if (!list_start(e, list, at, bytes)) return nullptr;
  at += uint64_t(sizeof(EffectFrameRecord)) * record;
  if (at + sizeof(EffectFrameRecord) > bytes) return nullptr;
  return emu::to_ptr<EffectFrameRecord>(e->data.addr + uint32_t(at));
}

EffectFrameRecord* effect_frame_list_at(const EffectInstance* e, uint32_t list, uint32_t record) {
  EffectFrameRecord* f = effect_frame_list_find(e, list, record);
  if (!f) DbgReportOnce("effect_frames", kLineFrameList);
  return f;
}

void effect_frame_list(EffectInstance* e, uint32_t list, uint32_t record) {
  if (EffectFrameRecord* f = effect_frame_list_at(e, list, record)) {
    e->frame = f;
    // frame_step counts this down, so it must change together with the cursor.
    e->frames_left = f->duration;
  }
}

uint32_t effect_frame_list_length(const EffectInstance* e, uint32_t list) {
  uint64_t at = 0, bytes = 0;
  if (!list_start(e, list, at, bytes)) return 0;
  uint32_t n = 0;
  // The bound also stops a list that has no end or loop record.
  for (; at + sizeof(EffectFrameRecord) <= bytes; at += sizeof(EffectFrameRecord), ++n) {
    const auto* f = emu::to_ptr<const EffectFrameRecord>(e->data.addr + uint32_t(at));
    if (f->duration == 0 || (f->flags & kFrameLoop)) break;
  }
  return n;
}
