// em03's own appearances: the wait where it stands until the target comes near, and the drop
// from above, which lands on the floor it reaches or, finding none, ends the enemy.
#include "class/c_motion.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_hit_player.h"
#include "game/enemy/core/kind_common.h"
#include "game/enemy/kinds/em03_data.h"
#include "game/enemy/kinds/em03_internal.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"
#include "game/object/obj_angle_heading.h"

namespace {

// Runs two appearance routines a frame at a time, with e->step as their place in the script. The
// wait holds in step 1 until its tests let it go, then clears busy when its motion ends. The drop
// hides the enemy and takes it out of floor collision in step 0, waits in step 1 and falls from
// step 2 on. land undoes what step 0 set, so a flag added in one needs its counterpart in the
// other.
constexpr uint32_t kAppearMotion = 2;
constexpr uint32_t kWaitHeld = 0x1010;
constexpr uint16_t kObjShadow = 0x40, kObjShown = 0x42;
constexpr uint32_t kHsAirborne = 0x2;
constexpr uint32_t kMotionLift = 0x2;  // the controller's flag word
constexpr int16_t kWaitFrames = 600;
constexpr float kDropAccel = -4.0f;
constexpr uint32_t kFallJoint = 8;
constexpr float kProbeAbove = 30.0f, kProbeBelow = 100.0f, kLandReach = 20.0f;

// The upper four bits count hundreds: spawn_mode 0x35 gives 300.
float nibble_reach(const EnemyObject* e) { return float(e->spawn_mode >> 4) * 100.0f; }

void lift(EnemyObject* e, bool on) {
  if (MotionController* c = act::controller(e)) c->flags = on ? c->flags | kMotionLift : c->flags & ~kMotionLift;
}

void land(EnemyObject* e, Em03Work* w, float floor) {
  e->no_hit_frames = 0;
  if (w != nullptr) w->dropping = 0;
  for (auto& slot : e->children)
    if (GameObject* child = slot.get()) child->flags |= kObjShown;
  e->hit_state &= ~kHsAirborne;
  e->coll_flags &= ~act::kCollNoFloor;
  e->position.y = floor;
  lift(e, false);
  e->flags |= kObjShadow;
  e->body_flags &= ~act::kBodyNoPush;
  e->target_level = act::kTargetStanding;
  e->busy = 0;
  enemy_think_set(e, 1);
  enemy_state_set(e, em03::kStateStand);
}

// One frame of the fall. The probe covers the whole height joint 8 swept this frame, from above
// where it was to below where it is now, so a fast fall cannot pass through its floor.
void fall(EnemyObject* e, Em03Work* w) {
  // Read before the motion advances, because now is worked out as this height plus the velocity.
  // From rest at -4 a frame the velocity runs -4, -8, -12, a drop of 24 in three frames.
  const float before = kind_joint_at(e, kFallJoint).y;
  e->move_vel.y += e->move_accel.y;
  e->position.y += e->move_vel.y;
  act::motion_advance(e);
  const float now = before + e->move_vel.y;
  CollisionWorld* world = collision_world_get();
  float floor = 0.0f;
  Vec4 at = e->position;
  at.y = now;
  // Landing needs a floor no more than 20 below joint 8: with now at 90, a floor at 75 lands the
  // enemy and one at 60 does not.
  if (world != nullptr &&
      collision_floor_in_reach(world, at, before - now + kProbeAbove, kProbeBelow, &floor,
                               nullptr) == 0 &&
      floor + kLandReach >= now) {
    land(e, w, floor);
    return;
  }
  kind_fall_into_pit(e);
}

}  // namespace

void em03_appear_wait(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->step == 0) {
    enemy_reveal(e);
    act::motion_start(e, kAppearMotion, 0, 0, act::kModeRootKeep);
    enemy_think_set(e, 1);
    e->busy = 1;
    e->step = 1;
    return;
  }
  const bool ended = act::motion_advance(e);
  if (e->step == 1) {
    // Both bits must be set to hold the enemy here; the motion has already advanced for this
    // frame.
    if ((mode_flags() & kWaitHeld) == kWaitHeld) return;
    if ((e->spawn_mode >> 4) == 0) {
      e->step = 2;
      return;
    }
    const Vec4* p = e->target_point.get();
    const float dy = p != nullptr ? p->y - e->position.y : 0.0f;
    if (p == nullptr || (dy < 0 ? -dy : dy) >= float(Em03AppearWait.height_window) ||
        e->target_hdist > nibble_reach(e))
      return;
    // Within reach, the enemy still waits unless the target is closer than near_distance or inside
    // the facing window.
    if (e->target_hdist < float(Em03AppearWait.near_distance) ||
        obj_turn_step(e, e->target_angle, Em03AppearWait.facing_window) == 0)
      e->step = 2;
    return;
  }
  // An end of the motion reported during step 1 is not kept; busy falls only on one reported after
  // the release.
  if (ended) e->busy = 0;
}

void em03_appear_drop(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em03Work* w = em03_work(e);
  switch (e->step) {
    case 0:
      e->coll_flags |= act::kCollNoFloor;
      e->body_flags |= act::kBodyNoPush;
      e->hit_state |= kHsAirborne;
      e->target_level = 0;
      lift(e, true);
      if (w != nullptr) w->dropping = 1;
      e->flags &= uint16_t(~kObjShown);
      e->no_hit_frames = act::kNeverHit;
      act::motion_start(e, kAppearMotion, 0, 0, act::kModeRootKeep);
      if (MotionControllerLayers* l = em03::layers(e)) motion_set_speed(l, 256, 0);
      e->busy = 1;
      e->step = 1;
      // A zero upper nibble starts the fall on the next call. Otherwise at most 600 counted frames
      // pass, and frames with placed_flags at 0 are not counted.
      e->turn_count = (e->spawn_mode >> 4) != 0 ? kWaitFrames : 0;
      break;
    case 1:
      e->no_hit_frames = act::kNeverHit;
      act::motion_advance(e);
      if (e->turn_count != 0 && e->placed_flags != 0) --e->turn_count;
      if (e->target_hdist <= nibble_reach(e) || e->turn_count < 1) {
        e->flags |= kObjVisible;
        e->move_vel.y = 0.0f;
        e->move_accel.y = kDropAccel;
        e->turn_count = 0;
        e->step = 2;
      }
      break;
    default:
      e->no_hit_frames = act::kNeverHit;
      fall(e, w);
      break;
  }
}
