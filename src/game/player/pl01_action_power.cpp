// The chain-weapon character's chain-hold tests and its power actions: the pull, the strikes
// forward, back and straight on by how the enemy takes them, the power special, the chain lost,
// the object pull, the dash and the release.
#include <algorithm>

#include "class/c_jchain.h"
#include "game/effect2/fx22.h"
#include "game/effect2/fx23.h"
#include "game/effect2/fx24.h"
#include "game/object/collision_sphere.h"
#include "game/object/obj_angle_heading.h"
#include "game/player/pl01_actions.h"
#include "game/player/pl01_state.h"
#include "game/player/player_action_util.h"
#include "game/player/player_actions.h"
#include "game/player/player_lockon.h"
#include "game/player/player_services.h"
#include "game/player/player_state_util.h"
#include "game/player/weapon_part.h"

using namespace pl_action;

namespace {

// These actions play the pull, the strikes, the special and the release on whatever the chain has
// caught. pl01_chain_holds tells whether the chain still has the locked target, and
// pl01_enemy_answer tells how an enemy takes a strike; when either fails at the start of a pull or
// strike, control passes to the chain-lost action. player->parameter is the phase throughout, and
// must be 0 on entry. Events on the motion track, rather than fixed frame counts, time most hooks
// and releases of the chain.
constexpr uint32_t kBank1 = 0x100;
constexpr uint32_t kPlain = 0x40;
constexpr uint32_t kRecoveryMotion = kBank1 | 51;
constexpr uint8_t kActChainLost = 23;
constexpr uint8_t kClassEnemy = 2, kClassCompanion = 1;
constexpr uint32_t kHeldByChain = 0x20;
constexpr uint32_t kEventHook = 0x80000000, kEventDetach = 0x1;
constexpr uint32_t kPl2PowerPose = 0x80;
constexpr uint32_t kHookSound = 0x6000004, kDetachSound = 0x38000004;
constexpr uint32_t kSoundJoint = 12;
constexpr int32_t kActionSphereJoint = 1, kBodySphereJoint = 8;
constexpr int32_t kHalfTurn = 2048;
constexpr uint8_t kCutNoCut = 0x1, kCutBuffered = 0x2;

enum Strike : uint8_t { kForward, kBack, kThrust };

void recover(GameObject* player) {
  pl_motion_start(player, kRecoveryMotion, 8, 0, kPlain);
  pl_lockon_clear(player);
  // Undoes the sphere change of strike_begin, which moved sphere 0 to record 2 on another joint.
  collision_sphere_set(player, 0, pl_block_of(player)->coll_spheres[0], kBodySphereJoint);
}

void weapon_sound(GameObject* player, uint32_t id) {
  // The shift binds tighter than the or, so the weapon kind lands in bits 8 to 15: kind 17 (0x11)
  // with the hook sound gives 0x6001104.
  pl_joint_sound(player, uint32_t(pl_block_of(player)->weapon_kind) << 8 | id, kSoundJoint);
}

int32_t chain_lost_now(GameObject* player) {
  pl_action_start(player, kActChainLost, 0);
  return kActStarted;
}

// The strike's first motion by how the enemy takes it; false for answer 3.
bool strike_begin(GameObject* player, Strike which, int32_t answer) {
  CharacterBlock* b = pl_block_of(player);
  const bool w21 = b->weapon_kind == 21;
  switch (answer) {
    case 0: {
      static constexpr uint32_t kMotions[3] = {17, 16, 18};
      uint32_t m = kMotions[which];
      // Weapon 21 has its own motions for forward and back on answer 0; its thrust keeps the
      // common motion 18.
      if (w21 && which == kForward) m = kBank1 | 132;
      if (w21 && which == kBack) m = kBank1 | 131;
      pl_motion_start(player, m, 8, 0, kPlain);
      break;
    }
    case 1: {
      static constexpr uint32_t kMotions[3] = {25, 24, 27};
      pl_motion_start(player, kMotions[which], 8, 0, kPlain);
      break;
    }
    case 2:
      pl_motion_start(player, 21, 8, 0, kPlain);
      pl_actor(player)->action_code = 102;
      // Answer 2 uses one motion and one code for all three strikes and returns early, so the
      // power pose, the lock-request flag and the sphere stay as they were.
      return true;
    default:
      // Nothing has been changed at this point, so the caller can still hand over to the
      // chain-lost action.
      return false;
  }
  static constexpr uint8_t kKinds[3] = {99, 100, 101};
  pl_actor(player)->action_code = kKinds[which];
  b->player_flags2 |= kPl2PowerPose;
  b->action_flags[0] |= kActNoLockRequest;
  collision_sphere_set(player, 0, b->coll_spheres[2], kActionSphereJoint);
  return true;
}

int32_t power_strike(GameObject* player, Strike which) {
  if (player->parameter == 0) {
    const int32_t answer = pl01_enemy_answer(player);
    if (!strike_begin(player, which, answer)) return chain_lost_now(player);
    // The answer is kept in step for the whole strike; a later change in the enemy's flags or the
    // charge level does not switch its course.
    player->step = uint8_t(answer);
    player->parameter = 1;
    return kActRunning;
  }
  const uint32_t ev = pl_track_events(player);
  const bool hook_step = player->step == 2;
  if (ev & kEventHook) {
    pl_chain_hook(player, pl_actor(player)->action_code);
    if (hook_step) weapon_sound(player, kHookSound);
  }
  if (ev & kEventDetach) {
    pl_weapon_chain_detach(player);
    if (hook_step) weapon_sound(player, kDetachSound);
  }
  // Events are handled before this test, so a hook or detach on the motion's last frame still
  // counts.
  if (pl_keep(player) == 0) return kActRunning;
  if (hook_step) {
    recover(player);
    return kActEnded;
  }
  // With answer 1 the forward and back strikes have a second motion, entered once from phase 1.
  // The thrust ends after its first.
  const bool second = player->step == 1 && (which == kForward || which == kBack);
  if (player->parameter == 1 && second) {
    if (which == kForward) {
      // Angles count 4096 to a full turn, so 2048 is half: 1024 becomes 3072. The wrap to 16 bits
      // keeps the direction, because 65536 is a whole number of turns.
      player->angles.y = int16_t(player->angles.y + kHalfTurn);
      pl_motion_start(player, 26, 0, 0, kPlain);
    } else {
      pl_motion_start(player, 26, 8, 0, kPlain);
    }
    player->parameter = 2;
    return kActRunning;
  }
  // The back strike turns around at the end with either answer, the forward strike with answer 1
  // alone, where it is the second half turn: 1024, 3072, then 5120, the starting direction again.
  // This comes before recover starts the recovery motion.
  if ((which == kForward && player->step == 1) || which == kBack)
    obj_set_yaw_matrix(player, player->angles.y + kHalfTurn);
  recover(player);
  return kActEnded;
}

}  // namespace

