// A type-24 chunk becomes the stage model of the next stage slot.
#include <new>

#include "class/c_vram.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_loads.h"
#include "emu/memory/console_memory.h"
#include "game/stage/area_state.h"
#include "game/stage/stage_model.h"
#include "game/stage/stage_model_words.h"
#include "game/stage/stage_services.h"

using namespace stage_words;

namespace {
constexpr uint32_t kRecordScroll = 0x80;
}  // namespace

uint32_t scr_slot_next() {
  const StageSlotTable t = stage_slots();
  return t.count != nullptr ? *t.count : kStageSlotCount;
}

uint32_t scr_model_build(int32_t slot, uint32_t data, uint32_t texture_record, uint32_t data_end) {
  const StageSlotTable t = stage_slots();
  if (t.slots == nullptr) {
    DbgReportOnce(kScrModule, kLineNoSlots);
    return 0;
  }
  // The game record holds two slots: a third stage model in one area has nowhere to go.
  if (slot < 0 || uint32_t(slot) >= kStageSlotCount || uint32_t(slot) != *t.count) {
    DbgReportOnce(kScrModule, kLineThirdModel);
    return 0;
  }
  const auto* h = emu::to_ptr<const ModelChunk>(data);
  // The layout and drawing read colours where skinned chunks keep joints.
  if (h->part_count != 0 &&
      emu::to_ptr<const ModelPartRecord>(data + kModelChunkHeaderSize)->id_class !=
          kModelFormatColourSets) {
    DbgReportOnce(kScrModule, kLineNotColourSets);
    return 0;
  }
  // The texture animation steps through step count x 8 bytes of each scroll table.
  const uint32_t size = data_end - data;
  for (uint32_t p = 0; p < h->part_count; ++p) {
    const auto* r = emu::to_ptr<const ModelPartRecord>(data + kModelChunkHeaderSize) + p;
    if (!(r->flags & kRecordScroll)) continue;
    const uint64_t bytes = 8ull * (r->scroll_mask_b != 0 ? r->scroll_mask_b : 1);
    if (r->scroll_steps == 0 || r->scroll_steps > size || bytes > size - r->scroll_steps) {
      DbgReportOnce(kScrModule, kLineBadScrollTable);
      return 0;
    }
  }
  // The work buffer is laid out behind the chunk: one that would run past the chunk's memory
  // region is refused before anything is written.
  const uint32_t start = (data_end + 15) & ~15u;
  const uint64_t need = scr_model_buffer_size(data);
  if (start < data_end || EmuReadableBytes(start, need) < need) {
    DbgReportOnce(kScrModule, kLineNoRoom);
    return 0;
  }
  StageSlot& s = t.slots[slot];
  StageModel* sm = scr_model_construct(s.storage);
  s.model = emu::to_addr(sm);
  const uint32_t end =
      model_init(&sm->base, data, emu::to_ptr<TextureRecord>(texture_record), data_end, 0);
  if (slot == 0) {
    const uint32_t n = h->flags & 0x7f;
    g_AreaState.grid_exp = uint8_t(n);
    g_AreaState.grid_size = uint16_t(n < 16 ? 1u << n : 0);
  }
  s.layer = uint8_t(slot + 2);
  ++*t.count;
  return end;
}

StageModel* scr_slot_model(uint32_t i) {
  const StageSlotTable t = stage_slots();
  if (t.slots == nullptr || i >= kStageSlotCount || i >= *t.count) return nullptr;
  return emu::to_ptr<StageModel>(t.slots[i].model);
}

void scr_stage_parts_each(void (*visit)(uint32_t record_flags, uint32_t* part_flags)) {
  for (uint32_t i = 0; i < kStageSlotCount; ++i) {
    StageModel* sm = scr_slot_model(i);
    if (sm == nullptr) continue;
    for (uint32_t p = 0; p < sm->base.part_count; ++p) {
      ModelPart* part = model_part(&sm->base, p);
      visit(model_part_record(part)->flags, &part->flags);
    }
  }
}
