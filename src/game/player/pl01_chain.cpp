// The chain-weapon character's chain: launched at the locked grapple point, let go, the hold
// ended or broken from outside, the hold bits dropped, the spring profile, and the marks.
#include "class/c_jchain.h"
#include "class/c_model.h"
#include "class/c_motion.h"
#include "game/object/collision_sphere.h"
#include "game/player/chain_weapon.h"
#include "game/player/character_records.h"
#include "game/player/pl01_state.h"
#include "game/player/player_actions.h"
#include "game/player/player_object.h"
#include "game/player/player_services.h"
#include "game/player/player_states.h"
#include "game/player/weapon_part.h"
#include "game/sound/sound_services.h"

namespace {

constexpr uint32_t kShootFrames = 6;
constexpr uint32_t kCollideChainOut = 0x3;
constexpr uint32_t kSphereChainOut = 0x1;
constexpr uint32_t kHitStateChainOut = 0x2;
constexpr uint32_t kMotionStatusChain = 0x2;
constexpr uint32_t kActChainReleased = 0x20;
constexpr uint32_t kLockEnemyPoint = 0x800;
constexpr uint32_t kLandSound = 0x305080f;
constexpr uint32_t kLandSoundJoint = 8;
constexpr int32_t kSphereJointLaunched = 1;
constexpr int32_t kSphereJointBody = 16;

// Springs of links 1 to 9 in order, falling toward the far end; the tip has its own value below.
constexpr float kSpringProfile[] = {0.65f, 0.55f, 0.45f, 0.35f, 0.25f, 0.15f, 0.07f, 0.05f, 0.01f};
constexpr float kSpringProfileTip = 0.01f;

void motion_status_set(GameObject* player) {
  if (MotionController* c = player->motion_links.motion.get()) c->status |= kMotionStatusChain;
}

// Step 1 of the hold end: the chain detached and the body sphere back.
void hold_bits_clear(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  pl_weapon_chain_detach(player);
  b->collide_flags &= ~kCollideChainOut;
  player->sphere_flags &= ~kSphereChainOut;
  b->hit_state &= ~kHitStateChainOut;
  collision_sphere_set(player, 0, b->coll_spheres[0], kSphereJointBody);
}

// The point types of the grapple points whose jumps fall faster.
bool heavy_point(uint8_t type) { return type == 2 || type == 5 || type == 6; }

}  // namespace

// Shoots the chain and marks it as out in the collide, sphere and hit-state flags. Any bit added
// here also needs clearing in hold_bits_clear, or it would outlast the hold.
void pl01_chain_launch(GameObject* player) {
  if (player == nullptr) return;
  CharacterBlock* b = pl_block_of(player);
  pl_weapon_chain_shoot(player, kShootFrames);
  b->collide_flags |= kCollideChainOut;
  player->sphere_flags |= kSphereChainOut;
  b->hit_state |= kHitStateChainOut;
  b->chain_set = 1;
  motion_status_set(player);
  collision_sphere_set(player, 0, b->coll_spheres[1], kSphereJointLaunched);
  // The gravity follows the grapple point's type: -1.0 for types 2, 5 and 6, otherwise -0.6.
  // Without a valid lock target the previous value stays.
  if (pl_lockon_target_valid(player))
    if (Pl01State* s = pl01_state()) s->gravity = heavy_point(b->grab_sub_kind) ? -1.0f : -0.6f;
}

// Only lets the chain go. The chain-out bits and the launched sphere stay until
// pl01_chain_hold_end or pl_release_chain_hold clears them.
void pl01_chain_free(GameObject* player) {
  if (player == nullptr) return;
  motion_status_set(player);
  if (JointChain* c = pl_weapon_chain_get(player, 0)) chain_release(c);
}

