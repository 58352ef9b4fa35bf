// em0c's own action steps: stand with the hover band, walks, sink, the banked dash, dive, the two
// spits, the appearances and the breath puffs.
#include <algorithm>
#include <cstring>

#include "base/rand.h"
#include "class/c_motion.h"
#include "class/c_system.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/kinds/em0c.h"
#include "game/enemy/core/kind_common.h"
#include "game/enemy/kinds/kind_joint.h"
#include "game/object/obj_angle.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_descriptor.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "sdk/vu0_math.h"

namespace {

// Runs em0c's actions as small state machines that are called repeatedly: step records the phase,
// except in em0c_act_hover_in, which uses parameter and leaves step to the dash it ends in. The
// longer actions start a motion, raise busy, advance the motion call by call and lower busy once
// done. Turning, height keeping and shooting sit in shared helpers, so an action keeps calling
// them while its own phases change. The dash also spawns puffs, which then live as effects with
// their own update and end when they fade or their owner goes.
constexpr uint32_t kRoot = act::kModeRoot, kRootKeep = act::kModeRootKeep;
constexpr uint16_t kStand = 0x18;
constexpr ActMotionMove kStandRecord{kStand, 10, 0xd0, 1};
constexpr ActMotionMove kWalk[5] = {{0x20, 16, 0x100, 1}, {0x21, 16, 0x100, 1},
                                    {0x22, 16, 0x100, 1}, {0x23, 16, 0x100, 1},
                                    {0x24, 16, 0x100, 1}};
constexpr ActMotionThink kAppearWait{kStand, 1, 0, 0, 512, 400, 1000};
constexpr EnemyWindow kAppearWindow{682, 0, 0, 0};
constexpr float kBandBottom = 130.0f;
constexpr uint32_t kCollNoPush = 0x2;
constexpr uint32_t kKeyForward = 0x80000000, kKeyShot = 0x8000000;
constexpr uint16_t kDashStart = 0x26, kDashStraight = 0x27, kDashLeft = 0x29, kDashRight = 0x2a,
                   kDashEnd = 0x28;
constexpr int32_t kDashWindow = 341, kDashTurnBack = 284;
constexpr float kDashFar = 400.0f;
constexpr int32_t kDashSpeed = 1024;
constexpr uint8_t kJointShot = 21, kJointPuff = 12;
constexpr float kPuffView = 100.0f;
constexpr EffectId kPuffId = 0x00ff0002;
constexpr uint32_t kPuffCategory = 0x40000;
constexpr uint16_t kOwnerGoing = 0x18;
constexpr uint32_t kBodyNoPush = 0x1;

// em0c_act_hover_in runs the same dash code, so the state pair has to be tested: puffs and the
// collision bit belong to a dash run as state 1, sub-state 3.
bool puff_dash(const GameObject* o) { return o->state == 1 && o->sub_state == 3; }

void steer(GameObject* o, int32_t step) {
  int32_t turn = 0;
  act::steer(o, step, 0, &turn);
}

// Without a target point em0c_height gives 0, which would read as below the band and lift the
// enemy without end, hence the early return. Both comparisons are strict, so it rests on the
// edges: with kind_bits 50 the top is 250, and a height of 251 with step 1 settles at 250.
void keep_band(EnemyObject* e, float step) {
  if (e->target_point.get() == nullptr) return;
  const float d = em0c_height(e);
  if (d > em0c_band_top(e))
    e->position.y -= step;
  else if (d < kBandBottom)
    e->position.y += step;
}

// The cast holds only for a controller of kind 1; with another kind, or none, the motion keeps the
// speed it has.
void set_speed(EnemyObject* e, int32_t speed) {
  MotionController* c = act::controller(e);
  if (c != nullptr && c->kind == 1)
    motion_set_speed(static_cast<MotionControllerLayers*>(c), speed, 0);
}

// shoot copies a whole Mat4 into the part's work block, so the build must stop if that block is
// ever made smaller.
static_assert(sizeof(Mat4) <= kThrownPartWork);

// A shot of kind 0xe9 from joint 21, handed the joint's matrix rows.
void shoot(EnemyObject* e, uint32_t asset_key) {
  // The motion's own key decides when a shot leaves, which is why the spits can call this on every
  // step without counting frames.
  if (!(act::motion_keys(e) & kKeyShot)) return;
  PartObject* p = part_spawn(e, kEm0cShotPart, 0, asset_key, 0, 0);
  if (p == nullptr) return;
  p->position = kind_joint_at(e, kJointShot);
  const Model* m = e->model.get();
  // The joint index is checked before the matrix is read. If a check fails the part still flies,
  // with its position but without the matrix rows.
  if (uint8_t* work = p->extra_work.get(); work != nullptr && m != nullptr && kJointShot < m->joint_count)
    std::memcpy(work, model_world_matrix(m, kJointShot), sizeof(Mat4));
}

void dash_pick(EnemyObject* e) {
  const int32_t turn = obj_turn_step(e, e->target_angle, kDashWindow);
  const uint16_t word = turn == 0 ? kDashStraight : turn < 0 ? kDashLeft : kDashRight;
  // turn_angle is borrowed to remember the chosen motion; dash_run reads it back to tell a left,
  // right or straight dash apart.
  e->turn_angle = int16_t(word);
  act::motion_start(e, word, 30, 0, kRoot);
  int32_t count = word == kDashStraight ? 4 : 6;
  // The length factor is 16-bit: a very far target is held at its largest value.
  if (e->target_hdist > kDashFar)
    count = int32_t(std::min(float(count) + (e->target_hdist - kDashFar) * 0.01f, 32767.0f));
  e->turn_count = int16_t(count);
  // A longer dash plays its motion more slowly. A straight dash at distance 950 gets 4 + 550 *
  // 0.01 = 9.5, cut to 9, and so speed 1024 / 9 = 113. The count starts at 4 or 6 and can only
  // grow, so the division never meets zero.
  set_speed(e, kDashSpeed / count);
}

void dash_run(EnemyObject* e) {
  // Adds ground speed for the stretched dashes: a count of 9 gives 10 - 4 = 6 units a call, and
  // above 40 the quotient is 0, giving the full 10. At 4 the formula yields 0, so that case is
  // skipped.
  if (e->turn_count > 4) obj_move_along_yaw(e, 0, float(10 - 40 / e->turn_count));
  const uint16_t word = uint16_t(e->turn_angle);
  if (act::motion_advance(e)) {
    act::motion_start(e, kDashEnd, 10, 0, kRoot);
    e->step = 3;
  } else {
    // A banked dash stops early once the target has crossed to its other side by more than the
    // window. Inside the window the turn is 0 and the dash goes on; a straight dash is not cut
    // short here.
    const int32_t turn = obj_turn_step(e, e->target_angle, kDashTurnBack);
    if ((word == kDashLeft && turn > 0) || (word == kDashRight && turn < 0)) {
      act::motion_start(e, kDashEnd, 10, 0, kRoot);
      if (puff_dash(e)) e->coll_flags &= ~kCollNoPush;
      e->step = 3;
    }
  }
  steer(e, word == kDashStraight ? 8 : 25);
}

}  // namespace

