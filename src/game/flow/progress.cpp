#include "game/flow/progress.h"
#include "game/flow/trigger_records.h"

#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/enemy/enemy_services.h"
#include "game/menu/save_load.h"

uint8_t game_difficulty = 0;
TriggerList g_MapTriggers;

namespace {

ProgressRecord* g_progress = nullptr;
// Stands in only when the static-data region is full, so callers never hold a null record.
ProgressRecord g_progress_fallback;

// A number past the array would write beyond it: refuse it, and say so once per site.
bool flag_ok(uint32_t n, int line) {
  if (n < kGameFlagCount) return true;
  DbgReportOnce("progress", line);
  return false;
}

// The current area's mask, or null when the area has none.
uint32_t* area_mask() {
  const int32_t slot = enemy_set_area_slot();
  if (slot < 0 || slot >= static_cast<int32_t>(kAreaMaskCount)) return nullptr;
  return progress().area_masks[slot];
}

}  // namespace

void progress_init() {
  g_progress = emu::console_static<ProgressRecord>(1);
  if (!g_progress) {
    DbgReportOnce("progress", __LINE__);
    g_progress_fallback = ProgressRecord{};
    g_progress = &g_progress_fallback;
  }
}

ProgressRecord& progress() {
  if (!g_progress) progress_init();
  return *g_progress;
}

bool game_flag_test(uint32_t n) {
  return flag_ok(n, __LINE__) && (progress().game_flags[n >> 5] & game_flag_mask(n)) != 0;
}
void game_flag_set(uint32_t n) {
  if (!flag_ok(n, __LINE__)) return;
  progress().game_flags[n >> 5] |= game_flag_mask(n);
  g_SaveLoad.ever_set[n >> 5] |= game_flag_mask(n);
}
void game_flag_clear(uint32_t n) {
  if (flag_ok(n, __LINE__)) progress().game_flags[n >> 5] &= ~game_flag_mask(n);
}
bool game_flag_seen(uint32_t n) {
  return flag_ok(n, __LINE__) && (progress().ever_copy[n >> 5] & game_flag_mask(n)) != 0;
}
void game_flag_take_ever_copy() {
  for (uint32_t i = 0; i < kGameFlagWords; ++i) progress().ever_copy[i] = g_SaveLoad.ever_set[i];
}

bool area_flag_test(uint32_t bit, uint32_t /*area*/) {
  if (bit >= 64) {
    DbgReportOnce("progress", __LINE__);
    return false;
  }
  const uint32_t* mask = area_mask();
  return mask && (mask[bit >> 5] >> (bit & 31) & 1) != 0;
}
void area_flag_set(uint32_t bit) {
  if (bit >= 64) {
    DbgReportOnce("progress", __LINE__);
    return;
  }
  if (uint32_t* mask = area_mask()) mask[bit >> 5] |= 1u << (bit & 31);
}
