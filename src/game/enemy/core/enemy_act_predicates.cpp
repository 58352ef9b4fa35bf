// The small tests the think routines ask: lines of sight and walls, where the target stands, and
// the nearest object a room character can fight.
#include "base/calc.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_object.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/object/targeting.h"
#include "game/player/character_records.h"

namespace {

constexpr uint16_t kJointTranslation = 0x8000;
constexpr int32_t kFacingWindow = 1024;
constexpr uint32_t kPlayerFlagged = 0x1;
constexpr uint8_t kEnemyClass = 2;
// The same bit as kObjCameraTest: an object that loses that flag also stops being a candidate in
// enemy_find_nearest.
constexpr uint16_t kObjAttackable = kObjCameraTest;

// Joint 0's world position, or the position without a model.
Vec4 joint0(const GameObject* o) {
  Vec4 at = o->position;
  if (o->model.get() != nullptr) joint_world_position(o, kJointTranslation, &at);
  return at;
}

bool segment_blocked(const Vec4& from, const Vec4& to) {
  return enemy_segment_blocked(from, to, 0) != 0;
}

bool attackable(const GameObject* o) {
  // The class test has to pass before the cast below, which is only valid for an EnemyObject. A
  // target_level of 0 also rules the object out.
  if (o == nullptr || o->class_id != kEnemyClass || !(o->flags & kObjAttackable)) return false;
  return static_cast<const EnemyObject*>(o)->target_level != 0;
}

}  // namespace

int32_t enemy_segment_blocked(const Vec4& from, const Vec4& to, uint32_t classes) {
  CollisionWorld* world = collision_world();
  // Without a collision world nothing blocks, so sight lines and wall probes both come out clear.
  if (world == nullptr) return 0;
  // The probe belongs to the world and is reused, so both ends are set again for each test.
  CollisionBody* body = &world->probe;
  collision_probe_set_start(body, from);
  collision_probe_set_end(body, to);
  if (classes != 0) collision_set_mask(body, classes);
  return collision_segment_blocked(body, world) ? 1 : 0;
}

int32_t enemy_los_blocked(GameObject* o) {
  const GameObject* target = enemy_of(o)->target.get();
  if (target == nullptr) return 0;
  return segment_blocked(joint0(o), joint0(target)) ? 1 : 0;
}

int32_t enemy_probe_wall(const Vec4& point, int16_t angle, float length) {
  // Starts as a copy of point, since the helper moves it in place by length along z, turned by
  // angle.
  Vec4 end = point;
  obj_offset_rotated(end, Vec4{0.0f, 0.0f, length, 1.0f}, angle);
  return segment_blocked(point, end) ? 1 : 0;
}

int32_t enemy_target_ahead(GameObject* o) {
  const Vec4* point = enemy_of(o)->target_point.get();
  if (point == nullptr) return 0;
  return obj_turn_step_to_point(o, point->x, point->z, kFacingWindow) != 0 ? 1 : 0;
}

int32_t enemy_target_is_player_flagged(GameObject* o) {
  GameObject* player = obj_player();
  if (player == nullptr || enemy_of(o)->target.get() != player) return 0;
  return (pl_block_of(player)->player_flags & kPlayerFlagged) ? 1 : 0;
}

int32_t enemy_target_dead(GameObject* o) {
  GameObject* target = enemy_of(o)->target.get();
  // No target counts as dead. For a target, hp must be below 0: hp 0 is still alive, -1 is dead.
  // The cast needs targets to be ActorObjects.
  return target == nullptr || static_cast<ActorObject*>(target)->hp < 0 ? 1 : 0;
}

GameObject* enemy_find_nearest(GameObject* o, int32_t mode) {
  const TargetTable* table = target_table();
  GameObject* best = nullptr;
  float best_distance = 0.0f;
  // Capped at kTargetEngagedEnemies so that a larger count can't index past the table.
  const uint32_t count = table->engaged_enemy_count < kTargetEngagedEnemies
                             ? table->engaged_enemy_count
                             : kTargetEngagedEnemies;
  for (uint32_t i = 0; i < count; ++i) {
    GameObject* c = table->engaged_enemies[i].get();
    if (c == o || !attackable(c)) continue;
    // Table order decides here, with no distance measured.
    if (mode == 0) return c;
    if (mode == 2 && obj_turn_step_to_point(o, c->position.x, c->position.z, kFacingWindow) != 0)
      continue;
    const float d = calc_vec_distance(o->position, c->position);
    // best_distance starts at 0, which no distance can beat, so the null test admits the first
    // candidate. The strict comparison keeps the earlier entry on a tie: distances 5, 3, 3 give
    // the second.
    if (best == nullptr || d < best_distance) {
      best = c;
      best_distance = d;
    }
  }
  return best;
}

int32_t enemy_damage_none(GameObject*, int32_t) { return 0; }
