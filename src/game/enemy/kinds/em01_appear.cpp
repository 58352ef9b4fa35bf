// em01's appearances (state 4, by spawn type): the shared ones, the drop from above, the leaps,
// the rise out of the ground fading in and the wake when the target comes near; and the fall
// they share, which lands on the floor it reaches or, finding none, ends the enemy.
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/kind_common.h"
#include "game/enemy/kinds/em01_internal.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"
#include "game/object/obj_angle_heading.h"
#include "game/sound/sound_services.h"

namespace {

// Brings em01 into play: each appearance is a small machine on e->step that prepares the enemy,
// waits until it is woken, then plays its entry and hands over to the stand state. While it runs,
// busy holds at 1 and floor collision and pushing are switched off, and they must be back on
// before control passes over. Drop and leaps share begin_airborne, fall and land; the rise and the
// wake undo the same switches themselves. turn_count serves first as the wait counter and then, in
// the rise, as the fade.
constexpr uint16_t kObjShadow = 0x40, kObjShown = 0x42;
constexpr uint32_t kHsAirborne = 0x2;
constexpr uint32_t kCollNoFloor = 0x1, kBodyNoPush = 0x1;
constexpr int16_t kWaitFrames = 600;
constexpr int32_t kWakeFacing = 1024;
constexpr uint8_t kFirstFacingType = 4;
constexpr float kDropAccel = -4.0f;
constexpr uint32_t kFallJoint = 8, kSoundJoint = 24;
constexpr float kProbeAbove = 30.0f, kProbeBelow = 100.0f, kLandReach = 20.0f;
constexpr uint32_t kSoundLeap = 0x0d000102, kSoundBurst = 0x24000102, kSoundWake = 0x23000102;
constexpr uint32_t kAlphaMode = 0x64;
constexpr uint32_t kFadeEnd = 128;
constexpr uint32_t kRiseGlow = 0x40007f00;
constexpr int32_t kWakeOpenFrame = 30;
constexpr EnemyWindow kWakeWindow{0, 0, 200, 600};

constexpr ActMotionThink kStandUp{24, 1, 0, 0, 0x200, 200, 200};
constexpr ActAppear kRise{32, {1, 0, 0}, 0x200, 200, 250, 250, 50};
constexpr ActAppear kDepth{24, {1, 0, 0}, 0x200, 200, 250, 250, 130};

// The joint's place as the model keeps it (the request follows it), or the enemy's.
const Vec4* joint_source(EnemyObject* e, uint32_t joint) {
  const Model* m = e->model.get();
  // The bound is checked before the matrix is asked for. A missing model, joint or matrix falls
  // back to the enemy's position, so the result is never null.
  const Mat4* j = m != nullptr && joint < m->joint_count ? model_world_matrix(m, joint) : nullptr;
  return j != nullptr ? &j->row[3] : &e->position;
}

// The speed is applied after the motion has started, so a motion begun directly through
// act::motion_start, as in land, does not get it.
void start(EnemyObject* e, uint32_t motion, uint32_t blend, uint32_t mode = act::kModeRootKeep) {
  act::motion_start(e, motion, blend, 0, mode);
  em01_motion_speed(e, 1);
}

// The high four bits of spawn_mode ask for a wait. Without them the counter starts at 0, which
// woken takes as already run out.
int16_t wait_start(const EnemyObject* e) { return (e->spawn_mode >> 4) != 0 ? kWaitFrames : 0; }

// The wake of a waiting appearance: the target near enough (and, for the later types, ahead),
// or the wait counter run out; it only counts while the enemy was placed by its set.
bool woken(EnemyObject* e) {
  // With spawn_mode 0x35 the type is 5 and the reach 3 * 100 = 300, and the target must also be
  // within the facing window. A counter at zero wakes the enemy whatever the distance or facing;
  // while placed_flags is 0 it stands still.
  if (e->placed_flags != 0 && e->turn_count > 0) --e->turn_count;
  const float near = float(e->spawn_mode >> 4) * 100.0f;
  const bool facing = (e->spawn_mode & 15) < kFirstFacingType ||
                      obj_turn_step(e, e->target_angle, kWakeFacing) == 0;
  return (near >= e->target_hdist && facing) || e->turn_count <= 0;
}

void stand_after(EnemyObject* e) {
  // The common end of the entries written out here: think mode 1 and busy 0 let the enemy start
  // deciding for itself from the stand state.
  e->no_hit_frames = 0;
  e->target_level = act::kTargetStanding;
  e->busy = 0;
  enemy_think_set(e, 1);
  enemy_state_set(e, em01::kStateStand);
}

void land(EnemyObject* e, float floor) {
  // Undoes begin_airborne: lift, floor collision and pushing all return, and the airborne bit
  // goes. Position is set to the floor found, since the fall may have ended above or below it.
  em01::lift_set(e, false);
  act::motion_start(e, 44, 8, 0, act::kModeRoot);
  e->hit_state &= ~kHsAirborne;
  e->coll_flags &= ~kCollNoFloor;
  e->position.y = floor;
  e->flags |= kObjShadow;
  e->body_flags &= ~kBodyNoPush;
  stand_after(e);
}

// One frame of a fall. The probe covers the whole height the fall swept this frame, from above
// where joint 8 was to below where it is now, so a fast fall cannot pass through its floor.
void fall(EnemyObject* e) {
  const float before = kind_joint_at(e, kFallJoint).y;
  // Speed changes before position, so a drop from rest at -4 moves 4, 8, then 12, which is 24
  // after three frames.
  e->move_vel.y += e->move_accel.y;
  e->position.y += e->move_vel.y;
  const float now = before + e->move_vel.y;
  CollisionWorld* world = collision_world_get();
  float floor = 0.0f;
  Vec4 at = e->position;
  at.y = now;
  // With the joint at 200 and a speed of -40, now is 160 and above is 40 + 30 = 70, so the probe
  // begins at 230, 30 over the old height, and reaches down to 60.
  const float above = before - now + kProbeAbove;
  if (world != nullptr && collision_floor_in_reach(world, at, above, kProbeBelow, &floor, nullptr) == 0 &&
      floor + kLandReach >= now) {
    land(e, floor);
    return;
  }
  // Reached on every frame without a landing, mid-air ones included, and also when there is no
  // collision world.
  kind_fall_into_pit(e);
}

void begin_airborne(EnemyObject* e) {
  // Without these two bits the floor and other bodies could act on an enemy still hanging or
  // leaping. land has to clear both.
  e->coll_flags |= kCollNoFloor;
  e->body_flags |= kBodyNoPush;
  e->target_level = 0;
  em01::lift_set(e, true);
  e->busy = 1;
  e->turn_count = wait_start(e);
}

void stand_up(GameObject* o) { enemy_act_motion_think(o, &kStandUp); }
void rise(GameObject* o) { enemy_act_appear(o, &kRise); }
void depth(GameObject* o) { enemy_act_appear2(o, &kDepth); }

// Step 0 prepares, 1 waits, 2 rises and 3 falls. Both kinds share the path; burst adds the debris
// and its sound and selects the later spawn types.
void leap(GameObject* o, bool burst) {
  EnemyObject* e = enemy_of(o);
  Em01Parts w = em01_parts(e);
  const uint8_t type = e->spawn_mode & 15;
  // Types 4 to 6 and 9 to 11 both map to rows 0 to 2. A lower type would make the remainder
  // negative, so the callers' table must keep to these ranges.
  const Em01LeapRow& row = Em01Leap[burst ? (type - 9) % 3 : (type - 4) % 3];
  switch (e->step) {
    case 0:
      e->flags |= kObjShadow;
      begin_airborne(e);
      start(e, 24, 0);
      e->step = 1;
      break;
    case 1:
      act::motion_advance(e);
      if (!woken(e)) break;
      e->flags |= kObjVisible;
      e->hit_state |= kHsAirborne;
      e->move_vel.y = row.rise;
      e->move_accel.y = row.gravity;
      start(e, 42, 4);
      se_request(kSoundLeap, 0, joint_source(e, kSoundJoint), 0, 0, 0, 0);
      // Without a work block the enemy still goes up and down, but does not move sideways.
      if (w) {
        w.m->leap_vel = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
        // The row's forward speed is along the enemy's own facing; turning it by the yaw once
        // fixes the direction for the whole leap.
        obj_offset_rotated(w.m->leap_vel, Vec4{0.0f, 0.0f, row.forward, 1.0f}, e->angles.y);
        if (burst) w.m->leap_vel.y = row.rise;
      }
      if (burst) {
        em01_debris_spawn(e);
        se_request(kSoundBurst, 0, joint_source(e, kSoundJoint), 0, 0, 0, 0);
      }
      e->turn_count = 0;
      e->step = 2;
      break;
    default:
      act::motion_advance(e);
      if (w) {
        e->position.x += w.m->leap_vel.x;
        e->position.z += w.m->leap_vel.z;
      }
      // No floor is probed on the way up. A rise of 20 with gravity -4 would give speeds 16, 12,
      // 8, 4, 0, -4, and the first negative one starts the falling motion; fall takes over on the
      // next call.
      if (e->step == 2) {
        e->move_vel.y += e->move_accel.y;
        e->position.y += e->move_vel.y;
        if (e->move_vel.y < 0.0f) {
          start(e, 43, 4);
          e->step = 3;
        }
      } else {
        fall(e);
      }
      break;
  }
}

void leap_plain(GameObject* o) { em01_leap_in(o); }
void leap_burst(GameObject* o) { em01_leap_in_burst(o); }
void drop(GameObject* o) { em01_drop_in(o); }
void rise_fade(GameObject* o) { em01_rise_in(o); }
void wake(GameObject* o) { em01_wake_in(o); }

using em01::appearing;

// Indexed by spawn type. The order is tied to leap's row arithmetic and to kFirstFacingType: from
// 4 on, woken also asks for the target to be ahead.
constexpr EnemyStep kAppear0[12] = {
    appearing<stand_up>,   appearing<rise>,       appearing<depth>,      appearing<drop>,
    appearing<leap_plain>, appearing<leap_plain>, appearing<leap_plain>, appearing<rise_fade>,
    appearing<wake>,       appearing<leap_burst>, appearing<leap_burst>, appearing<leap_burst>,
};

}  // namespace

