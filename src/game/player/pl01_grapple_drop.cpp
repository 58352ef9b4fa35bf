// Point types 5 (swing under the point until a press lets go, then drop to the floor below) and 6
// (the same swing let go by a timer, then a jump to the far point).
#include "game/object/collision_probe.h"
#include "game/object/collision_sphere.h"
#include "game/object/collision_world.h"
#include "game/object/obj_angle.h"
#include "class/c_motion_services.h"
#include "game/player/pl01_grapple_util.h"

using namespace pl01_grapple;

namespace {

// Swings the player under a grapple point and brings them down again. Both types use
// player->parameter as the step: 0 launches, 2 waits for take-off, 3 flies until the rope catches,
// 4 swings, 5 falls and 6 lands, while 1 gives up. Each type handles steps 0, 4 and 5 itself and
// leaves the rest to shared_steps. They differ in what ends the swing, a press or a timer, and in
// how the fall is planned.
constexpr uint32_t kCollideChainOut = 0x2;
constexpr uint32_t kSphereChainOut = 0x1;
constexpr int32_t kBodySphereJoint = 16;
constexpr uint32_t kBodyMaskSwinging = 0x100;
constexpr uint32_t kBodyMaskNormal = 0x1f001100;
constexpr uint32_t kFallStartBlend = 12, kFallBlend = 16, kSwingCatchBlend = 10;

void body_mask(GameObject* player, uint32_t mask) {
  if (CollisionBody* body = pl_actor(player)->body.get()) collision_set_mask(body, mask);
}

// Step 3: the fall start once falling, until the rope is caught at the height.
void swing_catch(GameObject* player, float height) {
  pl01_flight_step(player);
  // The fall start is begun once, when the vertical speed turns negative; later calls find it
  // current and only advance it.
  if (pl_current_motion(player) != kMotionFallStart) {
    if (vel(player).y < 0.0f) pl_motion_start(player, kMotionFallStart, kFallStartBlend, 0, 0);
  } else {
    pl_keep(player);
  }
  // 0 means the rope is lost and leads to the give-up step, 2 is the catch. With 1 nothing changes
  // and the test is made again on the next call.
  const int32_t r = pl01_rope_catch(player, height, false);
  if (r == 0) next(player, 1);
  if (r == 2) {
    pl01_redirect(player);
    pl01_swing_pose(player, kSwingCatchBlend, true);
    next(player, 4);
  }
}

// Step 4's swing on the rope; the caller decides when it lets go.
void swing(GameObject* player) {
  // The flight step moves the player first and pl01_rope_hold comes last, so the position is
  // pulled back to the rope's length after the move.
  pl01_flight_step(player);
  pl01_swing_pose(player, 0, false);
  pl_keep(player, 0);
  pl_keep(player, 2);
  pl01_rope_hold(player);
}

// Leaves the step number alone; the caller must move on to 5, or the swing would go on without its
// chain.
void let_go(GameObject* player) {
  pl01_chain_free(player);
  pl_weapon_chain_detach(player);
  motion_still(player, kMotionFall, kFallBlend);
}

// Steps 0, 4 and 5 must be handled before this call, since the default would treat them as the
// landing.
int32_t shared_steps(GameObject* player, float catch_height) {
  switch (player->parameter) {
    case 1:
      return give_up(player, 0);
    case 2:
      if (launched(player)) {
        pl_track_speed(player, kSpeedStill);
        next(player, 3);
      }
      return 0;
    case 3:
      swing_catch(player, catch_height);
      return 0;
    default:
      return pl01_landing(player);
  }
}

}  // namespace

int32_t pl01_grapple_drop(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  Pl01Grapple g;
  const bool have = pl01_grapple_locked(player, &g);
  switch (player->parameter) {
    case 0:
      pl01_chain_launch(player);
      pl01_jump_target(player);
      // The point's data is read only while it is still locked; g holds nothing usable otherwise.
      if (have) {
        const Vec4 far = far_point(g);
        pl01_launch_plan(player, g.type->apex, far.y, far);
        st().jump_yaw =
            uint16_t(angle_of_points(far.x, far.z, g.object->position.x, g.object->position.z));
      }
      pl_motion_start(player, kMotionLaunchFar, kLaunchBlend, 0, kPlain);
      b->collide_flags &= ~kCollideChainOut;
      // The narrowed mask stays on through the whole swing and fall. Step 5 puts the normal one
      // back at the floor, so a new way out of these steps must do so too.
      body_mask(player, kBodyMaskSwinging);
      launch_sound(player, 5);
      next(player, 2);
      return 0;
    case 4:
      swing(player);
      // Set by pl01_grapple_choice on a press. No release flight is planned here, unlike in the
      // timed swing.
      if (b->lock_flags2 & kReleaseAsked) {
        let_go(player);
        b->collide_flags &= ~kCollideChainOut;
        player->sphere_flags &= ~kSphereChainOut;
        collision_sphere_set(player, 0, b->coll_spheres[0], kBodySphereJoint);
        next(player, 5);
      }
      return 0;
    case 5: {
      pl_keep(player);
      pl01_flight_step(player);
      float y = 0.0f;
      if (pl01_floor_crossed(player, &y)) {
        body_mask(player, kBodyMaskNormal);
        pl01_chain_hold_end(player, 0);
        // The move may have carried the player past the floor within one frame, so the height is
        // set to that of the floor crossed.
        player->position.y = y;
        pl_track_speed(player, kSpeedNormal);
        next(player, 6);
      }
      return 0;
    }
    default:
      return shared_steps(player, have ? far_y(g) : 0.0f);
  }
}

int32_t pl01_grapple_timed(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  Pl01Grapple g;
  const bool have = pl01_grapple_locked(player, &g);
  switch (player->parameter) {
    case 0:
      pl01_chain_launch(player);
      pl01_jump_target(player);
      if (have) {
        const Vec4 p = hold_point(g);
        pl01_launch_plan(player, g.hold->height, p.y, p);
        st().jump_yaw = uint16_t(
            angle_of_points(g.object->position.x, g.object->position.z, g.type->far_point[0],
                            g.type->far_point[2]));
        // Counted down in step 4 only, so the time in the air before the catch does not shorten
        // the swing. With 30 frames the 30th swing call lets go.
        b->move_timer = g.hold->frames;
      }
      pl_motion_start(player, kMotionLaunchFar, kLaunchBlend, 0, kPlain);
      b->collide_flags &= ~kCollideChainOut;
      launch_sound(player, 6);
      next(player, 2);
      return 0;
    case 4:
      swing(player);
      if (b->move_timer != 0) --b->move_timer;
      if (b->move_timer == 0) {
        // With an apex of 300, a player at 200 lands at the far point's height, while one at 350
        // uses land_point's. Without a lock the apex is the player's own height, so the comparison
        // fails and land_point is used again.
        const float apex = have ? g.type->apex : player->position.y;
        const float land_y =
            player->position.y < apex ? (have ? far_y(g) : st().land_point.y) : st().land_point.y;
        pl01_release_plan(player, apex, land_y, st().land_point);
        let_go(player);
        next(player, 5);
      }
      return 0;
    case 5:
      pl_keep(player);
      pl01_flight_step(player);
      // Unlike type 5, which looks for any floor crossed, this flight ends by the landing test for
      // its planned jump.
      if (lands(player)) {
        hold_end_landed(player);
        next(player, 6);
      }
      return 0;
    default:
      return shared_steps(player, have ? g.hold->point[1] : 0.0f);
  }
}
