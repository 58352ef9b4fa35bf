// em13's own steps: the wait, the throw, the reaction table, the appearances with the throw from
// hiding and the still prop.
#include "class/c_motion.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/em04_em05_common.h"
#include "game/enemy/kinds/em13_internal.h"
#include "game/part/wpd1_bolts.h"
#include "game/enemy/core/kind_common.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/object/targeting.h"

namespace {

using namespace em13;

constexpr uint32_t kFlagStagger = 0x80000000;
constexpr int32_t kFlinchTurnHp = 10;
constexpr uint32_t kThrowJoint = 10;
constexpr uint32_t kControllerStill = 0x2;
constexpr uint32_t kCollProp = 0x3;

constexpr ActFlinch kFlinch[4] = {{0x80, 0, 0, 0x88, 0, 0, 10, 10},
                                  {0x81, 0, 0, 0x89, 0, 0, 10, 10},
                                  {0x82, 0, 0, 0x88, 0, 0, 10, 10},
                                  {0x83, 0, 0, 0x88, 0, 0, 10, 10}};
// The same motions as kFlinch, by the same side index; only the last two values differ, 15 instead
// of 10.
constexpr ActFlinch kHardFlinch[4] = {{0x80, 0, 0, 0x88, 0, 0, 15, 15},
                                      {0x81, 0, 0, 0x89, 0, 0, 15, 15},
                                      {0x82, 0, 0, 0x88, 0, 0, 15, 15},
                                      {0x83, 0, 0, 0x88, 0, 0, 15, 15}};
constexpr ActMotionFace kGuard{0x00cd, 10, 4};
constexpr ActStagger kStagger{0x8d, 0x80};
constexpr ActMotionThink kWake{0x19, 1, 0, 0, 512, 200, 300};
constexpr ActAppear kAppear{0x26, {1, 0, 0}, 512, 200, 250, 250, 50};
constexpr ActAppear kAppear2{0x19, {1, 0, 0}, 512, 200, 250, 250, 200};
constexpr EnemyWindow kThrowInWindow{682, 200, 150, 600};
// The still prop's motion by the high nibble of spawn_mode.
constexpr uint16_t kPropMotions[4] = {1, 2, 0, 0};

// The frame passes `at` on this frame's advance (a fast motion skips frames).
bool passes(EnemyObject* e, int32_t at, int32_t per_frame) {
  // True on the one frame that reaches or jumps over `at`: with at = 4 and per_frame = 2, frames 4
  // and 5 pass, while 6 fails because 6 - 2 is not below 4.
  const int32_t f = act::motion_frame(e);
  return f >= at && f - per_frame < at;
}

void set_speed(EnemyObject* e, uint32_t speed) {
  // The cast below holds only for a controller of kind 1, so a missing controller or another kind
  // keeps its speed.
  MotionController* c = act::controller(e);
  if (c != nullptr && c->kind == 1)
    motion_set_speed(static_cast<MotionControllerLayers*>(c), int32_t(speed), 0);
}

void flinch_of(GameObject* o, const ActFlinch (&records)[4]) {
  // The mask keeps the side within the four records. The turn toward the target is made only with
  // at least kFlinchTurnHp hit points left.
  enemy_act_flinch(o, &records[hit_side(o) & 3]);
  EnemyObject* e = enemy_of(o);
  if (e->hp >= kFlinchTurnHp) obj_turn_toward(e, e->target_angle, 10);
}
void flinch(GameObject* o) { flinch_of(o, kFlinch); }
void hard_flinch(GameObject* o) { flinch_of(o, kHardFlinch); }
void guard(GameObject* o) { enemy_act_motion_face(o, &kGuard); }
void clash(GameObject* o) { em0405::react_part_hit(o, 0x55); }
// Falling apart needs hit points below zero and comes before the stagger flag, so a blow that does
// both never staggers.
void react9(GameObject* o) {
  if (enemy_of(o)->hp < 0)
    fall_apart(o);
  else if (hit_flags(o) & kFlagStagger)
    enemy_act_stagger(o, &kStagger);
  else
    flinch(o);
}

// Indexed by reaction number, so positions matter: 9 is react9, 12, 13 and 32 fall apart, 33 is
// the guard and 34 the clash.
constexpr EnemyStep kReactions[35] = {
    flinch, hard_flinch, hard_flinch, hard_flinch, hard_flinch, flinch,     flinch,
    flinch, flinch,      react9,      flinch,      flinch,      fall_apart, fall_apart,
    flinch, flinch,      flinch,      flinch,      flinch,      flinch,     flinch,
    flinch, flinch,      flinch,      flinch,      flinch,      flinch,     flinch,
    flinch, flinch,      flinch,      flinch,      fall_apart,  guard,      clash,
};

// The appearances call this each frame. It waits until the shared routine has put the enemy in
// think mode 1, and the fx_count test keeps the aura from being made again on later frames.
void aura_once(EnemyObject* e) {
  if (e->think_mode == 1 && work(e).fx_count == 0) aura(e);
}
void wake(GameObject* o) {
  // Tested before the shared routine runs, since step 0 marks the first frame and that routine may
  // move the step on.
  if (o->step == 0) aura(enemy_of(o));
  enemy_act_motion_think(o, &kWake);
}
void appear(GameObject* o) {
  enemy_act_appear(o, &kAppear);
  aura_once(enemy_of(o));
}
void appear2(GameObject* o) {
  enemy_act_appear2(o, &kAppear2);
  aura_once(enemy_of(o));
}

// The order is the appearance number: 0 wakes, 3 assembles, 4 throws from hiding and 5 is the
// still prop.
constexpr EnemyStep kAppearances[6] = {wake, appear, appear2, assemble, throw_in, prop};

// Two random bits give 3 to 6 times 60, so the wait is 180, 240, 300 or 360 frames.
uint32_t throw_in_wait() { return (3 + ((fast_word() >> 8) & 3)) * 60; }

}  // namespace