void em0c_act_stand(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  enemy_act_motion_move(o, &kStandRecord, 0);
  if (e->parameter == 1) keep_band(e, 1.0f);
}

void em0c_act_walk(GameObject* o) { enemy_act_motion_move(o, &kind_record(kWalk, o->parameter), 0); }

// Loses 2 units of height on each call while the stand motion plays. The call that starts the
// motion and the one that finds it ended leave the height alone.
void em0c_act_sink(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->step == 0) {
    act::motion_start(e, kStand, 12, 0, kRoot);
    e->busy = 1;
    e->step = 1;
    return;
  }
  if (e->step != 1) return;
  if (act::motion_advance(e)) {
    e->busy = 0;
    e->step = 2;
    return;
  }
  e->position.y -= 2.0f;
}

void em0c_act_dash(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // Two puffs per call, and only while the position is in view with a margin of 100. Both start at
  // the same joint; the random offset in their first update parts them.
  if (puff_dash(e) && Vu0PointOutsideClipPlanes(e->position, kPuffView) == 0) {
    em0c_puff_spawn(e);
    em0c_puff_spawn(e);
  }
  switch (e->step) {
    case 0:
      act::motion_start(e, kDashStart, 5, 0, kRoot);
      e->busy = 1;
      if (puff_dash(e)) e->coll_flags |= kCollNoPush;
      e->step = 1;
      break;
    case 1:
      if (act::motion_advance(e)) {
        dash_pick(e);
        e->step = 2;
      }
      break;
    case 2:
      dash_run(e);
      break;
    case 3:
      if (act::motion_advance(e)) {
        e->busy = 0;
        e->step = 4;
      }
      steer(e, 20);
      break;
    default:
      break;
  }
}

