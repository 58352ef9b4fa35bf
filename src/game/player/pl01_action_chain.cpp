// The chain-weapon character's chain throw at the lock, the throw at the grapple candidate, the
// charge attack, the lunge, the close thrust and the running attack.
#include "game/object/obj_angle_heading.h"
#include "game/player/chain_weapon.h"
#include "game/player/pl01_actions.h"
#include "game/player/pl01_grapple_point.h"
#include "game/player/pl01_search.h"
#include "game/player/pl01_state.h"
#include "game/player/player_action_util.h"
#include "game/player/player_actions.h"
#include "game/player/player_lockon.h"
#include "game/player/player_services.h"
#include "game/player/player_state_util.h"
#include "game/player/player_states.h"
#include "game/player/weapon_part.h"

using namespace pl_action;

namespace {

constexpr uint32_t kBank1 = 0x100;
constexpr uint32_t kPlain = 0x40;
constexpr uint32_t kBlend = 8;
constexpr uint32_t kRecoveryMotion = kBank1 | 51;
constexpr uint32_t kThrowBase = kBank1 | 113, kThrowUp = kBank1 | 112, kThrowDown = kBank1 | 114;
constexpr uint32_t kLockThrow = 0x10022;
constexpr uint32_t kLock2Throwing = 0x20000;
constexpr uint8_t kThrowKind = 121;
constexpr uint32_t kThrowFrames = 32;
constexpr uint32_t kEventThrow = 0x1;
constexpr uint16_t kThrowHold = 2;
constexpr uint32_t kSoundJoint = 12;
constexpr uint32_t kFlagGrappleFound = 0x40;
constexpr uint8_t kGrappleThrowKind = 95, kChargeKind = 94;
// A charge starts with both bits of kAct2Charge; kAct2ChargeHeld is the one that can be taken away
// while the attack runs, leaving 0x1.
constexpr uint32_t kAct2Charge = 0x101, kAct2ChargeHeld = 0x100;
constexpr uint32_t kHitStateCharged = 0x80;
constexpr uint8_t kLungeKind = 74, kThrustKind = 75, kRunKind = 82;
constexpr uint32_t kLunge = kBank1 | 16, kThrust = kBank1 | 17;

void end_motion(GameObject* player) { pl_motion_start(player, kRecoveryMotion, kBlend, 0, kPlain); }

// Both tracks stepped; true once track 0's motion has ended.
bool step_tracks(GameObject* player) {
  pl_keep(player, 2);
  return pl_keep(player, 0) != 0;
}

// The swing that throws the chain at a grapple point or charges: by weapon.
void reach_motion(GameObject* player) {
  switch (pl_block_of(player)->weapon_kind) {
    case 16:
    case 27:
      pl_motion_start(player, kBank1 | 4, kBlend, 0, kPlain);
      break;
    // Weapon 17 alone also has its chain length restored here; both callers have released the
    // chain before they call.
    case 17:
      pl_motion_start(player, kBank1 | 16, kBlend, 12, kPlain);
      pl_chain_length_restore(player, 8, true, 0);
      break;
    case 18:
      pl_motion_start(player, kBank1 | 6, kBlend, 8, kPlain);
      break;
    case 21:
      pl_motion_start(player, kBank1 | 2, kBlend, 0, kPlain);
      break;
    default:
      pl_motion_start(player, kBank1 | 16, kBlend, 0, kPlain);
      break;
  }
}

// Picks the start frame, poses the throw between the up, base and down motions and holds the lock.
// The caller must have found the lock valid first.
void throw_aim(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  uint16_t frames[2];
  const AimRecord* a = pl01_throw_aim(b->weapon_kind, frames);
  Pl01Grapple g;
  uint16_t start = frames[0];
  // g is read only when a grapple point is locked. A point of type 1 takes the second start frame
  // and adds a sound whose id has the weapon in its high byte: weapon 16 gives 0x1004.
  if (pl01_grapple_locked(player, &g) && g.type->type == 1) {
    start = frames[1];
    pl_joint_sound(player, uint32_t(b->weapon_kind) << 8 | 4, kSoundJoint);
  }
  pl01_aim_pose(player, kThrowUp, kThrowBase, kThrowDown, a->upper, a->middle, a->lower, start);
  pl_lockon_hold(player);
  b->lock_flags2 |= kLock2Throwing;
}

// The tip thrown at the lock: a grapple point that its placement readies is shot at, any other
// target grabbed; a point not ready is left alone.
void throw_chain(GameObject* player) {
  GameObject* t = pl_block_of(player)->lockon_target.get();
  if (pl01_is_grapple(t)) {
    // A point without a work record counts as not ready, so nothing is thrown at it.
    const auto* w = t->extra_work ? emu::to_ptr<GrappleWork>(t->extra_work.addr) : nullptr;
    if (w != nullptr && w->ready != 0) pl_weapon_chain_shoot(player, kThrowFrames);
    return;
  }
  pl_weapon_chain_grab(player, kThrowFrames);
}

// The frame at which the motion starts, by weapon: 16 begins its lunge at 9 and its thrust at 8.
// Weapons not listed start at 0.
uint16_t lunge_frame(uint8_t weapon, bool thrust) {
  switch (weapon) {
    case 16:
    case 27:
      return thrust ? 8 : 9;
    case 17:
      return thrust ? 10 : 7;
    case 18:
      return thrust ? 11 : 6;
    case 21:
      return thrust ? 6 : 3;
    default:
      return 0;
  }
}

// Both attacks share this course and differ only in motion, start frame and action code. The chain
// is released before the motion starts and posed on each call that leaves the action running.
int32_t lunge_or_thrust(GameObject* player, bool thrust) {
  if (player->parameter == 0) {
    pl_weapon_chain_release(player);
    pl_motion_start(player, thrust ? kThrust : kLunge, kBlend,
                    lunge_frame(pl_block_of(player)->weapon_kind, thrust), kPlain);
    pl_actor(player)->action_code = thrust ? kThrustKind : kLungeKind;
    player->parameter = 1;
  } else if (pl_keep(player) != 0) {
    return kActEnded;
  }
  pl01_chain_pose(player);
  return kActRunning;
}

}  // namespace

