// The player's weapon part: finding it and its chains, the chain operations on chain 0, the weapon
// mode and action, and the part's kind signal and re-placement.
#include "class/c_jchain.h"
#include "class/c_model.h"
#include "game/object/game_object.h"
#include "game/object/object_code.h"
#include "game/object/object_descriptor.h"
#include "game/part/part.h"
#include "game/part/part_kinds.h"
#include "game/player/chain_weapon.h"
#include "game/player/character_records.h"
#include "game/player/player_object.h"
#include "game/player/player_services.h"
#include "game/player/weapon_part.h"
#include "game/player/weapon_part_internal.h"

namespace {

// Finds the chain records of the player's current weapon part and applies the chain operations to
// them. Each operation goes through pl_weapon_chain_get, which answers null when the character,
// the part or the record does not fit, and the operation then does nothing. The part is looked up
// anew on every call from the weapon kind in the character block, so no pointer is kept across a
// weapon change. Re-placement takes two steps: a request sets a flag in the block, and
// pl_weapon_resync clears it once the part has been placed.
constexpr uint8_t kChainCharacter = 1;
constexpr uint8_t kTwoChainWeapon = 21;  // steps its second chain with the first
constexpr uint32_t kLockOnChain = 0x8;

// How many chain records the part's extra work holds.
uint32_t chain_records(const GameObject* part) {
  const ObjectDescriptor* d = obj_descriptor_find(part->class_id, part->kind);
  // The division drops a remainder too small for a whole record. Without a descriptor the count is
  // 0, which makes every index invalid.
  return d ? d->extra_size / uint32_t(sizeof(JointChain)) : 0;
}

uint8_t action_code_of(uint8_t weapon_type) {
  switch (weapon_type) {
    case 7:
      return 105;
    case 8:
      return 107;
    case 9:
      return 109;
    default:
      return 155;
  }
}

}  // namespace

namespace weapon_part {

PartObject* part_of(GameObject* player) {
  if (player == nullptr) return nullptr;
  // The kind comes from the character block, so the result follows weapon_kind as soon as that
  // changes.
  return part_find(player, pl_block_of(player)->weapon_kind, 0);
}

// Points at the translation row inside joint 0's matrix, not at a copy; null when the model has no
// such matrix. The object itself must not be null.
Vec4* reference_joint(GameObject* object) {
  Mat4* w = model_world_matrix(object->model.get(), 0);
  return w != nullptr ? &w->row[3] : nullptr;
}

}  // namespace weapon_part

JointChain* pl_weapon_chain_get(GameObject* player, int32_t i) {
  // A negative index has to be refused here, since the unsigned comparison below would otherwise
  // see it as a huge number.
  if (player == nullptr || player->kind != kChainCharacter || i < 0) return nullptr;
  PartObject* part = weapon_part::part_of(player);
  if (part == nullptr || !part->extra_work) return nullptr;
  if (uint32_t(i) >= chain_records(part)) return nullptr;
  return reinterpret_cast<JointChain*>(part->extra_work.get()) + i;
}

// The chain is not tested for null, so callers check the result of pl_weapon_chain_get first.
float pl_chain_root_distance(const JointChain* chain, const Vec4& point) {
  return calc_vec_distance(chain->joints[chain->first].position, point);
}

int32_t pl_weapon_mode(GameObject* player) {
  if (player == nullptr) return -1;
  const uint32_t flags = pl_block_of(player)->weapon_flags;
  // The mode flag counts only together with the chain flag; alone it still gives -1.
  if (!(flags & kWeaponChain)) return -1;
  return (flags & kWeaponChainMode) ? 1 : 0;
}

void pl_weapon_chain_reset(GameObject* player) {
  if (JointChain* chain = pl_weapon_chain_get(player, 0)) chain_wrap_start(chain);
}

void pl_weapon_chain_attach(GameObject* player, Vec4* points, uint8_t count) {
  if (JointChain* chain = pl_weapon_chain_get(player, 0)) chain_wrap_path(chain, points, count);
}

