// em17's ties to the player: the lock-on point, the grab point and the player's condition.
#include <cstdint>

#include "class/c_motion.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_object.h"
#include "game/flow/progress.h"
#include "game/object/collision_sphere.h"
#include "game/object/game_object.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle.h"
#include "game/object/object_manager.h"
#include "game/player/character_records.h"
#include "game/player/character_switch.h"
#include "game/player/player_object.h"
#include "game/player/player_states.h"
#include "game/sound/sound_services.h"
#include "game/special/em17_fx.h"
#include "game/special/em17_layout.h"

namespace {

constexpr uint32_t kLockPoint = 0x80000000;
constexpr uint32_t kChainHolds = 0x20;
// Matched by index with the enemy's hit volumes. Where two volumes share a joint, their distances
// are equal and the lower index wins, because only a smaller distance replaces the best.
constexpr uint8_t kVolumeJoints[kEm17Volumes] = {12, 15, 19, 19, 24, 24, 3, 3, 8, 8};
constexpr uint8_t kPartJoints[kEm17Parts] = {36, 37, 38, 40, 32, 34};
constexpr uint8_t kChainType = 1;
// An eighth of the 0x1000 turn, or 45 degrees to either side.
constexpr int32_t kFacing = 0x200;

// Squared and horizontal only: height is ignored, and limits compared with it must be squared too.
float hdist2(const Vec4& a, const Vec4& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return dx * dx + dz * dz;
}
// The nearest of the part joints to the target, leaving out one (6: none).
uint32_t nearest_part(const Vec4* joints, const Vec4& target, uint32_t skip) {
  float best = 100000.0f * 100000.0f;
  // The starting answer must differ from the part left out, so that the result is not that part
  // even when no distance beats the initial best.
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
  // While the chain holds, the lock mark and grab data stay as last set, so they do not jump to
  // another part in the middle of a hold.
  if (target == nullptr || (e->hit_state & kChainHolds) != 0) return;
  float best = 100000.0f * 100000.0f;
  HitVolume* mark = nullptr;
  for (uint32_t i = 0; i < kEm17Volumes && i < e->hit_volume_count; ++i) {
    HitVolume* v = e->hit_volumes[i].get();
    if (v == nullptr) continue;
    // Each volume visited loses its mark before the nearest gets it back below, so at most one of
    // them carries it.
    v->flags &= ~kLockPoint;
    const float d = hdist2(joint_world_point(e, kVolumeJoints[i]), target->position);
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
  for (uint32_t p = 0; p < kEm17Parts; ++p) joints[p] = joint_world_point(e, kPartJoints[p]);
  uint32_t part = nearest_part(joints, target->position, kEm17Parts);
  // The nearest part is kept unless the target faces away from it and towards the second nearest.
  // If it faces neither, the nearest still wins.
  if (!faces(target, joints[part])) {
    const uint32_t other = nearest_part(joints, target->position, part);
    if (faces(target, joints[other])) part = other;
  }
  // Records 0 to 5 are for whole parts and 6 to 11 for the same parts broken: part 2 at -1 hit
  // points uses record 8, while at 0 it still uses 2.
  const uint32_t record = part + (l->work.part_hp[part] < 0 ? 6 : 0);
  const Em17GrabPoints& g = l->grab[record];
  e->grab_joints[0] = e->grab_joints[1] = Em17GrabJoints[record];
  // These are addresses inside the layout, not copies, so the layout must stay in place while the
  // enemy uses them.
  e->grab_tables[0] = e->grab_tables[1] = emu::to_addr(&g.near[0]);
  e->grab_tables[2] = e->grab_tables[3] = emu::to_addr(&g.far[0]);
}

uint8_t em17_target_condition(EnemyObject* e) {
  GameObject* target = e->target.get();
  if (target == nullptr) return 0;
  // The player's state classes, tested in this order, and the condition each gives.
  static constexpr uint8_t kByClass[5][2] = {{7, 1}, {1, 2}, {2, 3}, {8, 6}, {6, 7}};
  // The state class is looked at before the interaction, so a held player can still yield 1 or 6
  // instead of 4, and em17_grab_step relies on those two.
  const int32_t cls = pl_state_query(target, 0);
  for (const auto& c : kByClass)
    if (cls == c[0]) return c[1];
  // The character block is read only for classes 0 and 1; other targets fall through to 0.
  if (target->class_id <= 1) {
    const CharacterBlock* b = pl_block_of(target);
    if (b->interact_object.get() != nullptr || b->interact_record != 0) return 4;
    if (b->player_flags & kPlSpecialMode) return 5;
  }
  return 0;
}

// ---- The hold ----

namespace {

constexpr uint32_t kDefeatFlag = 3073;
constexpr float kGrabReach = 100.0f;
// em17_grab_step writes this into the enemy's no_hit_frames on each step, and release sets it back
// to 0.
constexpr uint8_t kNeverHit = 255;
constexpr uint8_t kReleaseGuard = 120;  // frames the released player cannot be struck

// The struggle's mash counter and frame counter on the player.
uint8_t& mash(GameObject* p) { return static_cast<ActorObject*>(p)->think_state; }
uint16_t& frames(GameObject* p) { return static_cast<ActorObject*>(p)->think_timer; }

bool interacting(GameObject* p) {
  const CharacterBlock* b = pl_block_of(p);
  return b->interact_object.get() != nullptr || b->interact_record != 0;
}

// Checks that the interaction object is still valid and of class 2, kind 0x17 or 0x18, before
// treating it as an enemy. Null tells em17_grab_step to let the player go.
EnemyObject* holder(GameObject* player) {
  GameObject* o = pl_block_of(player)->interact_object.get();
  if (o == nullptr || !obj_is_valid(o) || o->class_id != 2 || (o->kind != 0x17 && o->kind != 0x18))
    return nullptr;
  return enemy_of(o);
}

// The motions of a character type in which the struggle does not advance the player's motion.
bool held_motion(const GameObject* p, uint8_t motion) {
  static constexpr uint8_t kType0[] = {0xa5, 0x9f, 0xa3}, kType1[] = {0x99, 0x9f, 0xa3},
                           kType3[] = {0x98, 0xa2};
  // A generic lambda, because the lists differ in length and are passed as arrays.
  const auto in = [&](const auto& list) {
    for (uint8_t m : list)
      if (m == motion) return true;
    return false;
  };
  switch (p->kind) {
    case 0:
      return in(kType0);
    case 1:
      return in(kType1);
    case 3:
      return in(kType3);
    default:
      return false;
  }
}

void joint_debris(GameObject* player, uint8_t mode) {
  for (uint32_t j = 0; j <= 21; ++j) em17fx_spawn_b22(player, joint_world_point(player, j), mode);
}

int32_t release(GameObject* player, EnemyObject* e, bool sound) {
  if (sound) {
    // The character type goes into bits 8 and up of the sound number: kind 3 requests 0x4000304.
    const Vec4 at = joint_world_point(player, 12);
    se_request(0x4000004 | uint32_t(player->kind) << 8, 0, &at, 0, 0, 0, 0);
  }
  pl_costume_textures(player, 0);
  player->sphere_flags &= ~kSphereOff;
  pl_block_of(player)->invuln_timer = kReleaseGuard;
  pl_interact_end(player, 0);
  // The enemy is null when the holder has vanished; then only the player's side is undone.
  if (e != nullptr) e->no_hit_frames = 0;
  return 1;
}

int32_t grab_step(GameObject* player) { return em17_grab_step(player); }

uint32_t grab_record() {
  // The static registers the routine on the first call only; later grabs reuse the same record.
  static const uint32_t record = pl_interact_routine_add(grab_step);
  return record;
}

}  // namespace

int32_t em17_grab_start(GameObject* part) {
  GameObject* o = obj_find(2, 0x17, 0);
  if (o == nullptr) o = obj_find(2, 0x18, 0);
  // Either kind will do, 0x17 being preferred. An enemy in routine 2 or 3 cannot start a grab.
  if (o == nullptr || o->routine == 2 || o->routine == 3) return 0;
  EnemyObject* e = enemy_of(o);
  GameObject* target = e->target.get();
  Em17Layout* l = em17_layout(e);
  if (target == nullptr || l == nullptr || target->class_id > 1) return 0;
  if (em17_target_condition(e) == 5) return 0;
  // The limit itself is out of reach: offsets of 60 and 80 give 10000, which is refused.
  if (hdist2(target->position, part->position) >= kGrabReach * kGrabReach) return 0;
  if (l->work.throw_state == 2 || interacting(target)) return 0;
  // A player who refuses the interaction (busy or invulnerable) is not held.
  if (!pl_interact_begin(target, e, grab_record(), true)) return 0;
  // The effect and the throw state come only after the interaction is accepted, so a refusal
  // leaves both untouched.
  em17fx_spawn_a2(target);
  l->work.throw_state = 1;
  return 1;
}

// Returns 0 while the hold goes on and release's 1 when it is over. The player's sub_state runs
// from set-up (0) through struggle (1), break-out start (2) and break-out motion (3) to release
// (4).
int32_t em17_grab_step(GameObject* player) {
  EnemyObject* e = holder(player);
  if (e == nullptr) return release(player, nullptr, true);
  // Renewed on each step so that it cannot run out during the hold.
  e->no_hit_frames = kNeverHit;
  if (game_flag_test(kDefeatFlag)) return release(player, e, false);
  switch (player->sub_state) {
    case 0:
      player->sub_state = 1;
      player->parameter = 0;
      mash(player) = 0;
      frames(player) = 0;
      pl_costume_textures(player, 1);
      [[fallthrough]];
    case 1: {
      const bool pressed = pl_block_of(player)->input_pressed != 0;
      // Counts updates with new input, not separate buttons. Each tenth one raises parameter and
      // clears the counter, so the eight rounds needed below take 80 such updates.
      if (pressed && ++mash(player) > 9) {
        ++player->parameter;
        mash(player) = 0;
      }
      if (pressed) {
        // Input also drives the player's motion forward, except in the listed held motions, in
        // conditions 1 and 6, or when the controller's 0x2 flag is set.
        const MotionController* c = player->motion_links.motion_current.get();
        const uint8_t cond = em17_target_condition(e);
        if (c != nullptr && !held_motion(player, c->motion) && cond != 1 && cond != 6 &&
            (c->flags & 0x2) == 0)
          act::motion_advance(player);
        const Vec4 at = joint_world_point(player, 12);
        se_request(0x42001702, int32_t(emu::to_addr(e)), &at, 0, 0, 0, 0);
        joint_debris(player, 0);
        if (player->parameter > 7) player->sub_state = 2;
      }
      // A player who does not struggle is let go as well: counting from 0, the 602nd update moves
      // on to the same break-out.
      if (frames(player)++ > 600) player->sub_state = 2;
      return 0;
    }
    case 2:
      player->sub_state = 3;
      act::motion_start(player, 0x94, 8, 0, 0x40);
      em17fx_spawn_a3_plain(player);
      // The struggle's frame counter is reused to time the break-out motion, so it must restart
      // here.
      frames(player) = 0;
      return 0;
    case 3:
      // The equality makes the burst happen once, on the 17th update of the motion.
      if (frames(player)++ == 16) {
        joint_debris(player, 1);
        em17fx_spawn_a3(player);
      }
      if (act::motion_advance(player)) player->sub_state = 4;
      return 0;
    // Reached on the step after the motion ends; this release plays the sound.
    default:
      return release(player, e, true);
  }
}
