// The stages' tables: kill targets, the wave stages, the progress bits and the placement lists.
#include "diag/dbg_output.h"
#include "game/special/special_area.h"

const int32_t kSpecialKillTargets[kSpecialStages] = {10,  15, 0,  0,  10, 20, 15, 10, 10,
                                                     100, 30, 15, 10, 15, 10, 10, 0,  10};

const EnemyPlacement* g_SpecialPlacement = nullptr;
int32_t g_SpecialStartCount = 0;

namespace {

constexpr EnemyPlacement kEmptyList[1] = {{kPlacementEnd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};

// The stage data the program does not carry yet: every list is empty, so a stage places nobody
// until its lists are installed.
SpecialPlacementTable empty_table() {
  SpecialPlacementTable t{};
  for (const EnemyPlacement*& l : t.lists) l = kEmptyList;
  return t;
}
SpecialPlacementTable g_table = empty_table();

}  // namespace

bool special_wave_stage(int32_t stage) { return stage == 2 || stage == 3 || stage == 16; }

uint32_t special_progress_bit(int32_t stage) {
  // Stages 10-17 are extra mode 2's: their bits count from 0 in unlock word 0.
  const int32_t s = stage < 10 ? stage : stage - 10;
  return s < 0 ? 0 : uint32_t(3 * s);
}

void special_placement_install(const SpecialPlacementTable& table) { g_table = table; }

const EnemyPlacement* special_placement_list(uint32_t progress_index) {
  if (progress_index >= uint32_t(kSpecialLists)) {
    DbgReportOnce("special_tables", __LINE__);
    return kEmptyList;
  }
  return g_table.lists[progress_index] ? g_table.lists[progress_index] : kEmptyList;
}
