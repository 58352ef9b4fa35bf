// The companions' guard: whether to guard the attack of the enemy or the ally, and the guard
// state (9) with its held stance, its recoils toward the attack and its pushes.
#include <algorithm>

#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/part_kinds.h"
#include "game/player/character_records.h"
#include "game/player/pl_hit.h"
#include "game/player/pl_hit_pending.h"
#include "game/player/pl_hit_states.h"
#include "game/player/player_actions.h"
#include "game/player/player_object.h"
#include "game/player/player_services.h"
#include "game/player/player_state_util.h"
#include "game/player/player_states.h"
#include "game/player/sb_react.h"
#include "game/player/sb_target.h"
#include "game/player/sb_work.h"

namespace {

using pl_hit_st::kBank1;
using pl_hit_st::kPlainFlags;

// Decides whether a companion guards and then runs its guard state. sb_guard_step chooses by
// sub-state between the held stance, two recoils and two pushes; the recoils and pushes start
// their motion in step 0 and hand back to the stance when it ends. Both go through
// sb_guard_hit_common, which raises the guard flag, sets the hit stop and locks on to the
// attacker. The decision itself is remembered in guard_frames, so it is not drawn again while
// those frames last.
constexpr uint32_t kHitStateAttacking = 0x4, kHitStateAllyBusy = 0x80;
constexpr uint32_t kPl2Guard = 0x2, kPl2Pushed = 0x4, kPl2Counter = 0x8, kPl2Released = 0x200,
                   kPl2StrikeOpen = 0x100;
constexpr uint32_t kActParryReady = 0x2000000, kActParryTried = 0x4000000;
constexpr uint32_t kWeaponNoCharge = 0x20;
constexpr uint32_t kEventParry = 0x4, kEventStrike = 0x8;
constexpr uint32_t kDecideMask = 0x00ffffff;
constexpr float kLimitType1 = 300.0f, kLimit = 180.0f;
constexpr uint8_t kGuardFrames = 8;
constexpr uint8_t kGuardChain = 6;
constexpr uint8_t kGuardHitsWindow = 20;
constexpr uint32_t kGuardJoint = 10;
constexpr int32_t kNormalSpeed = 0x100;
constexpr uint8_t kLongChainPlayer = 1, kHeavyWeapon = 18;

enum : uint8_t { kStance, kHit, kHitTurn, kPush, kPush2 };

uint8_t& step(GameObject* o) { return o->parameter; }

uint32_t weapon_sound(const CharacterBlock* b, uint32_t base) {
  // The weapon kind fills bits 8 to 15 of the sound id: kind 16 with base 0x11000004 gives
  // 0x11001004.
  return uint32_t(b->weapon_kind) << 8 | base;
}

// The hit-state word of an object of the player's layout, or of an enemy through its link.
uint32_t hit_state_of(GameObject* o) {
  if (o->class_id == 0 || o->class_id == kSbClass) return pl_block_of(o)->hit_state;
  // Other classes are read through the action link; with no function set there the answer is 0,
  // which counts as not attacking.
  const auto f = pl_action_link().hit_state;
  return f ? f(o) : 0;
}

float limit_for(GameObject* other) {
  GameObject* player = obj_player();
  return other == player && player->kind == kLongChainPlayer ? kLimitType1 : kLimit;
}

uint8_t decided(CharacterBlock* b) {
  // While these frames are not yet counted down, sb_guard_decide answers 2 without a new test.
  b->guard_frames = kGuardFrames;
  return 1;
}

void trail(SbWork* w, const CharacterBlock* b) {
  if (w->kind == 1 && (b->weapon_kind == 16 || b->weapon_kind == 27))
    wp10_trail_preset_a(part_find(w, b->weapon_kind, 0));
}

int32_t back_to_stance(GameObject* o) {
  // The low byte is the state, the next the sub-state (0, the stance) and the third its step: 1
  // enters the stance without the opening sound.
  pl_state_word_set(o, uint32_t(kPlStGuard) | 1u << 16);
  return 0;
}

int32_t attack_angle(GameObject* o) {
  // A fixed direction is turned by half a circle of 4096 units to face the attack, and the mask
  // wraps negative results: 512 becomes 2560.
  return pl_hit::dir_fixed(o) ? (pl_hit::angle(o) - 2048) & 0xfff : pl_hit_st::toward_origin(o);
}

int32_t stance(SbWork* w, CharacterBlock* b) {
  switch (step(w)) {
    case 0:
    case 1: {
      const bool held = step(w) == 1;
      pl_motion_start(w, kBank1 | 96, 8, 0, 0x50);
      b->player_flags2 |= kPl2Guard;
      b->chain_set = kGuardChain;
      trail(w, b);
      // Coming back from a recoil goes straight to holding in step 3. A fresh guard passes through
      // step 2, which waits for the blend to reach 0 and then plays the sound.
      step(w) = held ? 3 : 2;
      break;
    }
    case 2:
      pl_keep(w);
      if (pl_track_blend(w) == 0.0f) {
        pl_joint_sound(w, weapon_sound(b, 0x11000004), kGuardJoint);
        step(w) = 3;
      }
      break;
    default:
      pl_keep(w);
      break;
  }
  // Runs on each frame of the stance, the first included, so holding the guard keeps draining
  // charge unless the weapon is exempt.
  if (!(b->weapon_flags & kWeaponNoCharge)) pl_charge_add(w, -8);
  return 0;
}

int32_t hit(SbWork* w, CharacterBlock* b, bool turn) {
  if (step(w) == 0) {
    b->hit.guard_turn = int16_t(attack_angle(w));
    // Direction 0 gives side 3 and motion 99, 1 gives side 2 and motion 98, and 2 gives side 0 and
    // motion 97.
    constexpr uint8_t kSideByDir[3] = {3, 2, 0};
    constexpr uint32_t kMotionBySide[4] = {97, 97, 98, 99};
    const uint8_t side = kSideByDir[pl_hit::dir(w) % 3];
    // The turning recoil faces the attack at once; the plain one eases toward the stored angle on
    // the following frames.
    if (turn) obj_set_yaw_matrix(w, b->hit.guard_turn);
    pl_motion_start(w, kBank1 | kMotionBySide[side], 2, 0, kPlainFlags);
    // Holds the new motion on its first frame; sb_guard_step restores normal speed on a later call
    // once the hit stop is over.
    pl_track_speed(w, 0);
    sb_guard_hit_common(w);
    pl_hit::side(w) = side;
    trail(w, b);
    if (turn) {
      // Opens the counter window. The next call makes the spark, and the calls after it count the
      // 20 down before the flag is dropped.
      b->player_flags2 |= kPl2Counter;
      b->act.guard_hits = kGuardHitsWindow;
    }
    step(w) = 1;
    return 0;
  }
  if (!turn) {
    pl_hit_st::ease_yaw(w, b->hit.guard_turn);
  } else if (step(w) == 1) {
    pl_guard_spark(w);
    step(w) = 2;
  } else if (b->act.guard_hits != 0 && --b->act.guard_hits == 0) {
    b->player_flags2 &= ~kPl2Counter;
  }
  return pl_keep(w) ? back_to_stance(w) : 0;
}

int32_t push(SbWork* w, CharacterBlock* b, bool second) {
  if (step(w) == 0) {
    obj_set_yaw_matrix(w, attack_angle(w));
    pl_motion_start(w, kBank1 | (second ? 101 : 100), 0, 0, kPlainFlags);
    sb_guard_hit_common(w);
    // Must follow sb_guard_hit_common, which sets the guard flag that a push has to clear. The
    // stance raises it again on return.
    b->player_flags2 = (b->player_flags2 | kPl2Pushed) & ~kPl2Guard;
    if (w->kind != kSbDuelKind) pl_se_request(w, weapon_sound(b, 0x6000004));
    trail(w, b);
    step(w) = 1;
  } else if (pl_keep(w)) {
    back_to_stance(w);
  }
  // Events are read on each frame, the first one included, because the parry and strike openings
  // are marked in the motion itself.
  const uint32_t e = pl_track_events(w);
  if (e & kEventParry) b->action_flags[0] = (b->action_flags[0] | kActParryReady) & ~kActParryTried;
  if (e & kEventStrike) b->player_flags2 |= kPl2StrikeOpen;
  return 0;
}

}  // namespace