// Returns 1 when the chain's target is also the valid lock target and the line to it is clear. An
// enemy must in addition report the held-by-chain bit through the action link, and counts as not
// held if the link has no such function. A companion of kind 3, variant 1 is asked through its own
// hit_state. Other targets need no further proof.
int32_t pl01_chain_holds(GameObject* player) {
  JointChain* c = pl_weapon_chain_get(player, 0);
  if (c == nullptr) return 0;
  GameObject* held = c->owner.target.get();
  const CharacterBlock* b = pl_block_of(player);
  if (held == nullptr || held != b->lockon_target.get() || !pl_lockon_target_valid(player)) return 0;
  if (!pl_weapon_chain_line_clear(player, c, held, c->owner.target_matrix.get())) return 0;
  if (held->class_id == kClassEnemy) {
    const auto f = pl_action_link().hit_state;
    return f && (f(held) & kHeldByChain) ? 1 : 0;
  }
  if (held->class_id == kClassCompanion && held->kind == 3 && pl01_variant_of(held, 3) == 1)
    return (pl_block_of(held)->hit_state & kHeldByChain) ? 1 : 0;
  return 1;
}

// Sorts the enemy's kind flags into an answer: 0 and 1 are the two full strikes, 2 the hook step,
// 3 no strike at all. The order of the tests matters: flags 0x84 give 2 at charge level 1, but at
// level 2 the 0x80 test is passed over and 0x4 gives 0. A missing target or a non-enemy gives 3.
int32_t pl01_enemy_answer(GameObject* player) {
  GameObject* t = pl_block_of(player)->lockon_target.get();
  if (!pl_lockon_target_valid(player) || t == nullptr || t->class_id != kClassEnemy) return 3;
  const auto f = pl_action_link().kind_flags;
  const uint32_t flags = f ? f(t) : 0;
  if (flags & 0x40) return 2;
  if ((flags & 0x80) && pl_charge_level(player) < 2) return 2;
  if (flags & 0x4) return 0;
  if (flags & 0x8) return 1;
  return 3;
}

