/*
 * Forwards slot lookups and work allocations to two installed callbacks; without them, the slot
 * table has null fields and an allocation returns null.
 */
#include "game/stage/stage_slot.h"

namespace {
StageSlotSource g_source = nullptr;
}  // namespace

void stage_slots_set_source(StageSlotSource source) { g_source = source; }

StageSlotTable stage_slots() { return g_source ? g_source() : StageSlotTable{}; }

StageSlot* stage_slot(uint32_t i) {
  const StageSlotTable t = stage_slots();
  // The unsigned comparison also rejects a negative index that a caller has cast.
  return t.slots != nullptr && i < kStageSlotCount ? &t.slots[i] : nullptr;
}

namespace {
StageWorkAlloc g_alloc = nullptr;
}  // namespace

void stage_set_work_alloc(StageWorkAlloc alloc) { g_alloc = alloc; }

void* stage_work_alloc(uint32_t bytes, uint32_t align) {
  return g_alloc ? g_alloc(bytes, align) : nullptr;
}