void pl_weapon_chain_hook(GameObject* player, GameObject* target, Mat4* target_matrix, Vec4* points,
                          uint8_t count) {
  JointChain* chain = pl_weapon_chain_get(player, 0);
  if (chain == nullptr) return;
  // The last argument is the start value that grab_begin takes from its caller; a hook always
  // passes 0.
  chain_set_target(chain, target, target_matrix, points, count, 0);
  chain_wrap_start(chain);
}

int32_t pl_weapon_chain_retract(GameObject* player) {
  JointChain* chain = pl_weapon_chain_get(player, 0);
  if (chain == nullptr) return 0;
  chain_slacken(chain);
  return 1;
}

void pl_weapon_chain_detach(GameObject* player) {
  JointChain* chain = pl_weapon_chain_get(player, 0);
  // Without chain 0 none of the flags below are cleared, so a detach has to come while the chain
  // weapon's part still exists.
  if (chain == nullptr) return;
  chain_slacken(chain);
  CharacterBlock* b = pl_block_of(player);
  // Undoes the marks grab_begin sets, kWrapped and kGrabbing, then ends the lock-on. The character
  // type's own release runs last and sees them already cleared.
  pl_actor(player)->actor_flag_word &= ~weapon_part::kWrapped;
  b->grab_flags &= ~weapon_part::kGrabbing;
  b->lockon_flags &= ~kLockOnChain;
  pl_lockon_clear(player);
  if (const CharacterTypeRoutines* t = pl_type_routines(player->kind); t && t->weapon_release)
    t->weapon_release(player);
}

int32_t pl_weapon_chain_flag(GameObject* player, int32_t i) {
  JointChain* chain = pl_weapon_chain_get(player, i);
  if (chain == nullptr) return 0;
  chain->flags |= kChainActive;
  return 1;
}

int32_t pl_weapon_chain_state(GameObject* player) {
  const JointChain* chain = pl_weapon_chain_get(player, 0);
  // A missing chain and a first link of 0 give the same answer.
  return chain ? chain->owner.first_path_link : 0;
}

void pl_weapon_action(GameObject* player) {
  if (player == nullptr) return;
  // Needs neither a chain nor character type 1: weapon type 8 starts action 107, and a type
  // outside 7 to 9 starts 155.
  pl_weapon_action_start(player, action_code_of(pl_block_of(player)->weapon_type));
}

void pl_weapon_part_follow(GameObject* part) {
  if (part == nullptr) return;
  // The step names carry the kind in hexadecimal: 21 is 0x15, hence wp15_follow. Kind 27 shares
  // the step of 16.
  switch (part->kind) {
    case 16:
    case 27:
      wp10_follow(part);
      break;
    case 17:
      wp11_follow(part);
      break;
    case 18:
      wp12_follow(part);
      break;
    case 21:
      wp15_follow(part);
      break;
    default:
      break;
  }
}

void pl_weapon_part_signal(GameObject* player) {
  pl_weapon_part_follow(weapon_part::part_of(player));
}

void pl_weapon_resync_request(GameObject* player) {
  if (player != nullptr && player->kind == kChainCharacter)
    pl_block_of(player)->player_flags2 |= kPl2WeaponResync;
}

void pl_weapon_resync(GameObject* player) {
  PartObject* part = weapon_part::part_of(player);
  // Returning here leaves the request flag set, so the re-placement stays pending until the part
  // has a model and a hook.
  if (part == nullptr || part->model.get() == nullptr || part->frame_hook == 0) return;
  pl_weapon_chain_flag(player, 0);
  if (pl_block_of(player)->weapon_kind == kTwoChainWeapon) pl_weapon_chain_flag(player, 1);
  // The matrices are computed before the hook runs, so the hook works from the new placement. The
  // chains were marked active above for the same reason of order.
  model_compute_world_matrices(part->model.get(), part->position, part->angles);
  obj_code_call(part->frame_hook, part);
  pl_block_of(player)->player_flags2 &= ~kPl2WeaponResync;
}