int32_t pl01_pull(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  // Tested on each call before anything else, so the pull breaks off as soon as the chain no
  // longer holds.
  if (!pl01_chain_holds(player)) return chain_lost_now(player);
  if (player->parameter == 0) {
    pl_motion_start(player, 6, 8, 0, kPlain);
    b->action_flags[0] = (b->action_flags[0] | 0x5) & ~kActContinueClosed;
    b->chain_set = 7;
    b->cut_flags = kCutNoCut;
    player->parameter = 1;
  } else {
    // The result is ignored: the end of the motion does not end the pull, which lasts until the
    // chain is lost or a buffered press takes over.
    pl_keep(player);
  }
  if (b->cut_flags & kCutBuffered) {
    pl_action_start(player, b->req_action, 0);
    return kActStarted;
  }
  return kActRunning;
}

int32_t pl01_power_forward(GameObject* player) { return power_strike(player, kForward); }
int32_t pl01_power_back(GameObject* player) { return power_strike(player, kBack); }
int32_t pl01_power_thrust(GameObject* player) { return power_strike(player, kThrust); }

int32_t pl01_power_special(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  PartObject* part = weapon_part(player, kWeaponPartKey);
  // The key part is needed in every phase, because losing it ends the special even after the gauge
  // has been paid.
  if (part == nullptr) return chain_lost_now(player);
  switch (player->parameter) {
    case 0: {
      // The cost is added as a negative amount, once, in the phase that runs a single time.
      pl_add_weapon_gauge(player, -pl_gauge_threshold(player, b->weapon_level, b->act.charge_level));
      pl_motion_start(player, 8, 4, 0, kPlain);
      // Kind 155 stays for weapon types without an effect of their own here.
      uint8_t kind = 155;
      switch (b->weapon_type) {
        case 7:
          fx22_spawn_player(part);
          kind = 104;
          break;
        case 8:
          fx23_spawn_player(part);
          kind = 106;
          break;
        case 9:
          fx24_spawn_player(part);
          kind = 108;
          break;
        default:
          break;
      }
      pl_actor(player)->action_code = kind;
      b->player_flags2 |= kPl2PowerPose;
      player->parameter = 1;
      break;
    }
    case 1:
      if (pl_track_events(player) & kEventHook) pl_chain_hook(player, pl_actor(player)->action_code);
      if (pl_keep(player) != 0) {
        b->move_timer = 30;
        player->parameter = 2;
      }
      break;
    case 2:
      // Holds for up to 30 calls and falls through to the release on the next one, or at once when
      // the chain stops holding.
      if (b->move_timer != 0 && pl01_chain_holds(player)) {
        --b->move_timer;
        break;
      }
      pl_weapon_chain_detach(player);
      pl_lockon_clear(player);
      pl_motion_start(player, 9, 8, 0, kPlain);
      player->parameter = 3;
      break;
    default:
      if (pl_keep(player) != 0) return kActEnded;
      break;
  }
  // Turning to the target depends on a valid lock, which phase 2 clears when it lets the chain go.
  if (pl_lockon_target_valid(player)) pl_lockon_face(player);
  return kActRunning;
}

