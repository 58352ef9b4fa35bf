// em2b's actions: idling and standing, its moves, attacks and chains, the counter, the flinches,
// the guard and its push, the deflected blow, the guard break and the death.
#include <algorithm>

#include "base/rand.h"
#include "class/c_motion.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_object.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_shared.h"
#include "game/special/em2b.h"

namespace {

// Plays the enemy's actions, one step function per sub-state, reached through the tables at the
// bottom by state and sub-state. Step 0 starts a motion and marks the enemy busy, and later frames
// advance it, so the think chooses nothing new until the action is over. The parameter picks a
// motion record and is clamped to the table's last row. Some actions hand over to another by
// storing a new state themselves: the opener goes on to a chain and the deflected blow to a
// counter.
constexpr uint32_t kIdleMotion = 0x19, kStandMotion = 0xd0;
constexpr uint32_t kIdleBlend = 12;
constexpr int32_t kNormalSpeed = 0x100;
constexpr uint16_t kMoveTurn = 15, kAttackTurn = 50, kDashTurn = 100;
constexpr uint8_t kDash = 6;
constexpr uint8_t kNoHit = 2, kNeverHit = 255;
constexpr uint32_t kOpenerMotion = 0x27, kOpenerBlend = 8;
constexpr int32_t kOpenerChainFrame = 16, kFollowUpFrame = 32;
constexpr float kFollowNear = 200.0f, kFollowFar = 220.0f;
constexpr int32_t kCounterGuardedTo = 24, kDeflectCounterFrame = 50;
constexpr uint32_t kHitNoRoot = 0x40;
constexpr uint32_t kBreakMotion = 0xc9, kBreakRecover = 0xce, kBreakBlend = 3;
constexpr int32_t kBreakRecoverFrame = 3, kBreakRecoverFrom = 10;
constexpr uint32_t kDeathMotion = 0x8c, kDeathBlend = 8;

constexpr ActMotionMove move(uint16_t motion) { return {motion, kMoveTurn, 0x100, 1}; }
// em2b_decide picks rows 0 to 4 and row 6, the dash. Row 5 has the opener's motion number.
constexpr ActMotionMove kMoveRecords[7] = {move(0x26), move(0x22), move(0x23), move(0x24),
                                           move(0x25), move(0x27), move(0x21)};
// Shared by two actions: em2b_decide asks for rows 0 to 2, and the deflected blow sends the
// counter to row 3 or 4.
constexpr ActMotion kAttackRecords[5] = {
    {0x54, 0, 50}, {0x57, 1, 50}, {0x5c, 2, 50}, {0x5b, 9, 50}, {0x5a, 10, 50}};

// The one row number fills both row fields, so a blow uses the same row in either case.
constexpr ActChainEntry link(uint16_t motion, uint8_t row, uint8_t from, uint8_t blend,
                             uint16_t next) {
  return {motion, {row, row}, kAttackTurn, from, blend, next};
}
// Stands in the next field of a chain's final blow, which has no follower. kEnd then closes the
// table.
constexpr uint16_t kLast = 0xffff;
constexpr ActChainEntry kEnd{kChainEnd16, {0, 0}, 0, 0, 0, 0};
constexpr ActChainEntry kChain0[] = {link(0x54, 4, 3, 10, 40), link(0x53, 5, 5, 4, 30),
                                     link(0x52, 6, 0, 4, 28), link(0x57, 7, 0, 5, kLast), kEnd};
// Joins the first chain's sequence at its second motion, 0x53, but starts from 8 instead of 5 and
// ends on 0x5e instead of 0x57.
constexpr ActChainEntry kChain1[] = {link(0x53, 5, 8, 5, 30), link(0x52, 6, 0, 4, 28),
                                     link(0x5e, 2, 10, 4, kLast), kEnd};
constexpr const ActChainEntry* kChains[2] = {kChain0, kChain1};

// Sets one motion for a surviving enemy and one for a dying one, and leaves the other motion
// fields zero.
constexpr ActFlinch flinch(uint8_t alive, uint8_t dead, uint8_t push, uint8_t frames) {
  return {alive, 0, 0, dead, 0, 0, push, frames};
}
constexpr ActFlinch kFlinch[4] = {flinch(0x80, 0xb9, 10, 4), flinch(0x81, 0xb8, 10, 4),
                                  flinch(0x82, 0xb8, 10, 4), flinch(0x83, 0xb8, 10, 4)};
constexpr ActFlinch kHeavyFlinch = flinch(0x8c, 0xb8, 20, 6);
constexpr ActFlinch kRecoil = flinch(0xce, 0xb8, 10, 4);
// Row 4 is the stance em2b_guard_stance asks for; unlike the others it has zeros after its motion.
// Rows 0 and 1 are alike.
constexpr ActMotionFace kGuard[5] = {
    {0xc9, 10, 15}, {0xc9, 10, 15}, {0xca, 10, 15}, {0xcb, 10, 15}, {0xc8, 0, 0}};
constexpr ActMotionFace kDeflected{0xcd, 10, 15};
constexpr ActMotionFace kGuardPush{0xcf, 10, 15};

template <size_t N>
uint32_t index(uint32_t i) {
  // Brings a parameter past the end to the last row, so with five rows 7 becomes 4 and no read
  // leaves the table.
  return std::min<uint32_t>(i, N - 1);
}

void turn_while_steering(EnemyObject* e, int32_t step) {
  // The steering call wants a place for the turn it made, which is not needed here.
  int32_t turn = 0;
  act::steer(e, step, 0, &turn);
}

void stand_like(EnemyObject* e, uint32_t motion, uint32_t blend) {
  // Step 0 only starts the motion; advancing begins on the next frame. After the end, step 2 does
  // nothing until a new state is set.
  if (e->step == 0) {
    act::motion_start(e, motion, blend, 0, act::kModeRootKeep);
    MotionController* c = act::controller(e);
    // Puts track 0 back to 1.0 in 8.8, so a speed bent by the events of an earlier action does not
    // carry over.
    if (c != nullptr && c->kind == 1)
      motion_set_speed(static_cast<MotionControllerLayers*>(c), kNormalSpeed, 0);
    e->busy = 1;
    e->step = 1;
  } else if (e->step == 1 && act::motion_advance(e)) {
    // Clearing busy is what lets em2b_think choose the next action.
    e->busy = 0;
    e->step = 2;
  }
}

// The opener's and the follow-up's first motion.
void opener_start(EnemyObject* e) {
  act::motion_start(e, kOpenerMotion, kOpenerBlend, 0, act::kModeRoot);
  e->hit_param = 0;
  e->busy = 1;
  e->hit_state = act::kHsAttack;
  e->step = 1;
}

// Fills slot 3 of the attack table, so a lookup there still finds something callable.
void none(EnemyObject*) {}

}  // namespace

