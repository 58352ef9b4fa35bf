// What the action routines do to the weapon parts: the repeat bytes of a swing, the special hit's
// set-up, the answer a weapon kind gets for a struck stage object, and the blends of the chain
// weapon's links and tip.
#include <algorithm>

#include "class/c_jchain.h"
#include "class/c_pause.h"
#include "game/object/hit_volume.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/player/chain_weapon.h"
#include "game/player/player_action_util.h"
#include "game/player/player_actions.h"
#include "game/player/weapon_part.h"

using namespace pl_action;

namespace {

constexpr uint32_t kVolumeSpecialHit = 0x100000;
constexpr uint8_t kSpecialInvuln = 2;
constexpr uint32_t kS0StagePlainHits = 0x80;
constexpr uint8_t kStageClass = 5;
constexpr uint8_t kStageKindWithHp = 237, kStageKindThree = 239;
constexpr float kReachNoChain = 200.0f;
constexpr float kReachMin = 150.0f, kReachMax = 600.0f;
constexpr uint8_t kLinkedKind = 18;
constexpr int32_t kLinkedFirst = 3, kLinkedLast = 10;
constexpr uint8_t kTipKind = 16;
constexpr float kTipPulled = 0.01f;

uint32_t settle_mode(bool pull) { return pull ? kChainModeSettleFollow : kChainModeSettleFree; }

}  // namespace

// A part that isn't found ends the call before anything is written, so the actor's action code
// changes only together with the two attack fields of the part.
void pl_part_hit_reset(GameObject* player, uint32_t part_kind, uint8_t hit_kind, uint8_t key) {
  PartObject* p = part_find(player, part_kind, key);
  if (p == nullptr) return;
  pl_actor(player)->action_code = hit_kind;
  p->attack_latch = 0;
  p->attack_found = 0;
}

void pl_special_hit_setup(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  pl_gauge_drain(player);
  // The player may hold only one of the two weapon parts. A missing one is skipped, while the
  // gauge drain, the action flag and the invulnerability timer apply either way.
  for (uint8_t key : {kWeaponPartKey, kSecondPartKey})
    if (PartObject* p = weapon_part(player, key)) hit_volume_set_flags(p, kVolumeSpecialHit);
  b->action_flags[0] |= kActSpecialHit;
  b->invuln_timer = kSpecialInvuln;
}

// The answer is 0 when there is no valid struck object of the stage class with a model, 1 for a
// plain hit, 2 for kind 237 while it has hp left, and 3 for kind 239.
int32_t pl_weapon_hit_stage_object(GameObject* part) {
  // The class test must come first, because the cast to PartObject below is unchecked.
  if (part == nullptr || part->class_id != 4) return 0;
  GameObject* s = static_cast<PartObject*>(part)->struck.get();
  if (s == nullptr || !obj_is_valid(s) || s->class_id != kStageClass || !s->model) return 0;
  // This state bit makes the hit plain before the kind is looked at, so answers 2 and 3 can't
  // occur while it is set.
  if (state_word_0() & kS0StagePlainHits) return 1;
  if (s->kind == kStageKindWithHp) return static_cast<ActorObject*>(s)->hp > 0 ? 2 : 1;
  if (s->kind == kStageKindThree) return 3;
  return 1;
}

void pl_chain_blend_ends(GameObject* player, uint32_t frames, float value, int32_t chain) {
  JointChain* c = pl_weapon_chain_get(player, chain);
  if (c == nullptr) return;
  chain_blend_spring(c, kChainJoints, value, frames);
  chain_blend_spring(c, kChainTip, value, frames);
}

void pl_chain_spring_restore(GameObject* player, uint32_t frames, int32_t chain) {
  JointChain* c = pl_weapon_chain_get(player, chain);
  if (c == nullptr) return;
  chain_restore_spring(c, kChainJoints, frames);
  chain_restore_spring(c, kChainTip, frames);
}

float pl_chain_reach(GameObject* player) {
  if (pl_weapon_chain_get(player, 0) == nullptr) return kReachNoChain;
  // The lock distance is held between 150 and 600: 90 gives 150, 320 stays 320 and 720 gives 600.
  return std::clamp(pl_block_of(player)->lock_dist, kReachMin, kReachMax);
}

void pl_chain_hook(GameObject* player, uint8_t hit_kind) {
  if (weapon_part(player, kWeaponPartKey) == nullptr) return;
  chain_hook_apply(pl_weapon_chain_get(player, 0), hit_kind);
}

void pl_weapon_chain_blend(GameObject* player, uint32_t frames, float length, bool pull,
                           int32_t chain) {
  const PartObject* part = weapon_part(player, kWeaponPartKey);
  JointChain* c = part ? pl_weapon_chain_get(player, chain) : nullptr;
  if (c == nullptr) return;
  // This is the difference of the two indices, not the joint count. With first 3 and last 10 it is
  // 7, so a length of 70 gives 10 to each joint in the linked branch.
  const int32_t links = int32_t(c->last) - int32_t(c->first);
  if (part->kind == kLinkedKind) {
    // A chain whose first and last link coincide still shares the length out as one link.
    const float each = length / float(std::max(links, 1));
    for (int32_t j = kLinkedFirst; j <= kLinkedLast; ++j) chain_blend_length(c, j, each, frames);
  } else {
    // Here the divisor counts both end joints: first 3 and last 10 give 8, so a length of 70
    // becomes 8.75. The lower bound of 1 keeps the division away from zero.
    chain_blend_length(c, kChainJoints, length / float(std::max(links + 1, 1)), frames);
  }
  // Only this kind has its tip touched here: a pull shrinks it almost to nothing, and a call
  // without pull blends it back to its own length.
  if (part->kind == kTipKind) {
    if (pull)
      chain_blend_length(c, kChainTip, kTipPulled, frames);
    else
      chain_restore_length(c, kChainTip, frames);
  }
  c->mode = settle_mode(pull);
}

void pl_chain_length_restore(GameObject* player, uint32_t frames, bool pull, int32_t chain) {
  JointChain* c = pl_weapon_chain_get(player, chain);
  if (c == nullptr) return;
  chain_restore_length(c, kChainJoints, frames);
  // The tip is restored whatever the weapon kind, unlike in pl_weapon_chain_blend, so a tip
  // shortened by a pull comes back here too.
  chain_restore_length(c, kChainTip, frames);
  c->mode = settle_mode(pull);
}