void em0c_act_dive(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  switch (e->step) {
    case 0:
      act::motion_start(e, 0x50, 5, 0, kRoot);
      // Set for the plunge and cleared on both ways out of step 1. A hit can cut the dive off
      // before that, so em0c_hit_step clears it too.
      e->body_flags |= kBodyNoPush;
      e->hit_param = 0;
      e->busy = 1;
      e->hit_state = act::kHsAttack;
      e->step = 1;
      break;
    case 1: {
      const bool ended = act::motion_advance(e);
      // Closes in only while the motion's key is up and stops 60 units short, so it does not slide
      // through the target.
      if ((act::motion_keys(e) & kKeyForward) && e->target_hdist > 60.0f)
        obj_move_along_yaw(e, 0, 10.0f);
      const Vec4 top{e->position.x, e->position.y + 60.0f, e->position.z, 1.0f};
      const Vec4 bottom{e->position.x, e->position.y - 20.0f, e->position.z, 1.0f};
      // Tested before the motion's end, so a crash wins when both come on the same call. At height
      // 100 the segment runs from 160 down to 80.
      if (em0c_segment_blocked(top, bottom)) {
        // Ground close under it: it crashes.
        act::motion_start(e, 0x51, 0, 0, kRoot);
        e->body_flags &= ~kBodyNoPush;
        fx12_spawn_spark(&e->position, 3, 0);
        fx12_spawn_k86(&e->position, 0);
        e->step = 2;
      } else if (ended) {
        act::motion_start(e, 0x24, 20, 10, kRoot);
        e->body_flags &= ~kBodyNoPush;
        e->step = 3;
      }
      break;
    }
    case 2:
      if (act::motion_advance(e)) {
        act::motion_start(e, 0x25, 0, 0, kRoot);
        e->step = 3;
      }
      break;
    case 3:
      if (em0c_height(e) > em0c_band_top(e)) e->position.y -= 3.0f;
      if (act::motion_advance(e)) {
        e->busy = 0;
        e->hit_state = 0;
        e->step = 4;
      }
      break;
    default:
      break;
  }
  steer(e, 16);
}

void em0c_act_spit(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->step == 0) {
    act::motion_start(e, 0x54, 5, 0, kRoot);
    e->hit_param = 0;
    e->busy = 1;
    if (e->parameter == 0) e->hit_state = act::kHsAttack;
    e->step = 1;
  } else if (e->step == 1) {
    const bool ended = act::motion_advance(e);
    // Frame 130 is an early way out if the target is already in front; motion 0x54 is then left
    // playing. Otherwise it runs to its end, where the yaw is taken over from the model before the
    // stand motion starts.
    if (act::motion_frame(e) == 130 &&
        obj_turn_step(e, e->target_angle, act::kFacingWindow) == 0) {
      e->busy = 0;
      e->hit_state = 0;
      e->step = 2;
    } else if (ended) {
      obj_yaw_from_model(e);
      act::motion_start(e, kStand, 0, 0, kRoot);
      e->busy = 0;
      e->hit_state = 0;
      e->step = 2;
    }
  }
  steer(e, 16);
  // Parameter 0 is the form that attacks and shoots. With other values the same motion plays
  // without a shot while the enemy drifts back into its band.
  if (e->parameter == 0)
    shoot(e, 0);
  else
    keep_band(e, 0.5f);
}

// Unlike em0c_act_spit this one has no early exit, attacks whatever the parameter is, and hands
// its shots asset key 255.
void em0c_act_spit2(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->step == 0) {
    act::motion_start(e, 0x55, 5, 0, kRoot);
    e->hit_param = 0;
    e->busy = 1;
    e->hit_state = act::kHsAttack;
    e->step = 1;
  } else if (e->step == 1 && act::motion_advance(e)) {
    e->busy = 0;
    e->hit_state = 0;
    e->step = 2;
  }
  steer(e, 16);
  shoot(e, 255);
}

void em0c_act_appear_wait(GameObject* o) { enemy_act_motion_think(o, &kAppearWait); }