int32_t pl01_chain_lost(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  if (player->parameter == 0) {
    pl_motion_start(player, 7, 6, 0, kPlain);
    pl_charge_reset(player);
    pl_weapon_chain_detach(player);
    // Weapon 17 also switches its chain's spring profile and sounds the loss, as it does in
    // pl01_power_release.
    if (b->weapon_kind == 17) {
      pl01_chain_spring_profile(player, 1);
      pl_joint_sound(player, 0xf001104, 16);
    }
    b->action_flags[0] &= ~kActContinueClosed;
    player->parameter = 1;
    return kActRunning;
  }
  return pl_keep(player) != 0 ? kActEnded : kActRunning;
}

int32_t pl01_object_pull(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  switch (player->parameter) {
    case 0:
      if (b->weapon_kind == 21)
        pl_motion_start(player, kBank1 | 124, 8, 0, kPlain);
      else
        pl_motion_start(player, 32, 8, 0, kPlain);
      b->player_flags2 |= kPl2PowerPose;
      b->action_flags[0] |= kActNoLockRequest;
      pl_actor(player)->action_code = 110;
      // Weapons with flag 0x8 skip the wait. The others spend 8 calls in phase 1, where track
      // events are not read, so a hook event in that time has no effect.
      if (b->weapon_flags & 0x8) {
        player->parameter = 2;
      } else {
        b->move_timer = 8;
        player->parameter = 1;
      }
      return kActRunning;
    case 1:
      pl_keep(player);
      if (b->move_timer != 0) --b->move_timer;
      if (b->move_timer == 0) player->parameter = 2;
      return kActRunning;
    case 2: {
      if (pl_track_events(player) & kEventHook) pl_chain_hook(player, pl_actor(player)->action_code);
      auto* held = static_cast<ActorObject*>(b->lockon_target.get());
      // A valid target whose grab bit has gone is let go at once, while the motion plays on to its
      // end.
      if (pl_lockon_target_valid(player) && held && !(held->grab_flags & 0x1))
        pl_weapon_chain_detach(player);
      if (pl_keep(player) != 0) {
        pl_weapon_chain_detach(player);
        player->parameter = 3;
      }
      return kActRunning;
    }
    default:
      // Reached one call after the motion ended: the half turn and the recovery motion are set
      // together, so the new motion starts facing the other way.
      obj_set_yaw_matrix(player, player->angles.y + kHalfTurn);
      pl_motion_start(player, kRecoveryMotion, 8, 0, kPlain);
      pl_lockon_clear(player);
      return kActEnded;
  }
}

// Frames needed at 24 units each to stop 180 short of the target. A distance of 660 gives 20; 250
// gives 2.9, cut down to 2; 180 or less gives 0.
uint16_t pl01_dash_frames(float distance) {
  // Closer than the stopping distance the dash has nothing left to run.
  return uint16_t(std::max(0.0f, (distance - 180.0f) / 24.0f));
}

int32_t pl01_power_release(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  if (player->parameter == 0) {
    pl_motion_start(player, 10, 8, 0, kPlain);
    pl_charge_reset(player);
    if (b->weapon_kind == 17) {
      pl01_chain_spring_profile(player, 1);
      pl_joint_sound(player, 0xf001104, 16);
    }
    pl_actor(player)->action_code = 111;
    b->chain_set = 1;
    player->parameter = 1;
  }
  // Runs on the starting call too, and before the restart test, so a detach event is carried out
  // even when the action restarts on that frame.
  if (pl_track_events(player) & kEventDetach) {
    pl_weapon_chain_detach(player);
    weapon_sound(player, kDetachSound);
  }
  // Tested before pl_keep, so a taken continue wins over the motion's end.
  if (b->action_flags[0] & kActContinueTaken) return kActRestart;
  return pl_keep(player) != 0 ? kActEnded : kActRunning;
}
