// The tests that admit or exclude an enemy, the facing test, the count of enemies near the
// player and kind sb03's follow choice.
#include <cmath>
#include <cstdlib>

#include "class/c_model.h"
#include "class/c_motion_services.h"
#include "game/object/collision_world.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/player/sb_target.h"
#include "game/player/sb_work.h"
#include "game/player/sb_world.h"

namespace {

// Tests single enemies for a companion and writes the results its targeting works from. The small
// predicates at the top feed the larger tests, so a change to what counts as live or flying
// reaches the exclusion, the air test and the count alike. Two functions write to the companion's
// tail: the count sets near_enemies and lone_enemy, and sb_target_ally sets the target, its route
// point and the angle. Both leave the tail as it was when there is no player.
constexpr uint8_t kStateDying = 4;
constexpr uint32_t kLineMask = 0x10100;
constexpr uint32_t kEyeJoint = 12;
constexpr int32_t kFaceStep = 512;
constexpr int32_t kFaceMin = 1423, kFaceMax = 2672;
constexpr float kAirMinFlat = 400.0f;
constexpr float kAirMinRise = 200.0f;
constexpr float kPreferRise = 200.0f;
constexpr uint8_t kHpTable[9] = {1, 0, 0, 1, 0, 0, 1, 0, 0};

}  // namespace

bool sb_enemy_live(const GameObject* e) {
  return e->routine == kRoutineMain && e->state != kStateDying;
}

// Kinds 33 to 36 count as flying only while their sub is 1; kind 41 always does.
bool sb_enemy_flying(const GameObject* e) {
  return (e->kind >= 33 && e->kind <= 36 && e->sub == 1) || e->kind == 41;
}

const Vec4& sb_eye_point(const GameObject* o) {
  // The result refers into the model's matrix, or to the object's position when the joint has no
  // matrix, so it follows later changes and must not outlive either.
  if (const Mat4* j = model_world_matrix(o->model.get(), kEyeJoint)) return j->row[3];
  return o->position;
}

bool sb_line_clear(const GameObject* from, const Vec4& to) {
  CollisionWorld* world = collision_world();
  // With no collision world nothing can block the line. The probe belongs to the world and is
  // shared, so both ends are set anew before each test.
  if (world == nullptr) return true;
  CollisionBody* body = &world->probe;
  collision_probe_set_start(body, sb_eye_point(from));
  collision_probe_set_end(body, to);
  Vec4 hit, plane;
  uint32_t mask = kLineMask;
  return collision_segment_test(body, world, &hit, &plane, &mask) == 0;
}

float sb_distance(const GameObject* a, const GameObject* b) {
  return calc_vec_distance(a->position, b->position);
}

uint8_t sb_facing_test(GameObject* o, GameObject* other) {
  const int32_t a = obj_angle_to_point(o, other->position.x, other->position.z);
  if (obj_turn_step(o, a, kFaceStep) != 0) return 0;
  // Both yaws as plain values 0-4095: the difference is not wrapped.
  const int32_t d = std::abs(int32_t(other->angles.y & 0xfff) - int32_t(o->angles.y & 0xfff));
  // The band lies around half a turn, 2048: yaws 100 and 2148 differ by 2048 and give 1. Going
  // without the wrap costs almost nothing, as d and 4096 - d fall in the band together, except
  // 1423 and 2673.
  return d >= kFaceMin && d <= kFaceMax ? 1 : 2;
}

bool sb_air_target_test(GameObject* self, GameObject* enemy) {
  if (self->routine == kRoutineEnd || self->routine == kRoutineFree) return false;
  if (self->routine == kRoutineMain && self->state == kStateDying) return false;
  // The class is tested first because the player may be self and has no companion tail to read.
  if (self->class_id == kSbClass && sb_of(self)->sb.no_air_timer != 0) return false;
  if (enemy->class_id != kSbEnemyClass || !sb_enemy_flying(enemy)) return false;
  const float dx = enemy->position.x - self->position.x, dz = enemy->position.z - self->position.z;
  const float dy = enemy->position.y - self->position.y;
  if (sb_distance(self, enemy) > kSbViewLimit) return false;
  // A flat distance of 500 with a height difference of 250 passes; a difference of 150 fails,
  // above or below.
  if (std::sqrt(dx * dx + dz * dz) < kAirMinFlat || std::fabs(dy) < kAirMinRise) return false;
  return sb_facing_test(self, enemy) != 0;
}