void em2b_act_idle(EnemyObject* e) { stand_like(e, kIdleMotion, kIdleBlend); }
void em2b_act_stand(EnemyObject* e) { stand_like(e, kStandMotion, 0); }

void em2b_act_move(EnemyObject* e) {
  const uint32_t p = index<7>(e->parameter);
  // Read before the call below, which may move the step on. It keeps the dash's protection off the
  // frame that starts it.
  const bool started = e->step != 0;
  enemy_act_motion_move(e, &kMoveRecords[p], 0);
  if (p == kDash && started) {
    // Renewed on each frame of the dash. The body callback disables the hit volumes while this is
    // not zero.
    e->no_hit_frames = kNoHit;
    // The dash turns toward the target by up to 100 a frame on top of its record, whose own turn
    // is 15.
    obj_turn_toward(e, e->target_angle, kDashTurn);
  }
}

void em2b_act_attack(EnemyObject* e) {
  enemy_act_motion(e, &kAttackRecords[index<5>(e->parameter)]);
}

void em2b_act_opener(EnemyObject* e) {
  // The step as the frame began, so the starting frame never reaches the chain test below.
  const uint8_t step = e->step;
  if (step == 0) {
    opener_start(e);
  } else if (step == 1) {
    act::motion_advance(e);
  }
  turn_while_steering(e, kAttackTurn);
  // From frame 16 on, the opener gives way to sub-state 4, the chains, with either chain equally
  // likely.
  if (step == 1 && act::motion_frame(e) >= kOpenerChainFrame)
    enemy_state_set(e, 2, 4, (rand_int32() & 4) ? 1 : 0);
}

