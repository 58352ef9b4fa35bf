/*
 * Aims an enemy at its target, ends a bottomless fall and reads the model's facing; both aiming
 * steps set target_point before they have it measured.
 */
#include "game/enemy/core/kind_common.h"

#include "class/c_model.h"
#include "diag/dbg_output.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/zone_route.h"
#include "game/object/obj_angle_heading.h"

void kind_record_out_of_range(uint32_t i) { DbgReportOnce("enemy kind record out of range", i); }

void kind_target_point_on_target(EnemyObject* e) {
  GameObject* t = e->target.get();
  if (t == nullptr) return;
  e->target_point = &t->position;
  enemy_target_measure(e);
}

void kind_target_point_route(EnemyObject* e) {
  // Null comes back only without a target; the old target_point then stays and is still measured.
  if (const Vec4* p = zone_route_next(e, e->target.get()))
    e->target_point = const_cast<Vec4*>(p);
  enemy_target_measure(e);
}

bool kind_fall_into_pit(EnemyObject* e) {
  // Counting from 0, calls 1 to 239 return false and the 240th ends the fall.
  if (++e->turn_count < kKindPitFrames) return false;
  e->hp = -1;
  act::death_path(e);
  return true;
}

int32_t kind_model_facing(EnemyObject* e) {
  const Model* m = e->model.get();
  if (m == nullptr) return e->angles.y;
  Vec4 ahead;
  model_transform_point(ahead, m->root, Vec4{0.0f, 0.0f, 100.0f, 1.0f});
  return obj_angle_to_point(e, ahead.x, ahead.z);
}