// With land at 0 this only clears the hold; otherwise it also plays the landing sound and moves
// the player to the stored landing point.
void pl01_chain_hold_end(GameObject* player, int32_t land) {
  if (player == nullptr) return;
  hold_bits_clear(player);
  if (land == 0) return;
  const Mat4* joint = model_world_matrix(player->model.get(), kLandSoundJoint);
  // The sound is requested before the player is moved, so its fallback position is where the
  // player was, not the landing point. The fallback serves when joint 8 has no matrix.
  se_request(kLandSound, 0, joint ? &joint->row[3] : &player->position, 0, 0, 0, 0);
  if (const Pl01State* s = pl01_state()) {
    player->position = s->land_point;
    player->position.w = 1.0f;
  }
  player->angles.x = 0;
}

// Breaks a hold at once, without landing sound or move. Only kind 1 has a chain to let go, but the
// state word is reset for every non-null object.
void pl_release_chain_hold(GameObject* object) {
  if (object == nullptr) return;
  if (object->kind == 1) {
    motion_status_set(object);
    if (JointChain* c = pl_weapon_chain_get(object, 0)) chain_release(c);
    hold_bits_clear(object);
  }
  pl_state_word_set(object, 0);
}

// Returns 1 and writes the point only when the lock has its enemy-point flag and the state exists;
// on 0 the caller's vector is untouched.
int32_t pl01_special_point(GameObject* object, Vec4* out) {
  if (object == nullptr || object->kind != 1) return 0;
  if (!(pl_block_of(object)->lockon_flags & kLockEnemyPoint)) return 0;
  const Pl01State* s = pl01_state();
  if (s == nullptr || out == nullptr) return 0;
  *out = s->enemy_point;
  return 1;
}

void pl_weapon_chain_release(GameObject* player) {
  if (player == nullptr) return;
  CharacterBlock* b = pl_block_of(player);
  // Set for every weapon, even one that has no case in the switch below.
  b->action_flags[0] |= kActChainReleased;
  JointChain* c0 = pl_weapon_chain_get(player, 0);
  switch (b->weapon_kind) {
    case 16:
    case 27:
      // The mask covers 0x20000, which the other weapons also clear, plus 0x80000, 0x200000 and
      // 0x400000.
      if (c0) c0->flags &= ~0x6a0000u;
      break;
    case 17:
      if (c0) c0->flags &= ~0x20000u;
      // Weapon 17 also blends its springs back to the profile over one frame; the call handles a
      // missing chain itself.
      pl01_chain_spring_profile(player, 1);
      break;
    case 18:
      if (c0) c0->flags &= ~0x20000u;
      break;
    case 21:
      if (c0) c0->flags &= ~0x20000u;
      if (JointChain* c1 = pl_weapon_chain_get(player, 1)) c1->flags &= ~0x20000u;
      break;
    default:
      break;
  }
}

void pl01_chain_spring_profile(GameObject* character, int32_t frames) {
  JointChain* c = character ? pl_weapon_chain_get(character, 0) : nullptr;
  if (c == nullptr) return;
  // Links count from 1 and the table from 0, so link 1 takes 0.65 and link 9 takes 0.01. Raising
  // the link count needs more table entries.
  for (int32_t link = 1; link <= 9; ++link)
    chain_blend_spring(c, link, kSpringProfile[link - 1], uint32_t(frames));
  chain_blend_spring(c, kChainTip, kSpringProfileTip, uint32_t(frames));
}

// The chain weapon's release (in the chain code) knows this profile by its shared name.
void pl_chain_spring_profile(GameObject* character, int32_t frames) {
  pl01_chain_spring_profile(character, frames);
}

void pl01_mark_set(uint8_t value, uint32_t bit, int32_t on) {
  Pl01State* s = pl01_state();
  // Bits from 8 up are refused, since the marks are masked as one byte; bit 1, for example, gives
  // mask 0x02.
  if (s == nullptr || bit >= 8) return;
  if (on != 0)
    s->mark_bits |= uint8_t(1u << bit);
  else
    s->mark_bits &= uint8_t(~(1u << bit));
  // The value is stored when a mark is switched off as well as on.
  s->mark_values[bit] = value;
}