void em0c_act_swoop_in(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // The roll is worked on in this copy and stored after the switch, so a case must change the
  // copy; writing em0c_roll directly would be overwritten.
  int16_t roll = int16_t(em0c_roll(e));
  switch (e->step) {
    case 0:
      act::motion_start(e, 0x19, 8, 0, kRootKeep);
      e->flags |= 0x42;
      e->busy = 1;
      enemy_think_set(e, 1);
      roll = 0;
      e->step = 1;
      break;
    case 1:
      act::motion_advance(e);
      if (enemy_target_in_window(e, &kAppearWindow)) {
        act::motion_start(e, 0x25, 25, 6, kRoot);
        e->step = 2;
        break;
      }
      // Banked toward the target, within -682..682.
      angle_step_toward(roll, (e->angles.y - e->target_angle) & 0xfff, 20);
      // Wrapping to 12 bits puts left banks in the upper half of the circle, so the limits are
      // tested per half: 0x300 is held at 0x2aa (682), and 0x900 at 0xd55 (3413, the same as
      // -683).
      roll = int16_t(roll & 0xfff);
      if (roll >= 0x800 && roll < 0xd55) roll = 0xd55;
      if (roll < 0x800 && roll > 0x2aa) roll = 0x2aa;
      break;
    case 2: {
      const bool ended = act::motion_advance(e);
      if (act::motion_frame(e) > 50 && em0c_height(e) > em0c_band_top(e)) e->position.y -= 3.0f;
      angle_step_toward(roll, 0, 16);
      obj_turn_toward(e, e->target_angle, 2);
      if (ended) {
        // In, it stands as a target as the other appearances leave it.
        e->target_level = act::kTargetStanding;
        e->busy = 0;
        e->step = 3;
      }
      break;
    }
    default:
      break;
  }
  em0c_roll(e) = uint16_t(roll);
}

void em0c_act_hover_in(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  switch (e->parameter) {
    case 0:
      act::motion_start(e, kStand, 8, 0, kRootKeep);
      e->flags |= 0x42;
      e->busy = 1;
      enemy_think_set(e, 1);
      e->parameter = 1;
      break;
    case 1:
      act::motion_advance(e);
      if (!enemy_target_in_window(e, &kAppearWindow)) break;
      e->target_level = act::kTargetStanding;
      e->parameter = 2;
      // The dash reads step, so it has to start from 0. Later calls arrive with parameter 2 and go
      // straight to the dash.
      e->step = 0;
      [[fallthrough]];
    default:
      em0c_act_dash(o);
      break;
  }
}

void em0c_puff_spawn(GameObject* o) {
  EffectInstance* fx = effect_create(kPuffId, kPuffCategory);
  if (fx == nullptr) return;
  fx->owner = o;
  // The joint is read once here, so a puff stays where it was breathed out instead of following
  // the enemy.
  fx->position = kind_joint_at(o, kJointPuff);
  fx->update = effect_routine_id(em0c_puff_cb);
}

void em0c_puff_cb(EffectInstance* fx) {
  if ((fx->id >> 24) == 0) em0c_puff_update(fx);
}

void em0c_puff_update(EffectInstance* fx) {
  const GameObject* owner = fx->owner.get();
  // A puff does not outlive its owner: the reference is dropped and the effect ends, even if it
  // has not faded yet.
  if (owner == nullptr || !obj_is_valid(owner) || (owner->flags & kOwnerGoing)) {
    fx->owner = nullptr;
    fx->flags |= kEffectKillAfter;
    return;
  }
  uint8_t alpha = uint8_t(fx->colour >> 24);
  if (fx->state[0] == 0) {
    fx->state[0] = 1;
    auto g = [] { return frand_step(g_System.fast_random[0]) >> 8; };
    fx->flags |= kEffectVisible;
    // Starts at 63 to 78 and loses 4 a call, then 1 a call below 4. From 63 that is fifteen calls
    // down to 3 and three more to 0, so a puff lasts 16 to 21 calls.
    alpha = uint8_t(63 + (g() & 15));
    fx->rotation = uint16_t(g() & 0xfff);
    fx->scale = uint16_t(63 + (g() & 31));
    fx->depth_bias = -10;
    fx->blend = 0;
    fx->palette = 0;
    // Subtracting 0.5 centres the offset on the joint: a table entry of 0.75 moves that axis by
    // +5.
    for (float* axis : {&fx->position.x, &fx->position.y, &fx->position.z})
      *axis += (FastRandTable[g() & 63] - 0.5f) * 20.0f;
  }
  fx->scale = uint16_t(fx->scale + 15);
  if (alpha >= 4)
    alpha = uint8_t(alpha - 4);
  else if (alpha > 0)
    --alpha;
  fx->colour = 0x3d4931u | uint32_t(alpha) << 24;
  // A puff whose alpha has run out is gone from view: it ends rather than wait for its owner.
  if (alpha == 0) fx->flags |= kEffectKillAfter;
}
