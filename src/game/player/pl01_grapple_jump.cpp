// Point types 0, 1 and 7 (the jump over the point to its far point, with the jump attack a type-1
// point can arm) and type 2 (the swing from the rope to the far side).
#include <cmath>

#include "game/player/pl01_grapple_util.h"
#include "game/player/player_actions.h"

using namespace pl01_grapple;

namespace {

constexpr uint32_t kLockJumpAttack = 0x100;
constexpr uint32_t kHitStateActing = 0x4;
constexpr uint8_t kJumpAttackInvuln = 8;
constexpr uint8_t kActJumpAttack = 25;
constexpr float kJumpAttackDescent = 20.0f;
constexpr float kFarLaunch = 350.0f;
constexpr uint32_t kRiseBlend = 16, kFallBlend = 16, kSwingFallBlend = 10;
constexpr uint32_t kSwingCatchBlend = 10;
constexpr float kSlowedGravities = 4.0f;
constexpr uint32_t kSwingRelease = 0x9001e05;

float horizontal_to(const GameObject* player, const Vec4& p) {
  const float dx = p.x - player->position.x, dz = p.z - player->position.z;
  return std::sqrt(dx * dx + dz * dz);
}

// The target is set before land_point is read, and the plan is made from that copy. Without a lock
// the apex falls back to the landing height.
int32_t jump_start(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  Pl01Grapple g;
  pl01_chain_launch(player);
  pl01_jump_target(player);
  const bool have = pl01_grapple_locked(player, &g);
  const Vec4 land = st().land_point;
  const Pl01Plan plan = pl01_launch_plan(player, have ? g.type->apex : land.y, land.y, land);
  // The descent is stored in whole frames, the fraction dropped: 30.7 becomes 30.
  b->move_timer = uint16_t(plan.descent);
  // Too short a descent leaves no room for the attack's swing: the jump lands as it is.
  if (plan.descent < kJumpAttackDescent) b->lockon_flags &= ~kLockJumpAttack;
  const bool far = horizontal_to(player, land) > kFarLaunch;
  pl_motion_start(player, far ? kMotionLaunchFar : kMotionLaunchNear, kLaunchBlend, 0, kPlain);
  launch_sound(player, b->grab_sub_kind);
  next(player, 1);
  return 0;
}

// The top of the jump: into the jump attack when armed, else the fall.
int32_t jump_top(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  pl_keep(player);
  pl01_flight_step(player);
  // Nothing changes while the player still rises; the chain is let go on the first frame with
  // downward speed.
  if (vel(player).y >= 0.0f) return 0;
  pl01_chain_free(player);
  if (b->lockon_flags & kLockJumpAttack) {
    // The arming bit is used up here, so one arming gives one attack and the next pl01_jump_target
    // goes back to the point's far point.
    b->lockon_flags &= ~kLockJumpAttack;
    b->hit_state |= kHitStateActing;
    b->invuln_timer = kJumpAttackInvuln;
    b->req_action = kActJumpAttack;
    pl_state_word_set(player, kPlStAction);
    // The value 2 sets this exit apart from 0, still running, and 1, finished.
    return 2;
  }
  // The fall pose is held at speed zero until hold_end_landed restores the normal speed on
  // touching down.
  motion_still(player, kMotionFall, kFallBlend);
  next(player, 3);
  return 0;
}

// Step 3, 4 and 5 of the swing: on the rope, slowed once vy has come up to 4 g.
int32_t swing_on_rope(GameObject* player, uint8_t step) {
  CharacterBlock* b = pl_block_of(player);
  // The free flight step must come first: pl01_rope_hold then corrects that position and derives
  // the velocity from it.
  pl01_flight_step(player);
  if (pl01_rope_hold(player) == 0) {
    next(player, 8);
    return 0;
  }
  pl01_swing_pose(player, 0, false);
  // The swing pose plays a base motion and a weighted layer, so tracks 0 and 2 are both kept
  // going.
  pl_keep(player, 0);
  pl_keep(player, 2);
  const Vec4& v = vel(player);
  if (step == 3) {
    // Gravity is negative, so with -0.6 the limit is -2.4: step 3 goes on while the fall is faster
    // than that. Step 4 then lasts until the kHangs bit is clear.
    if (v.y >= kSlowedGravities * st().gravity) {
      b->lock_flags2 |= kHangs;
      next(player, 4);
    }
  } else if (step == 4) {
    if (!(b->lock_flags2 & kHangs)) next(player, 5);
  } else if (std::fabs(v.y) > (std::fabs(v.x) + std::fabs(v.z)) * 0.5f) {
    // Let go once vertical speed outweighs half the summed horizontal speeds: with 6 in x and 4 in
    // z, vy must pass 5 either way.
    Pl01Grapple g;
    motion_still(player, kMotionFall, kSwingFallBlend);
    pl01_chain_free(player);
    // With the lock gone, the player's own height makes pl01_release_plan take its branch that
    // keeps vy.
    const float top = pl01_grapple_locked(player, &g) ? g.hold->top : player->position.y;
    pl01_release_plan(player, top, st().land_point.y, st().land_point);
    pl_joint_sound(player, kSwingRelease, kSoundJoint);
    next(player, 6);
  }
  return 0;
}

}  // namespace

