// The chain throws at the lock-on target: a shoot at its centre, a pull at its reference joint and
// a grab at its grab point. Each measures its length its own way and ends the same way.
#include <algorithm>

#include "class/c_jchain.h"
#include "class/c_model.h"
#include "game/enemy/enemy_services.h"
#include "game/object/game_object.h"
#include "game/object/hit_volume.h"
#include "game/part/part.h"
#include "game/player/chain_weapon.h"
#include "game/player/character_records.h"
#include "game/player/player_services.h"
#include "game/player/weapon_part.h"
#include "game/player/weapon_part_internal.h"

namespace {

constexpr uint8_t kBodyPointRef = 2;  // the entry refers to a point
constexpr uint8_t kBodyPointOwn = 5;  // the entry holds one
constexpr float kBodyRefReach = 200.0f;
constexpr float kBodyOwnReach = 230.0f;
constexpr float kShootShortest = 1.0f;
constexpr float kShootScale = 0.5f;
constexpr uint8_t kShortPullWeapon = 18;
constexpr float kShortPullScale = 0.1f;
constexpr float kPullScale = 0.5f;
constexpr float kGrabScale = 0.25f;
constexpr uint8_t kThrowCountdown = 8;

// An enemy's current body entry: its extra work starts with the enemy's record, whose index names
// the entry of its table. Null for other objects and for enemies without a table.
const EnemyBodyEntry* body_entry(GameObject* target) {
  if (target->class_id != weapon_part::kEnemyClass || !target->extra_work) return nullptr;
  const auto* r = reinterpret_cast<const EnemyRecord*>(target->extra_work.get());
  return r->body_entries ? r->body_entries.get() + r->body_index : nullptr;
}

float body_length(float distance, float reach) {
  return std::max((distance - reach) * kShootScale, kShootShortest);
}

float shoot_length(GameObject* target, const JointChain* chain, const Vec4& joint) {
  if (const EnemyBodyEntry* e = body_entry(target)) {
    if (e->kind == kBodyPointRef && e->point_ref != 0)
      return body_length(calc_vec_distance(target->position, *emu::to_ptr<Vec4>(e->point_ref)),
                         kBodyRefReach);
    if (e->kind == kBodyPointOwn) {
      const Vec4 p{e->point[0], e->point[1], e->point[2], e->point[3]};
      return body_length(calc_vec_distance(target->position, p), kBodyOwnReach);
    }
  }
  return pl_chain_root_distance(chain, joint) * kShootScale;
}

}  // namespace

namespace weapon_part {

int32_t throw_at(GameObject* player, GameObject* target, Throw kind, uint32_t frames) {
  if (player == nullptr || target == nullptr) return 0;
  PartObject* part = part_of(player);
  JointChain* chain = pl_weapon_chain_get(player, 0);
  Vec4* joint = reference_joint(target);
  if (part == nullptr || chain == nullptr || joint == nullptr) return 0;

  Vec4* point = joint;
  float length = 0.0f;
  switch (kind) {
    case Throw::kShoot:
      length = shoot_length(target, chain, *joint);
      break;
    case Throw::kPull: {
      const bool short_pull = pl_block_of(player)->weapon_kind == kShortPullWeapon;
      length = pl_chain_root_distance(chain, *joint) * (short_pull ? kShortPullScale : kPullScale);
      frames = 0;
      break;
    }
    case Throw::kGrab:
      // The grab point heads the target's extra work; without one there is nothing to aim at.
      if (!target->extra_work) return 0;
      point = reinterpret_cast<Vec4*>(target->extra_work.get());
      length = pl_chain_root_distance(chain, *point) * kGrabScale;
      break;
  }

  chain_pull_to(chain, point, frames, length);
  if (kind != Throw::kPull) part->attack_latch = part->attack_found = 0;
  hit_volume_disable_all(player);
  player->countdown = kThrowCountdown;
  return 1;
}

}  // namespace weapon_part

namespace {

int32_t throw_at_lockon(GameObject* player, weapon_part::Throw kind, uint32_t frames) {
  if (player == nullptr || !pl_lockon_target_valid(player)) return 0;
  return weapon_part::throw_at(player, pl_block_of(player)->lockon_target.get(), kind, frames);
}

}  // namespace

int32_t pl_weapon_chain_shoot(GameObject* player, uint32_t frames) {
  return throw_at_lockon(player, weapon_part::Throw::kShoot, frames);
}

int32_t pl_weapon_chain_pull(GameObject* player) {
  return throw_at_lockon(player, weapon_part::Throw::kPull, 0);
}

int32_t pl_weapon_chain_grab(GameObject* player, uint32_t frames) {
  return throw_at_lockon(player, weapon_part::Throw::kGrab, frames);
}