// Step 0 drops the old lock and asks for a new one, step 1 aims at it, step 2 waits for the throw
// event and step 3 holds the thrown chain for a moment before going back to step 2.
int32_t pl01_chain_throw(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  switch (player->parameter) {
    case 0:
      pl_lockon_clear(player);
      b->lockon_flags |= kLockThrow;
      pl_weapon_chain_release(player);
      pl_actor(player)->action_code = kThrowKind;
      if (b->weapon_kind == 17) pl_chain_length_restore(player, 4, true, 0);
      player->parameter = 1;
      return kActRunning;
    case 1:
      // The lock asked for in step 0 is looked at only now, one call later. If there is none, the
      // state word is cleared and the recovery motion replaces the throw.
      if (!pl_lockon_target_valid(player)) {
        pl_state_word_set(player, 0);
        end_motion(player);
        return kActEnded;
      }
      throw_aim(player);
      player->parameter = 2;
      return kActRunning;
    case 2:
      if (step_tracks(player)) return kActEnded;
      pl01_chain_pose(player);
      // The chain is thrown on the motion's event, not when the pose starts. move_timer is set
      // here because step 3 counts it down.
      if (pl_track_events(player) & kEventThrow) {
        throw_chain(player);
        b->move_timer = kThrowHold;
        player->parameter = 3;
      }
      return kActRunning;
    default:
      if (step_tracks(player)) return kActEnded;
      pl01_chain_pose(player);
      // Set to 2 at the throw, the timer reads 1 after the first call here and 0 after the second,
      // which releases and detaches the chain. Returning to step 2 lets another event in the same
      // motion throw again.
      if (b->move_timer != 0) --b->move_timer;
      if (b->move_timer == 0) {
        if (JointChain* c = pl_weapon_chain_get(player, 0)) chain_release(c);
        pl_weapon_chain_detach(player);
        player->parameter = 2;
      }
      return kActRunning;
  }
}