// The enemy is looked at first. One beyond its limit ends the decision with 0 and the ally is not
// considered; one in range that is not attacking, or whose chance failed, passes the question on
// to the ally. The duel opponent guards without a facing test or a draw, while others must pass
// both, with 24 chances in 32.
uint8_t sb_guard_decide(GameObject* o) {
  SbWork* w = sb_of(o);
  CharacterBlock* b = sb_block(w);
  if (GameObject* enemy = w->sb.enemy.get()) {
    if (b->guard_frames != 0) return 2;
    if (w->target_distance > limit_for(enemy)) return 0;
    if (hit_state_of(enemy) & kHitStateAttacking) {
      if (sb_is_duel(w)) return decided(b);
      if (sb_facing_test(w, enemy) == 1 && sb_mask_chance(kDecideMask)) return decided(b);
    }
  }
  if (GameObject* ally = w->sb.ally.get()) {
    if (b->guard_frames != 0) return 2;
    if (w->sb.ally_dist > limit_for(ally)) return 0;
    const uint32_t hs = hit_state_of(ally);
    if ((hs & kHitStateAttacking) && !(hs & kHitStateAllyBusy)) {
      if (sb_is_duel(w)) return decided(b);
      if (sb_facing_test(w, ally) == 1 && sb_mask_chance(kDecideMask)) return decided(b);
    }
  }
  return 0;
}

