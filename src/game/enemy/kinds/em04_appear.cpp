// em04's appearances (state 4, by spawn type): the shared ones, the drop from above, the leaps
// in, the burrow, the rise and the surfacing with its spit from hiding; and the fall they share,
// which lands on the floor it reaches or, finding none, ends the enemy.
#include "game/effect/effect_services.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/kind_common.h"
#include "game/enemy/kinds/em04_internal.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "sdk/vu0_math.h"

namespace {

using namespace em04;

constexpr uint16_t kObjDrawn = 0x2, kObjShadow = 0x40;
constexpr uint32_t kModeKeep = 0x10;
constexpr uint32_t kSoundLeap = 0x0e000402;
constexpr float kDropGravity = -4.0f;
constexpr uint32_t kFallJoint = 35;
constexpr float kProbeAbove = 100.0f, kProbeBelow = 100.0f, kLandReach = 20.0f;
constexpr float kNearHidden = 500.0f;
constexpr int32_t kSpitFacing = 682;
constexpr float kViewRadius = 100.0f;
constexpr uint8_t kFrameSpitHidden = 32;
constexpr uint32_t kSpitJointHidden = 16;
constexpr float kSpitSpeed = 35.0f;
constexpr uint8_t kHitParamSpit = 10, kStrongOffset = 128;
constexpr float kFadeStep = 1.0f / 30.0f;
constexpr int32_t kBurrowDust = 35;
constexpr uint8_t kQuadBehind = 1;
constexpr uint8_t kStakeClass = 5, kStakeKind = 85;
constexpr float kStakeNear = 400.0f;
constexpr uint32_t kStreamId = 0x01ff0000, kStreamCategory = 0x40000;
constexpr uint32_t kMotionStream = 0x80;
constexpr uint16_t kRiseOpen[2] = {67, 81};

void start(EnemyObject* e, uint32_t motion, uint32_t blend, uint32_t mode) {
  act::motion_start(e, motion, blend, 0, mode);
}

void leap_sound(EnemyObject* e) { se_request(kSoundLeap, 0, &e->position, 0, 0, 0, 0); }

bool in_view(const EnemyObject* e) {
  return Vu0SphereOutsideClipPlanes(
             Vec4{e->position.x, e->position.y, e->position.z, kViewRadius}) == 0;
}

void dust(EnemyObject* e) { fx12_spawn_k86(&e->position, 0); }

// The landing: motion 0xe2 on the floor, the shadow back, in play; busy ends with the motion.
void land(EnemyObject* e, float floor) {
  start(e, 0xe2, 8, act::kModeRoot);
  e->position.y = floor;
  e->flags |= kObjShadow;
  in_play(e);
}

// One frame of a fall: y += speed, speed += gravity. The probe covers the whole height the fall
// swept this frame, from above where joint 35 was to below where it is now, so a fast fall
// cannot pass through its floor. 1 landed, -1 ended over a pit, 0 still falling.
int32_t fall(EnemyObject* e) {
  const Vec4 joint = kind_joint_at(e, kFallJoint);
  // The probe follows joint 35 while the fall moves the object's origin, so the joint's height
  // above the origin is carried over to the new position.
  const float lift = joint.y - e->position.y;
  const float before = joint.y;
  // The old speed is used before gravity is added: a drop from rest at -4 moves 0, then 4, then 8
  // down.
  e->position.y += e->move_vel.y;
  e->move_vel.y += e->move_accel.y;
  const float now = e->position.y + lift;
  Vec4 at = joint;
  at.y = now;
  float floor = 0.0f;
  // If the joint went from 300 to 240, above is 160 and the probe covers 400 down to 140. Landing
  // also needs the joint no more than 20 over the floor, so one found 50 below lets the fall go
  // on.
  const float above = before > now ? before - now + kProbeAbove : kProbeAbove;
  if (floor_under(at, above, kProbeBelow, &floor) && now - floor <= kLandReach) {
    land(e, floor);
    return 1;
  }
  return kind_fall_into_pit(e) ? -1 : 0;
}

void begin_fall(EnemyObject* e) { e->turn_count = 0; }

// The landing motion's end: busy 0 and standing.
void landed(EnemyObject* e) {
  if (!act::motion_advance(e)) return;
  e->busy = 0;
  enemy_state_set(e, kStateStand);
}

// A missing work block or a row outside 0 to 2 gives row 0.
const LeapRow& leap_row(EnemyObject* e) {
  const Em04Work* w = em04_work(e);
  const int16_t row = w != nullptr ? w->leap_row : 0;
  return LeapTable[row >= 0 && row < 3 ? row : 0];
}

// Sets the upward speed and its change per call from the row. With row 0, 8.0 drops by 0.65 a call
// and turns negative on the 13th, after about 53 up and 104 forward; leap_rise then hands over to
// the fall.
void leap_start(EnemyObject* e) {
  const LeapRow& row = leap_row(e);
  show(e, true);
  e->move_vel.y = row.start_speed;
  e->move_accel.y = row.per_frame;
  start(e, 0x02, 4, act::kModeRootKeep);
  leap_sound(e);
}

// The rise of a leap: 0 still rising; 1 once the fall began.
bool leap_rise(EnemyObject* e) {
  obj_move_along_yaw(e, 0, leap_row(e).forward);
  e->position.y += e->move_vel.y;
  e->move_vel.y += e->move_accel.y;
  if (e->move_vel.y >= 0.0f) return false;
  start(e, 0x03, 4, act::kModeRootKeep);
  begin_fall(e);
  return true;
}

// The leap's fall, moving on; the dust on landing.
bool leap_fall(EnemyObject* e) {
  obj_move_along_yaw(e, 0, leap_row(e).forward);
  const int32_t r = fall(e);
  if (r == 1) dust(e);
  return r == 1;
}

void think_wait(GameObject* o) { enemy_act_motion_think(o, &AppearThink); }
void appear(GameObject* o) { enemy_act_appear(o, &AppearRise); }
void appear2(GameObject* o) { enemy_act_appear2(o, &AppearDepth); }

// Can be true in area 0x404 alone. The distance is taken on the ground, with both sides squared to
// spare the root.
bool stake_near(EnemyObject* e) {
  if (area_current_code() != kAreaPit) return false;
  GameObject* s = obj_find(kStakeClass, kStakeKind, 0xfe);
  if (s == nullptr) return false;
  const float dx = s->position.x - e->position.x, dz = s->position.z - e->position.z;
  return dx * dx + dz * dz < kStakeNear * kStakeNear;
}

// Indexed by sub_state, and the code also does sums on that number: 4 to 6 pick a leap row, 7 to 9
// a repeat count, 10 and 11 a rise motion. Moving an entry means changing those too.
constexpr EnemyStep kAppear[14] = {
    think_wait,       appear,           appear2,          em04_act_drop,    em04_act_leap_in,
    em04_act_leap_in, em04_act_leap_in, em04_act_burrow,  em04_act_burrow,  em04_act_burrow,
    em04_act_rise,    em04_act_rise,    em04_act_surface, em04_act_leap_in,
};

}  // namespace

