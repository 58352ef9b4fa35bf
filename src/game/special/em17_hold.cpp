// em17's ties to the player: the lock-on point, the grab point and the player's condition.
#include <cstdint>

#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy_object.h"
#include "game/object/game_object.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle.h"
#include "game/player/character_records.h"
#include "game/player/player_object.h"
#include "game/player/player_states.h"
#include "game/special/em17_layout.h"

namespace {

constexpr uint32_t kLockPoint = 0x80000000;
constexpr uint32_t kChainHolds = 0x20;
constexpr uint8_t kVolumeJoints[kEm17Volumes] = {12, 15, 19, 19, 24, 24, 3, 3, 8, 8};
constexpr uint8_t kPartJoints[kEm17Parts] = {36, 37, 38, 40, 32, 34};
constexpr uint8_t kChainType = 1;
constexpr int32_t kFacing = 0x200;

Vec4 joint_at(const GameObject* o, uint32_t joint) {
  Vec4 at = o->position;
  joint_world_position(o, uint16_t(0x8000 | joint), &at);
  return at;
}
float hdist2(const Vec4& a, const Vec4& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return dx * dx + dz * dz;
}
// The nearest of the part joints to the target, leaving out one (6: none).
uint32_t nearest_part(const Vec4* joints, const Vec4& target, uint32_t skip) {
  float best = 100000.0f * 100000.0f;
  uint32_t at = skip == 0 ? 1 : 0;
  for (uint32_t p = 0; p < kEm17Parts; ++p) {
    if (p == skip) continue;
    const float d = hdist2(joints[p], target);
    if (d < best) {
      best = d;
      at = p;
    }
  }
  return at;
}
bool faces(const GameObject* target, const Vec4& point) {
  const int32_t to = angle_of_points(target->position.x, target->position.z, point.x, point.z);
  return angle_turn_step(to, target->angles.y & 0xfff, kFacing) == 0;
}

}  // namespace

void em17_lockon_update(EnemyObject* e) {
  GameObject* target = e->target.get();
  if (target == nullptr || (e->hit_state & kChainHolds) != 0) return;
  float best = 100000.0f * 100000.0f;
  HitVolume* mark = nullptr;
  for (uint32_t i = 0; i < kEm17Volumes && i < e->hit_volume_count; ++i) {
    HitVolume* v = e->hit_volumes[i].get();
    if (v == nullptr) continue;
    v->flags &= ~kLockPoint;
    const float d = hdist2(joint_at(e, kVolumeJoints[i]), target->position);
    if (d < best) {
      best = d;
      mark = v;
    }
  }
  if (mark != nullptr) mark->flags |= kLockPoint;

  if (target->kind != kChainType) return;
  Em17Layout* l = em17_layout(e);
  if (l == nullptr) return;
  Vec4 joints[kEm17Parts];
  for (uint32_t p = 0; p < kEm17Parts; ++p) joints[p] = joint_at(e, kPartJoints[p]);
  uint32_t part = nearest_part(joints, target->position, kEm17Parts);
  if (!faces(target, joints[part])) {
    const uint32_t other = nearest_part(joints, target->position, part);
    if (faces(target, joints[other])) part = other;
  }
  const uint32_t record = part + (l->work.part_hp[part] < 0 ? 6 : 0);
  const Em17GrabPoints& g = l->grab[record];
  e->grab_joints[0] = e->grab_joints[1] = Em17GrabJoints[record];
  e->grab_tables[0] = e->grab_tables[1] = emu::to_addr(&g.near[0]);
  e->grab_tables[2] = e->grab_tables[3] = emu::to_addr(&g.far[0]);
}

uint8_t em17_target_condition(EnemyObject* e) {
  GameObject* target = e->target.get();
  if (target == nullptr) return 0;
  // The player's state classes, tested in this order, and the condition each gives.
  static constexpr uint8_t kByClass[5][2] = {{7, 1}, {1, 2}, {2, 3}, {8, 6}, {6, 7}};
  const int32_t cls = pl_state_query(target, 0);
  for (const auto& c : kByClass)
    if (cls == c[0]) return c[1];
  if (target->class_id <= 1) {
    const CharacterBlock* b = pl_block_of(target);
    if (b->interact_object.get() != nullptr || b->interact_record != 0) return 4;
    if (b->player_flags & kPlSpecialMode) return 5;
  }
  return 0;
}