namespace em13 {

const EnemyStepTable kReactionSteps = enemy_steps(kReactions);
const EnemyStepTable kAppearSteps = enemy_steps(kAppearances);

// busy becomes 2 only on the frame the count goes from 1 to 0; a count already at zero leaves busy
// alone, so the change happens once.
void wait_turn(EnemyObject* e) {
  if (e->turn_count > 0 && --e->turn_count == 0) e->busy = 2;
}

void wait(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->step == 0) {
    act::motion_start(e, kMotionStand, 12, 0, kModeStand);
    e->busy = 1;
    // 10 to 25 frames pass before wait_turn changes busy from 1 to 2; the end of the motion then
    // clears it.
    e->turn_count = int16_t(10 + (rnd() & 15));
    e->step = 1;
    return;
  }
  wait_turn(e);
  if (act::motion_advance(e)) e->busy = 0;
}

// Step 0 picks the fast or normal throw, step 1 plays it and releases the weapon, and step 2
// stands until the motion ends. During the throw turn_count and turn_angle serve as flags: busy
// already settled, and weapon already released.
void throw_attack(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em13Work& w = work(e);
  int32_t turned = 0;
  act::steer(e, 10, 0, &turned);
  switch (e->step) {
    case 0:
      act::motion_start(e, kMotionThrow, 6, 0, act::kModeRoot);
      e->hit_state = act::kHsAttack;
      e->turn_angle = 0;
      // Kind 0x2e always takes the normal throw; the others take the fast one when the random bit
      // is set.
      if (e->kind != kEm2eKind && (fast_word() & 0x100)) {
        set_speed(e, kFastSpeed);
        // A nonzero count skips the busy change at frames 40 to 44, so a fast throw keeps busy at
        // 1 until it ends.
        e->turn_count = 1;
        e->busy = 1;
        w.fast_throw = 1;
      } else {
        e->turn_count = 0;
        e->busy = 3;
        w.fast_throw = 0;
      }
      e->step = 1;
      break;
    case 1: {
      const bool ended = act::motion_advance(e);
      const int32_t f = act::motion_frame(e);
      // The fast throw may step over a single frame, so it tests for a crossing of frame 4; the
      // normal one can test for frame 3 exactly.
      if (w.fast_throw ? passes(e, 4, 2) : f == 3) wpd1_effect_spawn(e);
      if (e->turn_count == 0 && f >= 40 && f <= 44) {
        e->turn_count = 1;
        e->busy = on_screen(e) ? 1 : 0;
      }
      // The window is several frames wide so that a fast motion cannot miss it, and turn_angle
      // keeps the frames after the first from spawning a second weapon.
      if (e->turn_angle == 0 && f >= 104 && f <= 107) {
        wpd1_spawn(e, w.fast_throw, kThrowJoint);
        e->turn_angle = 1;
      }
      if (ended) {
        act::motion_start(e, kMotionStand, 20, 0, act::kModeRoot);
        e->hit_state = 0;
        // From here turn_count is a real countdown again, read by wait_turn in the last step.
        e->turn_count = int16_t(10 + (rnd() & 15));
        e->step = 2;
      }
      break;
    }
    default:
      wait_turn(e);
      if (act::motion_advance(e)) e->busy = 0;
      break;
  }
}