namespace em01 {
const EnemyStepTable kAppearSteps = enemy_steps(kAppear0);
}  // namespace em01

void em01_drop_in(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  switch (e->step) {
    case 0:
      begin_airborne(e);
      e->hit_state |= kHsAirborne;
      // Hidden while it waits overhead; the visible flag returns on waking, and land adds the
      // shadow flag.
      e->flags &= ~kObjShown;
      start(e, 43, 0);
      e->step = 1;
      break;
    case 1:
      if (!woken(e)) break;
      e->flags |= kObjVisible;
      // Starting from zero makes the first frame of the fall exactly one step of kDropAccel.
      e->move_vel.y = 0.0f;
      e->move_accel.y = kDropAccel;
      e->turn_count = 0;
      e->step = 2;
      break;
    default:
      fall(e);
      break;
  }
}

void em01_leap_in(GameObject* o) { leap(o, false); }
void em01_leap_in_burst(GameObject* o) { leap(o, true); }

void em01_rise_in(GameObject* o) { em01::rise_in(o, false, kRiseGlow); }
void em01_wake_in(GameObject* o) { em01::wake_in(o, em01::kGlowColour); }

void em01::rise_in(GameObject* o, bool fast_kind, uint32_t colour) {
  EnemyObject* e = enemy_of(o);
  Model* m = e->model.get();
  switch (e->step) {
    case 0:
      e->coll_flags |= kCollNoFloor;
      e->body_flags |= kBodyNoPush;
      e->busy = 1;
      // Loaded even when no wait is asked for; step 1 skips woken for spawn_mode below 16, so the
      // count matters only with the high bits set.
      e->turn_count = kWaitFrames;
      e->target_level = 0;
      start(e, 0, 8);
      // The fade starts from 0, so the model is already transparent when the visible flag is set.
      if (m != nullptr) model_set_alpha_blend_all(m, kAlphaMode, 0);
      if (!fast_kind) {
        part_show(e, kHiddenPart, false);
        e->fast_mode = 1;
      }
      e->step = 1;
      break;
    case 1:
      if (e->spawn_mode >= 16 && !woken(e)) break;
      e->flags |= kObjVisible;
      e->turn_count = 0;
      e->step = 2;
      break;
    default: {
      // The old value is tested and the new one used: the blend runs from 1 to 129 over 129 calls,
      // and the call after that ends the rise.
      const uint32_t old = uint32_t(e->turn_count++);
      if (old > kFadeEnd) {
        e->flags |= kObjShadow;
        e->coll_flags &= ~kCollNoFloor;
        e->body_flags &= ~kBodyNoPush;
        // Read before stand_after, which changes the state and may change step with it. Step 3
        // means the first motion ended and motion 24 was started.
        const bool second = e->step == 3;
        stand_after(e);
        em01_glow_on(e, colour);
        if (fast_kind) {
          e->fast_mode = 1;
        } else if (second) {
          e->fast_mode = 1;
          if (m != nullptr) model_clear_alpha_blend_all(m);
        }
        break;
      }
      if (m != nullptr) model_set_alpha_blend_all(m, kAlphaMode, uint32_t(e->turn_count));
      // The step test lets motion 24 start once; later ends of a motion leave it alone until the
      // fade is done.
      if (act::motion_advance(e) && e->step == 2) {
        start(e, 24, 8);
        e->step = 3;
      }
      break;
    }
  }
}

// Unlike the other waiting entries this one has no counter: only the target entering the window
// starts it, however long that takes.
void em01::wake_in(GameObject* o, uint32_t colour) {
  EnemyObject* e = enemy_of(o);
  switch (e->step) {
    case 0:
      e->coll_flags |= kCollNoFloor;
      e->body_flags |= kBodyNoPush;
      e->busy = 1;
      e->target_level = 0;
      start(e, 1, 0);
      e->step = 1;
      break;
    case 1:
      if (!enemy_target_in_window(e, &kWakeWindow)) break;
      e->flags |= kObjShown;
      e->turn_count = 0;
      se_request(kSoundWake, 0, joint_source(e, kSoundJoint), 0, 0, 0, 0);
      e->step = 2;
      break;
    default: {
      const bool ended = act::motion_advance(e);
      // The body becomes solid from frame 30, before the motion is over. Nothing else here clears
      // these bits, so motion 1 has to reach that frame by its end.
      if (act::motion_frame(e) >= kWakeOpenFrame) {
        e->coll_flags &= ~kCollNoFloor;
        e->body_flags &= ~kBodyNoPush;
      }
      if (!ended) break;
      stand_after(e);
      em01_glow_on(e, colour);
      break;
    }
  }
}