namespace em04 {
const EnemyStepTable kAppearSteps = enemy_steps(kAppear);
}  // namespace em04

// Prepares the leaps before their handler's first step: sub-states 4 to 6 take rows 0 to 2 with no
// delay, and 13 takes row 0 with a delay of 300 calls, which em04_act_leap_in counts down once the
// target has entered the window.
void em04_state_appear(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->step == 0) {
    Em04Work* w = em04_work(e);
    if (e->sub_state >= 4 && e->sub_state <= 6) {
      if (w != nullptr) w->leap_row = int16_t(e->sub_state - 4);
      e->turn_count = 0;
    } else if (e->sub_state == 13) {
      if (w != nullptr) w->leap_row = 0;
      e->turn_count = 300;
    }
  }
  enemy_step_run(o, kAppearSteps, o->sub_state);
}

void em04_act_drop(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  switch (e->step) {
    case 0:
      out_of_play(e);
      show(e, false);
      start(e, 0x03, 0, act::kModeRootKeep);
      e->busy = 1;
      e->step = 1;
      break;
    case 1:
      if (!enemy_target_in_window(e, &DropWindow)) break;
      // Only the drawn bit comes on here; land() adds the shadow once a floor is reached.
      e->flags |= kObjDrawn;
      e->move_vel.y = 0.0f;
      e->move_accel.y = kDropGravity;
      leap_sound(e);
      begin_fall(e);
      e->step = 2;
      break;
    case 2:
      // Over a pit fall() gives -1 and the step stays as it is, so landed() is not reached.
      if (fall(e) == 1) e->step = 3;
      break;
    default:
      landed(e);
      break;
  }
}