// Step 0 plans the jump, 1 waits for the launch motion, 2 flies to the top, 3 falls and later
// steps land. Step 2 may leave for the jump attack instead.
int32_t pl01_grapple_jump(GameObject* player) {
  switch (player->parameter) {
    case 0:
      return jump_start(player);
    case 1:
      if (launched(player)) {
        pl_motion_start(player, kMotionRise, kRiseBlend, 0, kPlain);
        next(player, 2);
      }
      return 0;
    case 2:
      return jump_top(player);
    case 3:
      pl_keep(player);
      pl01_flight_step(player);
      // No speed test is needed here, since jump_top enters this step just when vy is already
      // negative.
      if (st().land_point.y > player->position.y) {
        hold_end_landed(player);
        next(player, 4);
      }
      return 0;
    default:
      return pl01_landing(player);
  }
}

// Launches toward the hold point, catches the rope on the way down in step 2, swings in 3 to 5,
// then falls and lands in 6 and 7. Step 8 ends the action when the lock is lost in step 2 or on
// the rope.
int32_t pl01_grapple_swing(GameObject* player) {
  Pl01Grapple g;
  switch (player->parameter) {
    case 0: {
      pl01_chain_launch(player);
      pl01_jump_target(player);
      if (pl01_grapple_locked(player, &g)) {
        const Vec4 p = hold_point(g);
        pl01_launch_plan(player, g.type->apex, p.y, p);
      }
      pl_motion_start(player, kMotionLaunchFar, kLaunchBlend, 0, kPlain);
      launch_sound(player, 2);
      next(player, 1);
      return 0;
    }
    case 1:
      if (launched(player)) next(player, 2);
      return 0;
    case 2: {
      pl01_flight_step(player);
      const bool have = pl01_grapple_locked(player, &g);
      const int32_t r = pl01_rope_catch(player, have ? g.hold->point[1] : 0.0f, false);
      if (r == 0) next(player, 8);
      if (r == 2) {
        // The restart is forced because swing_side may still hold the side of an earlier swing,
        // which would suppress the motion start.
        pl01_swing_pose(player, kSwingCatchBlend, true);
        next(player, 3);
      }
      return 0;
    }
    case 3:
    case 4:
    case 5:
      return swing_on_rope(player, player->parameter);
    case 6:
      pl_keep(player);
      pl01_flight_step(player);
      if (lands(player)) {
        hold_end_landed(player);
        next(player, 7);
      }
      return 0;
    case 7:
      return pl01_landing(player);
    default:
      // With the lock lost, the chain is freed and the hold ended before the state word is
      // cleared.
      pl01_chain_free(player);
      pl01_chain_hold_end(player, 1);
      pl_state_word_set(player, 0);
      return 1;
  }
}