void em2b_act_follow_up(EnemyObject* e) {
  switch (e->step) {
    case 0:
      opener_start(e);
      break;
    case 1: {
      act::motion_advance(e);
      // Until frame 32 only the steering at the bottom has an effect besides the motion.
      if (act::motion_frame(e) < kFollowUpFrame) break;
      const float d = e->target_distance;
      // The distance at this moment picks the blow: up to 200 gives 0x54 from frame 3, and 210,
      // for example, gives 0x5e from frame 9. Beyond 220 no new motion starts and the current one
      // simply plays out in step 2.
      if (d <= kFollowNear)
        act::motion_start(e, 0x54, 10, 3, act::kModeRoot);
      else if (d <= kFollowFar)
        act::motion_start(e, 0x5e, 10, 9, act::kModeRoot);
      e->step = 2;
      break;
    }
    case 2:
      if (act::motion_advance(e)) {
        act::finish(e);
        e->step = 3;
      }
      break;
    default:
      break;
  }
  // Outside the switch, so the enemy keeps turning by up to 50 on every step, the starting frame
  // included.
  turn_while_steering(e, kAttackTurn);
}

void em2b_act_chain(EnemyObject* e) { enemy_act_motion_chain(e, kChains[index<2>(e->parameter)]); }

void em2b_act_counter(EnemyObject* e) {
  enemy_act_motion(e, &kAttackRecords[index<5>(e->parameter)]);
  // Cannot be hit up to and including frame 24. The frame is read after the motion call, so it
  // belongs to the motion that call has just handled.
  if (act::motion_frame(e) <= kCounterGuardedTo) e->no_hit_frames = kNoHit;
}

void em2b_act_flinch(EnemyObject* e) { enemy_act_flinch(e, &kFlinch[index<4>(e->parameter)]); }
void em2b_act_flinch2(EnemyObject* e) { enemy_act_flinch(e, &kFlinch[index<4>(e->parameter)]); }
void em2b_act_heavy_flinch(EnemyObject* e) { enemy_act_flinch(e, &kHeavyFlinch); }
void em2b_act_recoil(EnemyObject* e) { enemy_act_flinch(e, &kRecoil); }

void em2b_act_guard(EnemyObject* e) {
  // Has to precede the motion call, after which the step may no longer be 0. The bit is added, so
  // other hit-state bits stay.
  if (e->step == 0) e->hit_state |= act::kHsReaction;
  enemy_act_motion_face(e, &kGuard[index<5>(e->parameter)]);
}

void em2b_act_guard_push(EnemyObject* e) {
  enemy_act_motion_face(e, &kGuardPush);
  // Set on every frame of the push, so no further hit lands while it lasts.
  e->no_hit_frames = kNoHit;
}

void em2b_act_deflect(EnemyObject* e) {
  // Set again on each frame, ahead of the motion call.
  hit_flags(e) |= kHitNoRoot;
  enemy_act_motion_face(e, &kDeflected);
  e->no_hit_frames = kNoHit;
  // Up to frame 50 the enemy only recoils and cannot be hit; after that it strikes back.
  if (act::motion_frame(e) < kDeflectCounterFrame) return;
  const bool far = e->target_distance > kFollowFar;
  // The condition groups as (far or coin) ? 4 : 3. Beyond 220 it is counter 4 for certain, without
  // drawing a random number; nearer, each is equally likely.
  enemy_state_set(e, 2, 5, far || (rand_int32() & 1) ? 4 : 3);
  // Written after the state change, so em2b_think cannot replace the counter before its first step
  // runs.
  e->busy = 1;
  // Ends the forced guard mark that the body callback would otherwise keep setting during the
  // counter.
  em2b_work().guard_timer = 0;
}