int32_t sb_guard_step(GameObject* o) {
  SbWork* w = sb_of(o);
  CharacterBlock* b = sb_block(w);
  // The hit stop freezes the motion here, before the sub-state runs, so each of them inherits the
  // right speed.
  pl_track_speed(w, b->hit_stop ? 0 : kNormalSpeed);
  switch (w->sub_state) {
    case kStance:
      return stance(w, b);
    case kHit:
      return hit(w, b, false);
    case kHitTurn:
      return hit(w, b, true);
    case kPush:
      return push(w, b, false);
    case kPush2:
      return push(w, b, true);
    default:
      return back_to_stance(w);
  }
}

void sb_guard_hit_common(GameObject* o) {
  SbWork* w = sb_of(o);
  CharacterBlock* b = sb_block(w);
  b->player_flags2 = (b->player_flags2 | kPl2Guard) & ~kPl2Released;
  b->chain_set = kGuardChain;
  b->hit_stop = pl_hit::stop_frames(w);
  GameObject* part = pl_hit::part(w);
  // The part may be gone by now, so it is checked before its owner is read, and the owner is
  // checked in turn.
  part = part && obj_is_valid(part) ? part : nullptr;
  GameObject* parent = part ? part->owner.get() : nullptr;
  parent = parent && obj_is_valid(parent) ? parent : nullptr;
  if (sb_is_duel(w) && parent && (parent->class_id == 0 || parent->class_id == kSbClass)) {
    CharacterBlock* pb = pl_block_of(parent);
    // Shortens the attacker's own hit stop for weapon kind 18, then keeps at least 2 frames for
    // any weapon: 12 becomes 4, while 3 becomes 1 and is raised to 2.
    if (pb->weapon_kind == kHeavyWeapon) pb->hit_stop = uint8_t(pb->hit_stop / 3);
    pb->hit_stop = std::max<uint8_t>(pb->hit_stop, 2);
  }
  pl_joint_sound(w, weapon_sound(b, 0xe000004), kGuardJoint);
  if (parent) pl_lockon_set(w, parent, -1);
}
