#include "game/stageobj/kind_ops.h"
#include "game/stageobj/stageobj_services.h"

namespace {
constexpr KindRoutine kRoutines[kKindRoutineCount] = {
    nullptr,      sobj5_14_run, sobj5_15_run, sobj5_5f_run, sobj5_60_run,
    sobj5_61_run, sobj5_e7_run, sobj6_1b_run, sobj6_56_run, sobj6_5c_run,
};
}  // namespace

KindRoutine kind_routine_fn(uint32_t index) {
  return index < kKindRoutineCount ? kRoutines[index] : nullptr;
}

const KindOpsRecord NpcKindTable[kNpcKinds] = {};
const KindOpsRecord StageObjKindTable[3][kStageObjKinds] = {};