bool sb_enemy_excluded(GameObject* o, GameObject* enemy) {
  SbWork* w = sb_of(o);
  // This case returns before the live test, so a false here does not mean that the candidate is
  // alive.
  if (w->kind == 3 && w->sub == 1) return enemy == o || enemy->kind == 4 || enemy->kind == 6;
  if (!sb_enemy_live(enemy) || enemy->kind == kSbKindNeverChosen ||
      enemy->kind == kSbKindNeverConsidered)
    return true;
  // The preference excludes other kinds only while a live enemy of the preferred kind is listed,
  // at whatever distance. Once none is left, the others are admitted again.
  if (w->kind == 2 && std::fabs(enemy->position.y - w->position.y) <= kPreferRise &&
      w->sb.prefer_on == 1 && enemy->kind != w->sb.prefer_kind) {
    bool prefer_live = false;
    sb_for_each_in(kSbEnemyClass, [&](GameObject* e) {
      prefer_live = e->kind == w->sb.prefer_kind && sb_enemy_live(e);
      return prefer_live;
    });
    if (prefer_live) return true;
  }
  return false;
}

int32_t sb_enemy_count_near_player(GameObject* o, float range) {
  SbWork* w = sb_of(o);
  GameObject* player = obj_player();
  const int32_t list = obj_list_of(kSbEnemyClass);
  // These exits keep the last near_enemies and lone_enemy. The returned 0 is also a valid index,
  // so a caller cannot tell the two apart.
  if (w->sb.retarget_count != 0 || player == nullptr || list < 0 || !obj_manager()->head[list])
    return 0;
  uint32_t near = 0;
  sb_for_each_in(kSbEnemyClass, [&](GameObject* e) {
    if (sb_enemy_live(e) && e->kind != kSbKindNeverConsidered &&
        sb_distance(e, player) < (sb_enemy_flying(e) ? kSbViewLimit : range))
      ++near;
    return false;
  });
  // Clamped because the field is a byte: 300 would otherwise be stored as 44.
  w->sb.near_enemies = uint8_t(near > 255 ? 255 : near);
  const auto* pa = static_cast<const ActorObject*>(player);
  const int32_t row = pa->hp >= pa->hp_max / 2 ? 0 : pa->hp >= pa->hp_max / 10 * 3 ? 1 : 2;
  // With 40 of 100 HP the row is 1, and two enemies give column 1, so the index is 4. No enemy and
  // one enemy share column 0, which is why lone_enemy tests for zero separately.
  const int32_t index = row * 3 + (near >= 3 ? 2 : near == 2 ? 1 : 0);
  w->sb.lone_enemy = near == 0 ? 0 : kHpTable[index];
  return index;
}

void sb_target_ally(GameObject* o) {
  SbWork* w = sb_of(o);
  GameObject* player = obj_player();
  if (player == nullptr) return;
  w->sb.enemy_ready = 1;
  w->sb.player_dist = sb_distance(player, w);
  // The player is set as target first and stays so unless the ally replaces it below. Without a
  // route point goal_angle keeps its old value.
  w->target = player;
  const Vec4* p = sb_zone_route_next(w, player);
  w->target_point = const_cast<Vec4*>(p);
  if (p) w->sb.goal_angle = uint16_t(obj_angle_to_point(w, p->x, p->z));
  w->sb.enemy = player;
  GameObject* ally = nullptr;
  // Skipping goes by kind, not by identity: a caller of kind 3 passes over itself this way.
  sb_for_each_in(kSbClass, [&](GameObject* c) {
    if (c->kind == 3 || c->kind == 4 || c->kind == 6) return false;
    ally = c;
    return true;
  });
  w->sb.ally = ally;
  w->sb.ally_dist = ally ? sb_distance(ally, w) : 0.0f;
  // Only the target, its point and the angle move to the ally; enemy and player_dist still refer
  // to the player.
  if (w->sb.follow_ally == 1 && ally) {
    w->target = ally;
    const Vec4* q = sb_zone_route_next(w, ally);
    w->target_point = const_cast<Vec4*>(q);
    if (q) w->sb.goal_angle = uint16_t(obj_angle_to_point(w, q->x, q->z));
  }
}