void em2b_act_guard_break(EnemyObject* e) {
  // Falls through into step 1, so the break motion is also advanced on the frame that starts it.
  if (e->step == 0) {
    act::motion_start(e, kBreakMotion, kBreakBlend, 0, act::hit_mode(e));
    e->hit_state |= act::kHsReaction;
    e->hit_stop = 0;
    e->busy = 1;
    e->step = 1;
    // Replaces any push still under way, and the three timers start the break from zero.
    obj_push_start(e, 0.0f, 0, 0);
    e->timer_a = e->timer_b = e->timer_c = 0;
  }
  if (e->step == 1) {
    act::motion_advance(e);
    // The break motion is cut at frame 3 and the recovery is blended in from its frame 10. All of
    // this is sub-state 35, where em2b_strike_window_test can open a shut window.
    if (act::motion_frame(e) >= kBreakRecoverFrame) {
      act::motion_start(e, kBreakRecover, kBreakBlend, kBreakRecoverFrom, act::hit_mode(e));
      e->step = 2;
    }
  } else if (e->step == 2 && act::motion_advance(e)) {
    act::finish(e);
    e->step = 3;
  }
}

void em2b_act_death(EnemyObject* e) {
  // Written anew on each frame, so the count cannot run out while the death plays.
  e->no_hit_frames = kNeverHit;
  // Here the parameter, not the step, tells whether the motion has started: 0 starts it and stores
  // 1. The state must therefore be entered with parameter 0.
  if (e->parameter == 0) {
    act::motion_start(e, kDeathMotion, kDeathBlend, 0, act::kModeRoot);
    e->parameter = 1;
    e->busy = 1;
  }
  // Also reached on the starting frame. The closing death path is called only when the motion
  // reports its end.
  if (e->parameter == 1 && act::motion_advance(e)) act::death_path(e);
}

void (*const Em2bIdles[2])(EnemyObject*) = {em2b_act_idle, em2b_act_stand};
// em2b_decide uses only slot 0 of the moves; idling goes through state 0 instead.
void (*const Em2bMoves[3])(EnemyObject*) = {em2b_act_move, em2b_act_idle, em2b_act_stand};
// Sub-state 3 is never stored.
void (*const Em2bAttacks[6])(EnemyObject*) = {
    em2b_act_attack, em2b_act_opener, em2b_act_follow_up, none, em2b_act_chain, em2b_act_counter};
#define F em2b_act_flinch
// The position is the sub-state number used elsewhere: the think stores 33 for the guard and the
// window test checks 35 for the guard break. Adding or removing a slot in the middle would shift
// them.
void (*const Em2bReactions[kEm2bReactSlots])(EnemyObject*) = {F,
                                                              F,
                                                              em2b_act_flinch2,
                                                              F,
                                                              F,
                                                              F,
                                                              F,
                                                              F,
                                                              F,
                                                              F,
                                                              F,
                                                              F,
                                                              F,
                                                              em2b_act_heavy_flinch,
                                                              F,
                                                              F,
                                                              F,
                                                              F,
                                                              F,
                                                              F,
                                                              F,
                                                              F,
                                                              F,
                                                              F,
                                                              F,
                                                              F,
                                                              F,
                                                              F,
                                                              F,
                                                              F,
                                                              F,
                                                              F,
                                                              em2b_act_recoil,
                                                              em2b_act_guard,
                                                              em2b_act_deflect,
                                                              em2b_act_guard_break,
                                                              em2b_act_guard_push,
                                                              em2b_act_death};
#undef F