// Cycles through steps 1 to 3: wait and watch, throw, recover, wait again. The way out is the
// target entering kThrowInWindow during the countdown, which hands the enemy to think mode 1.
void throw_in(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // Read before step 0 sets the target, so that step must not rely on it; the following frames see
  // the player.
  GameObject* t = e->target.get();
  switch (e->step) {
    case 0:
      act::motion_start(e, kMotionStand, 4, 0, kModeStand);
      shown_flags(e, true, true);
      e->body_flags &= ~act::kBodyNoPush;
      e->busy = 1;
      e->target_level = act::kTargetStanding;
      e->turn_count = int16_t(throw_in_wait());
      aura(e);
      target_set(e, obj_player());
      kind_target_point_on_target(e);
      e->step = 1;
      break;
    case 1:
      act::motion_advance(e);
      // The countdown runs even without a target, but turning and the window test need one. At
      // zero with no target the step stays here and looks again each frame.
      if (e->turn_count != 0) {
        --e->turn_count;
        if (t == nullptr) break;
        obj_turn_toward(e, e->target_angle, 8);
        if (enemy_target_in_window(e, &kThrowInWindow)) {
          enemy_think_set(e, 1, e->think_sub, e->think_param);
          e->busy = 0;
        }
        break;
      }
      if (t == nullptr) break;
      if (on_screen(e) && line_clear(e)) {
        act::motion_start(e, kMotionThrow, 6, 0, act::kModeNoRoot);
        set_speed(e, kFastSpeed);
        e->hit_state = act::kHsAttack;
        e->turn_angle = 0;
        e->step = 2;
      } else {
        // When off screen or blocked it tries again after 10 to 220 frames: a random 0 to 7 times
        // 30, plus 10.
        e->turn_count = int16_t(((fast_word() >> 8) & 7) * 30 + 10);
      }
      break;
    case 2: {
      const bool ended = act::motion_advance(e);
      const int32_t f = act::motion_frame(e);
      if (passes(e, 3, 2)) wpd1_effect_spawn(e);
      // Turning stops at frame 105, where the release window opens, so the heading is settled
      // before the weapon leaves.
      if (f < 105) obj_turn_toward(e, e->target_angle, 8);
      if (e->turn_angle == 0 && f >= 105 && f <= 107) {
        wpd1_spawn(e, 1, kThrowJoint);
        e->turn_angle = 1;
      }
      if (ended) {
        act::motion_start(e, kMotionStand, 20, 0, kModeStand);
        e->hit_state = 0;
        e->step = 3;
      }
      break;
    }
    default:
      if (act::motion_advance(e)) {
        e->turn_count = int16_t(throw_in_wait());
        e->step = 1;
      }
      break;
  }
}

void prop(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // Renewed on each call, ahead of the early return; the rest is set up once.
  e->no_hit_frames = 1;
  if (e->step != 0) return;
  // A high nibble past the table's four stands in the first still pose.
  const uint32_t nibble = e->spawn_mode >> 4;
  e->kind_bits = kEm13InPieces;
  // A spawn_mode of 0x10 gives nibble 1 and so motion 2; the bound test keeps larger nibbles from
  // reading past the table.
  act::motion_start(e, nibble < 4 ? kPropMotions[nibble] : 0, 0, 0, act::kModeNoRoot);
  e->body_flags |= act::kBodyNoPush;
  e->coll_flags |= kCollProp;
  e->flags |= kFlagsShown;
  e->busy = 1;
  e->target_level = 0;
  // Must follow motion_start, so that the flag lands on the controller as that call leaves it.
  if (MotionController* c = act::controller(e)) c->flags |= kControllerStill;
  e->step = 1;
}

}  // namespace em13