int32_t pl01_grapple_throw(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  if (player->parameter == 0) {
    pl_weapon_chain_release(player);
    reach_motion(player);
    // Without a candidate the swing still plays, only with no new lock. The found flag is cleared
    // in both cases, so the same find does not count twice.
    if (GameObject* point = pl01_grapple_candidate(player)) {
      pl_lockon_set(player, point, -1);
      pl_lockon_hold(player);
    }
    b->player_flags &= ~kFlagGrappleFound;
    pl_actor(player)->action_code = kGrappleThrowKind;
    player->parameter = 1;
  } else if (pl_keep(player) != 0) {
    end_motion(player);
    return kActEnded;
  }
  pl01_chain_pose(player);
  return kActRunning;
}

int32_t pl01_charge_attack(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  if (player->parameter == 0) {
    pl_weapon_chain_release(player);
    pl_actor(player)->action_code = kChargeKind;
    reach_motion(player);
    b->action_flags[1] |= kAct2Charge;
    player->parameter = 1;
  } else {
    // Weapon 17's event clears attack_found on its weapon part, if the hero has that part.
    if (b->weapon_kind == 17 && (pl_track_events(player) & 0x1))
      if (PartObject* p = weapon_part(player, kWeaponPartKey)) p->attack_found = 0;
    // Once hit_state shows the charge, a landed hit resets it; until a hit lands, only the held
    // bit is taken off the action flags.
    if (b->hit_state & kHitStateCharged) {
      if (b->action_flags[0] & kActHitLanded)
        pl_charge_reset(player);
      else
        b->action_flags[1] &= ~kAct2ChargeHeld;
    }
    if (pl_keep(player) != 0) {
      end_motion(player);
      return kActEnded;
    }
  }
  pl01_chain_pose(player);
  return kActRunning;
}

int32_t pl01_lunge(GameObject* player) { return lunge_or_thrust(player, false); }
int32_t pl01_close_thrust(GameObject* player) { return lunge_or_thrust(player, true); }

// Slides the hero forward at a speed that falls evenly to nothing while the motion plays. The
// weapon sets the top speed and the length of the slide: 30 frames, 45 for weapon 18 and 50 for
// weapon 21.
int32_t pl01_running_attack(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  const uint8_t w = b->weapon_kind;
  const float speed = (w == 18 || w == 21) ? 9.0f : 8.0f;
  if (player->parameter == 0) {
    b->move_timer = 30;
    switch (w) {
      case 16:
      case 27:
        pl_motion_start(player, kBank1 | 4, kBlend, 0, kPlain);
        pl_weapon_chain_blend(player, 12, 250.0f, false, 0);
        break;
      case 17:
        pl_motion_start(player, kBank1 | 5, kBlend, 8, kPlain);
        pl_weapon_chain_blend(player, 16, 230.0f, false, 0);
        break;
      case 18:
        pl_motion_start(player, kBank1 | 22, kBlend, 6, kPlain);
        b->move_timer = 45;
        b->action_flags[0] |= kActNoCut;
        break;
      case 21:
        pl_motion_start(player, kBank1 | 4, kBlend, 0, kPlain);
        b->move_timer = 50;
        b->action_flags[0] |= kActNoCut;
        break;
      default:
        pl_motion_start(player, kBank1 | 4, kBlend, 0, kPlain);
        break;
    }
    pl_weapon_chain_release(player);
    pl_actor(player)->action_code = kRunKind;
    // Keeps the full length of the slide as the divisor below, so it has to follow the switch,
    // where weapons 18 and 21 change move_timer.
    b->combo_count = b->move_timer;
    player->parameter = 1;
  } else {
    // Testing combo_count keeps the division from having a zero divisor. For weapon 16 the steps
    // are 8 * 30 / 30 = 8, then 8 * 29 / 30, about 7.73, down to 8 / 30, about 0.27: 124 units in
    // all.
    if (b->move_timer != 0 && b->combo_count != 0) {
      obj_move_along_yaw(player, 0, speed * float(b->move_timer) / float(b->combo_count));
      --b->move_timer;
    }
    // The motion's end, not the timer, finishes the attack; if the slide runs out first, the hero
    // plays on without it.
    if (pl_keep(player) != 0) return kActEnded;
  }
  pl01_chain_pose(player);
  return kActRunning;
}
