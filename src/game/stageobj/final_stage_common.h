#pragma once
// The small steps the final stage's kinds share: their work area, their joints, the set-up
// every one of them starts with and the part sets they show.
#include <initializer_list>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_system.h"
#include "game/object/game_object.h"
#include "game/stageobj/model_parts.h"
#include "game/stageobj/stage_kinds.h"

namespace final_stage {

template <typename W>
W* work_of(GameObject* o) {
  return reinterpret_cast<W*>(o->extra_work.get());
}
inline ModelJoint* joint(GameObject* o, uint32_t j) {
  Model* m = o->model.get();
  return m != nullptr && j < m->joint_count ? model_joint(m, j) : nullptr;
}
// The joint's rotation from its three angles; its translation stays.
inline void rebuild(ModelJoint* j) {
  calc_rot_matrix3_xyz(j->local, AngleVec{j->angles[0], j->angles[1], j->angles[2]});
}
// Routine 1, flags 0x6, the kind bytes cleared, the model's light colours reset.
inline void init(GameObject* o) {
  sobj_standard_init(o);
  o->state = o->sub_state = o->parameter = o->step = 0;
  if (Model* m = o->model.get()) model_reset_light_colours(m);
}
// Shows only the listed parts.
inline void show_only(GameObject* o, std::initializer_list<uint32_t> parts) {
  Model* m = o->model.get();
  if (m == nullptr) return;
  for (uint32_t p = 0; p < m->part_count; ++p) {
    bool shown = false;
    for (uint32_t q : parts) shown = shown || q == p;
    npc_part_show(m, p, shown);
  }
}
// A value in [0, 1] from the float table, drawn by the general in-place generator.
inline float table_draw() { return frand_value(frand_step(g_System.fast_random[0])); }

}  // namespace final_stage
