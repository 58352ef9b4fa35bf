// The respawn upkeep of a running stage: every start slot whose enemy is gone gets its
// replacement queued, so the number of live enemies stays at the start count.
#include "game/menu/warp_record.h"
#include "game/special/spawn_queue.h"
#include "game/special/special_area.h"
#include "game/special/special_link.h"

namespace {

constexpr uint32_t kKindsMax = 64, kRowsMax = 64;

// The rows before the end row (at most kRowsMax).
uint32_t row_count(const EnemyPlacement* list) {
  uint32_t n = 0;
  while (list && n < kRowsMax && list[n].area != kPlacementEnd) ++n;
  return n;
}

// The slots a start count can name: below 32 and naming a row of the list.
uint32_t slot_count(uint32_t rows) {
  const uint32_t start = g_SpecialStartCount > 0 ? uint32_t(g_SpecialStartCount) : 0;
  uint32_t n = start < kSpecialSlots ? start : kSpecialSlots;
  return n < rows ? n : rows;
}

void queue_slot(WarpRecord& w, const EnemyPlacement& row, uint32_t slot) {
  // With every entry taken the flag stays clear and the slot is tried again later.
  if (spawn_queue_add(row.event, slot)) w.respawn_flags[slot] = 1;
}

}  // namespace

void special_respawn_upkeep() {
  WarpRecord& w = g_WarpRecord;
  if (special_wave_stage(w.stage)) return;
  const SpecialLink& l = special_link();
  uint8_t kinds[kKindsMax];
  const uint32_t live = l.enemy_kinds ? l.enemy_kinds(kinds, kKindsMax) : 0;
  const EnemyPlacement* list = g_SpecialPlacement;
  if (int64_t(g_SpawnQueue.count) + live >= int64_t(g_SpecialStartCount) || list == nullptr) {
    spawn_queue_step();
    return;
  }
  const uint32_t rows = row_count(list);
  const uint32_t slots = slot_count(rows);
  if (live == 0) {
    for (uint32_t i = 0; i < slots; ++i)
      if (w.respawn_flags[i] == 0 && list[i].sub_group < kSpecialRespawnGroup)
        queue_slot(w, list[i], i);
    spawn_queue_step();
    return;
  }
  bool matched[kRowsMax] = {};
  const uint32_t known = live < kKindsMax ? live : kKindsMax;
  for (uint32_t e = 0; e < known; ++e) {
    for (uint32_t r = 0; r < rows; ++r) {
      if (matched[r]) continue;
      if (list[r].sub_group >= kSpecialRespawnGroup) {
        matched[r] = true;
        break;
      }
      const bool flagged = r < kSpecialSlots && w.respawn_flags[r] != 0;
      if (list[r].kind == kinds[e] && !flagged) {
        matched[r] = true;
        break;
      }
    }
  }
  for (uint32_t i = 0; i < slots; ++i)
    if (!matched[i] && w.respawn_flags[i] == 0) queue_slot(w, list[i], i);
  spawn_queue_step();
}
