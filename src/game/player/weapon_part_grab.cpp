// The grab start of a chain weapon and its line test.
#include "class/c_jchain.h"
#include "class/c_model.h"
#include "class/c_motion_services.h"
#include "game/object/collision_sphere.h"
#include "game/object/collision_world.h"
#include "game/object/game_object.h"
#include "game/object/hit_volume.h"
#include "game/part/part.h"
#include "game/player/chain_weapon.h"
#include "game/player/character_records.h"
#include "game/player/player_object.h"
#include "game/player/player_services.h"
#include "game/player/weapon_part.h"
#include "game/player/weapon_part_internal.h"
#include "game/sound/sound_services.h"

namespace {

// Starts a chain grab in stages, each of which can refuse it. grab_may_start only reads state;
// pl_grab_start then sets the lock-on and asks the character type's own test; grab_begin checks
// the line to the object and only then writes the grab fields. After that the kind decides whether
// the chain takes its target at once or a countdown is set instead. The order matters because the
// later stages rely on the part and the object having been checked.
constexpr uint8_t kHookClass = 5;
constexpr uint8_t kHookKind = 0x1e;
constexpr uint8_t kSubKindRelease = 1;
constexpr uint32_t kLockOnRelease = 0x80;
constexpr uint32_t kLockOnFlag100 = 0x100;
constexpr uint8_t kGrabCountdown = 8;
constexpr uint32_t kLineMask = 0x101;
constexpr uint32_t kGrabSound = 0x17000004;

bool grab_test_passes(GameObject* player, GameObject* object) {
  const CharacterTypeRoutines* t = pl_type_routines(player->kind);
  // A character type without a grab test cannot grab: a missing routine counts as a refusal.
  return t != nullptr && t->grab_test != nullptr && t->grab_test(player, object);
}

}  // namespace

namespace weapon_part {

bool grab_may_start(GameObject* player, GameObject* object, uint8_t kind) {
  if (player == nullptr || object == nullptr) return false;
  if (part_of(player) == nullptr) return false;
  if (!(pl_block_of(player)->weapon_flags & kWeaponChain)) return false;
  // A player with a hit recorded cannot start a grab of any kind.
  if (player->hits_taken != 0) return false;
  // Only the hook-point kind demands a particular object; the other kinds accept whatever they are
  // given.
  return kind != kGrabHookPoint || (object->class_id == kHookClass && object->kind == kHookKind);
}

int32_t grab_begin(GameObject* player, GameObject* object, uint8_t kind, uint8_t sub_kind,
                   Mat4* joint, Vec4* points, uint8_t count, uint8_t start) {
  JointChain* chain = pl_weapon_chain_get(player, 0);
  // Both conditions are tested before the first write, so a refusal here leaves the grab fields
  // and chain flags untouched.
  if (chain == nullptr || !pl_weapon_chain_line_clear(player, chain, object, joint)) return 0;

  CharacterBlock* b = pl_block_of(player);
  b->grab_flags |= kGrabbing;
  b->grab_kind = kind;
  b->grab_sub_kind = sub_kind;
  b->hit_stop = 0;
  chain->flags |= kChainVolumesOffWrap;

  if (kind == kGrabHookPoint) {
    // Only sub-kind 1 sets the release bit, whereas the 0x100 bit is cleared for every hook point.
    if (sub_kind == kSubKindRelease) b->lockon_flags |= kLockOnRelease;
    b->lockon_flags &= ~kLockOnFlag100;
  }
  // Hook points and levers get no chain target and no wrapped mark here; they switch off the
  // player's hit volumes and start a countdown of 8.
  if (kind == kGrabHookPoint || kind == kGrabLever) {
    hit_volume_disable_all(player);
    player->countdown = kGrabCountdown;
  } else {
    chain_set_target(chain, object, joint, points, count, start);
    pl_actor(player)->actor_flag_word |= kWrapped;
  }

  // The weapon kind goes into bits 8 to 15: weapon 18 is 0x12 and gives 0x17001204. The shift
  // binds tighter than the bitwise or.
  const uint32_t sound = kGrabSound | uint32_t(b->weapon_kind) << 8;
  const Vec4* at = joint ? &joint->row[3] : &object->position;
  se_request(sound, 0, at, 0, 0, 0, 0);
  return 1;
}

}  // namespace weapon_part

int32_t pl_grab_start(GameObject* player, GameObject* object, uint8_t kind, uint8_t sub_kind,
                      Mat4* joint, Vec4* points, uint8_t count, uint8_t start) {
  if (!weapon_part::grab_may_start(player, object, kind)) return 0;
  // The type's test runs only once the lock-on has been set, so it may rely on it.
  if (!pl_lockon_set(player, object, -1) || !grab_test_passes(player, object)) return 0;
  return weapon_part::grab_begin(player, object, kind, sub_kind, joint, points, count, start);
}

bool pl_weapon_chain_line_clear(GameObject* player, JointChain*, GameObject* object,
                                const Mat4* joint) {
  if (player == nullptr || object == nullptr) return false;
  if (object->class_id != weapon_part::kEnemyClass) return true;
  const Vec4* from = weapon_part::reference_joint(player);
  // An enemy therefore needs a joint: with a null one the grab is always refused, though other
  // objects may do without.
  if (joint == nullptr || from == nullptr) return false;
  const Vec4 a{from->x, from->y, from->z, 1.0f};
  const Vec4 b{joint->row[3].x, joint->row[3].y, joint->row[3].z, 1.0f};
  // Without a collision world only the background test is skipped; the stage objects below are
  // still tested.
  if (CollisionWorld* world = collision_world()) {
    CollisionBody* probe = &world->probe;
    collision_probe_set_start(probe, a);
    collision_probe_set_end(probe, b);
    uint32_t mask = kLineMask;
    Vec4 hit, plane;
    if (collision_segment_test(probe, world, &hit, &plane, &mask) != 0) return false;
  }
  return !collision_objects_segment_test(a, b);
}