void em04_act_leap_in(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  switch (e->step) {
    case 0:
      out_of_play(e);
      show(e, false);
      start(e, 0x18, 0, act::kModeRootKeep);
      e->busy = 1;
      e->step = 1;
      break;
    case 1:
      if (enemy_target_in_window(e, &DropWindow)) e->step = 2;
      break;
    case 2:
      if (e->turn_count > 0) {
        --e->turn_count;
        break;
      }
      leap_start(e);
      e->step = 3;
      break;
    case 3:
      if (leap_rise(e)) e->step = 4;
      break;
    case 4:
      if (leap_fall(e)) e->step = 5;
      break;
    default:
      landed(e);
      break;
  }
}

void em04_act_burrow(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  switch (e->step) {
    case 0:
      out_of_play(e);
      show(e, true);
      start(e, 0x06, 0, kModeKeep);
      // Sub-states 7, 8 and 9 play motion 0x04 one, two and three times before the enemy comes
      // out; a stake near by ends the repeats early.
      e->turn_count = int16_t(e->sub_state - 6);
      e->busy = 1;
      e->step = 1;
      break;
    case 1:
      if (!enemy_target_in_window(e, &BurrowWindow)) break;
      start(e, 0x04, 0, act::kModeRootKeep);
      leap_sound(e);
      e->step = 2;
      break;
    case 2: {
      if (!act::motion_advance(e)) break;
      if (--e->turn_count > 0 && !stake_near(e)) {
        start(e, 0x04, 0, act::kModeRootKeep);
        break;
      }
      const Vec4* p = e->target_point.get();
      // The repeat count is spent, so turn_count now keeps the target's quadrant for the later
      // steps. With no target point it is 0 and the enemy comes out by 0x05.
      e->turn_count = int16_t(p != nullptr ? obj_point_quadrant(e, p->x, p->z) : 0);
      start(e, e->turn_count == kQuadBehind ? 0x07 : 0x05, 10, act::kModeRoot);
      e->step = 3;
      break;
    }
    case 3:
    case 4: {
      const bool ended = act::motion_advance(e);
      // Step 4 differs from step 3 only in that the dust has been raised, which keeps it to one
      // puff.
      if (e->step == 3 && (act::motion_frame(e) >= kBurrowDust || ended)) {
        dust(e);
        e->step = 4;
      }
      if (!ended) break;
      if (e->turn_count == kQuadBehind) {
        // 0x07 is the way out for a target behind. The object's yaw is taken from the model before
        // 0x18 starts, so that the heading agrees with the pose reached.
        obj_yaw_from_model(e);
        start(e, 0x18, 4, act::kModeRoot);
        e->step = 5;
        break;
      }
      in_play(e);
      e->busy = 0;
      enemy_state_set(e, kStateStand);
      break;
    }
    default:
      if (!act::motion_advance(e)) break;
      in_play(e);
      e->busy = 0;
      enemy_state_set(e, kStateStand);
      break;
  }
}

void em04_act_rise(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  const uint32_t motion = e->sub_state == 11 ? 0x09 : 0x08;
  if (e->step == 0) {
    out_of_play(e);
    show(e, false);
    start(e, motion, 0, act::kModeRoot);
    e->busy = 1;
    e->step = 1;
  }
  // Written on every call, so that em04_draw keeps the hit volumes disabled through the whole
  // rise, the waiting included.
  e->no_hit_frames = 1;
  const bool ended = act::motion_advance(e);
  switch (e->step) {
    case 1:
      // Unseen it waits, its motion looping, until it is in view with the target near.
      if (in_view(e) && e->target_hdist < kNearHidden) {
        // The motion is not restarted, so the rise goes on from the frame the unseen loop had
        // reached.
        show(e, true);
        e->step = 2;
      } else if (ended) {
        start(e, motion, 0, act::kModeRoot);
      }
      return;
    case 2:
      // The step moves on even if no effect could be made, so the stream is tried once.
      if (act::motion_keys(e) & kMotionStream) {
        if (EffectInstance* fx = effect_create(kStreamId, kStreamCategory)) {
          fx->update = effect_routine_id(em04_fx_update);
          fx->owner = e;
        }
        e->step = 3;
      }
      break;
    default:
      break;
  }
  // Reached in steps 2 and 3 only, since the waiting step returns above. The floor flag is cleared
  // from frame 67, or 81 for sub-state 11, ahead of the rest of in_play.
  if (act::motion_frame(e) >= kRiseOpen[e->sub_state == 11 ? 1 : 0])
    e->coll_flags &= ~act::kCollNoFloor;
  if (!ended) return;
  in_play(e);
  e->no_hit_frames = 0;
  e->busy = 0;
  enemy_state_set(e, kStateStand);
}

