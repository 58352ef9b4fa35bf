#include <array>

#include "game/object/object_code.h"
#include "game/stageobj/hall_props.h"
#include "game/stageobj/kind_ops.h"
#include "game/stageobj/room_characters.h"
#include "game/stageobj/stage_objects.h"
#include "game/stageobj/stageobj_services.h"
#include "game/stageobj/target_course.h"

namespace {
constexpr KindRoutine kRoutines[kKindRoutineCount] = {
    nullptr,
    sobj5_14_run,
    sobj5_15_run,
    sobj5_5f_run,
    sobj5_60_run,
    sobj5_61_run,
    sobj5_e7_run,
    sobj6_1b_run,
    sobj6_56_run,
    sobj6_5c_run,
    npc_kind_setup,
    npc_kind_empty,
    npc_kind_default_init,
    npc_kind_default_main,
    stage_obj_default_dispatch,
    sobj6_hall_prop_setup,
    sobj6_hall_prop_follow,
    sobj5_ed_dispatch,
    sobj5_ef_dispatch,
    sobj5_f0_dispatch,
    sobj5_ed_hit,
    sobj5_ef_hit,
};

constexpr KindOpsRecord kNpcDefault{kNpcKindSetup, kNpcKindEmpty, kKindRoutineNone};
constexpr KindOpsRecord kStageObjDefault{kStageObjDefaultDispatch, kStageObjDefaultDispatch,
                                         kKindRoutineNone};

template <size_t N>
constexpr std::array<KindOpsRecord, N> rows_of(KindOpsRecord row) {
  std::array<KindOpsRecord, N> a{};
  for (auto& r : a) r = row;
  return a;
}
// Class 5: the target course's target, post and marker.
constexpr std::array<KindOpsRecord, kStageObjKinds> class5_rows() {
  auto rows = rows_of<kStageObjKinds>(kStageObjDefault);
  rows[0xed] = {kSobj5EdDispatch, kSobj5EdDispatch, kKindRoutineNone};
  rows[0xef] = {kSobj5EfDispatch, kSobj5EfDispatch, kKindRoutineNone};
  rows[0xf0] = {kSobj5F0Dispatch, kSobj5F0Dispatch, kKindRoutineNone};
  return rows;
}
// Class 6: the hall's carried props.
constexpr std::array<KindOpsRecord, kStageObjKinds> class6_rows() {
  auto rows = rows_of<kStageObjKinds>(kStageObjDefault);
  constexpr KindOpsRecord kHallProp{kSobj6HallPropSetup, kSobj6HallPropFollow, kKindRoutineNone};
  rows[0x2e] = kHallProp;
  rows[0x3f] = kHallProp;
  return rows;
}
}  // namespace

KindRoutine kind_routine_fn(uint32_t index) {
  return index < kKindRoutineCount ? kRoutines[index] : nullptr;
}

uint32_t kind_routine_code(uint32_t index) { return obj_code_register(kind_routine_fn(index)); }

// The kinds' owners replace their rows here as their code lands.
const std::array<KindOpsRecord, kNpcKinds> NpcKindTable = rows_of<kNpcKinds>(kNpcDefault);
const std::array<std::array<KindOpsRecord, kStageObjKinds>, 3> StageObjKindTable = {
    class5_rows(), class6_rows(), rows_of<kStageObjKinds>(kStageObjDefault)};