// Waits hidden at effect level 0, goes back to waiting after each spit, and leaves by the leap
// when the target enters the window while no spit is due. Steps 10 and 13 are also named in
// em04_internal.h, so the numbers must agree.
void em04_act_surface(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em04Work* w = em04_work(e);
  switch (e->step) {
    case 0:
      show(e, true);
      obj_set_fx_level(e, 0.0f);
      e->hit_state |= 0x2;
      e->body_flags &= ~act::kBodyNoPush;
      e->target_level = act::kTargetStanding;
      e->busy = 1;
      start(e, 0x18, 0, kModeKeep);
      if (w != nullptr) w->fade = 0.0f;
      e->step = 1;
      break;
    case 1:
      act::motion_advance(e);
      // Tested before the leap, so a target within 500, in view and within 682 units (about 60
      // degrees) of the facing is spat at again and again, even inside the leap window.
      if (e->target_hdist < kNearHidden && in_view(e) &&
          !off_facing(e, kSpitFacing)) {
        start(e, 0x52, 0, act::kModeNoRoot);
        e->hit_param = uint8_t(kHitParamSpit + (strong(e) ? kStrongOffset : 0));
        e->hit_state |= act::kHsAttack;
        spit_aim(e);
        e->step = 2;
      } else if (enemy_target_in_window(e, &SurfaceWindow)) {
        e->step = 10;
      }
      break;
    case 2:
    case 3: {
      const bool ended = act::motion_advance(e);
      if (e->step == 2 && act::motion_frame(e) >= kFrameSpitHidden) {
        em04_spit_shot(e, kSpitJointHidden, kSpitSpeed);
        e->step = 3;
      }
      if (ended) {
        start(e, 0x18, 0, kModeKeep);
        // Only the attack bit goes; the hidden bit stays until land() calls in_play.
        e->hit_state &= ~act::kHsAttack;
        e->step = 1;
      }
      break;
    }
    case 10:
      // em04_state_appear sets no row for sub-state 12, so it is set here before leap_start reads
      // it.
      if (Em04Work* lw = em04_work(e)) lw->leap_row = 0;
      leap_start(e);
      e->coll_flags |= act::kCollNoFloor;
      e->step = 11;
      break;
    case 11:
    case 12: {
      if (w != nullptr) {
        // Full level takes about 30 calls while the rise with row 0 takes 13, so the fade runs on
        // into the fall; landing sooner sets level 1 outright.
        w->fade = w->fade + kFadeStep < 1.0f ? w->fade + kFadeStep : 1.0f;
        obj_set_fx_level(e, w->fade);
      }
      if (e->step == 11) {
        if (leap_rise(e)) e->step = 12;
      } else if (leap_fall(e)) {
        obj_set_fx_level(e, 1.0f);
        e->step = 13;
      }
      break;
    }
    default:
      landed(e);
      break;
  }
}

// The target's first child part whose flag word is negative, else the target's model root.
void em04::spit_aim(EnemyObject* e) {
  // The aim goes into move_vel, whose y the leaps and falls use as speed, so a spit and a leap
  // must not overlap. Without a target the enemy's own position serves. A negative flag word means
  // bit 15 is set.
  GameObject* t = e->target.get();
  if (t == nullptr) {
    e->move_vel = e->position;
    return;
  }
  for (auto& slot : t->children)
    if (GameObject* c = slot.get(); c != nullptr && int16_t(c->flags) < 0) {
      e->move_vel = c->position;
      return;
    }
  e->move_vel = model_root(t);
}
