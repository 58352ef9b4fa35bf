// em21's own steps (arming, facing, firing, the pose) and its state table, which keeps em02's
// states 1, 3, 4 and 5.
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_seams.h"
#include "game/enemy/kinds/em02.h"
#include "game/enemy/kinds/em21_data.h"
#include "game/enemy/kinds/em21_internal.h"
#include "game/enemy/core/kind_common.h"
#include "game/object/obj_angle_heading.h"

namespace {

constexpr uint32_t kShotPart = 0x8a;
constexpr uint32_t kShotVariant = 0xfe;
constexpr uint32_t kArmMotion = 0x55, kFireMotion = 0x54;
constexpr int32_t kLoadFrame = 18, kArmEnd = 103, kFireFrame = 9;
constexpr int16_t kFaceFrames = 60;
constexpr int32_t kFaceTurn = 16;
constexpr uint8_t kShotRow = 12;

// Spawns the shot part, then raises the load signal partway through the motion. busy is held until
// frame 103, which keeps em21_think from choosing another state meanwhile.
void arm(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em21KindWork& w = em21_kw(o);
  switch (o->step) {
    case 0:
      if (GameObject* shot = enemy_part_spawn(o, kShotPart, kShotVariant)) {
        shot->owner = o;
        w.armed = 1;
        act::motion_start(o, kArmMotion, 8, 0, act::kModeRoot);
        e->busy = 1;
        o->step = 1;
      } else {
        // With no part spawned, the step stays 0 and armed is not set. Clearing busy lets the next
        // think choose again, so arming can be retried.
        e->busy = 0;
      }
      return;
    case 1:
      act::motion_advance(o);
      if (act::motion_frame(o) >= kLoadFrame) {
        // em21_main clears the signals at the start of each step, so this one lasts a single step.
        // Moving to step 2 keeps it from being raised twice.
        w.signal_flags |= kEm21SignalLoad;
        o->step = 2;
      }
      return;
    case 2:
      act::motion_advance(o);
      if (act::motion_frame(o) >= kArmEnd) {
        e->busy = 0;
        o->step = 3;
      }
      return;
    default:
      act::motion_advance(o);
      return;
  }
}

// The first call falls through from step 0 into the turn, so sixty calls turn the body before busy
// is released.
void face(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (o->step == 0) {
    e->busy = 1;
    e->turn_count = kFaceFrames;
    o->step = 1;
  }
  if (o->step != 1) return;
  obj_turn_toward(o, e->target_angle, kFaceTurn);
  if (--e->turn_count <= 0) {
    e->busy = 0;
    o->step = 2;
  }
}

void fire(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em21KindWork& w = em21_kw(o);
  switch (o->step) {
    case 0:
      e->hit_param = kShotRow;
      e->busy = 1;
      o->step = 1;
      return;
    case 1:
      // Waits for the motion already playing to end before the firing motion starts.
      if (act::motion_advance(o)) {
        act::motion_start(o, kFireMotion, 12, 0, act::kModeRoot);
        o->step = 2;
      }
      return;
    case 2:
      act::motion_advance(o);
      if (act::motion_frame(o) >= kFireFrame) {
        w.signal_flags |= kEm21SignalFire;
        // The shot is spent at frame 9, but reloading and busy stay set until the motion ends, so
        // em21_think_aim cannot pick arming or firing too early.
        w.armed = 0;
        w.reloading = 1;
        o->step = 3;
      }
      return;
    case 3:
      if (act::motion_advance(o)) {
        w.reloading = 0;
        e->busy = 0;
        o->step = 4;
      }
      return;
    default:
      act::motion_advance(o);
      return;
  }
}

// Starts again whenever its motion ends, while think mode 5 keeps choosing it.
void pose(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // Renewed on each call so that it does not run out while the pose is held.
  e->no_hit_frames = 2;
  if (o->step == 0) {
    act::motion_start(o, kind_record(Em21PoseMotions, o->sub_state), 8, 0, act::kModeRoot);
    e->hit_param = 0;
    e->busy = 1;
    e->hit_state = act::kHsAttack;
    o->step = 1;
    return;
  }
  if (act::motion_advance(o)) {
    e->busy = 0;
    e->hit_state = 0;
    // Back to step 0 with busy clear: the next think picks state 6 again and the motion restarts.
    o->step = 0;
  }
}

constexpr EnemyStep kState0[] = {em02_act_stand, arm, face};
constexpr EnemyStep kState2[] = {em02_act_strike, em02_act_chain, em02_act_pounce, fire};
// The four slots share one function because the sub-state only picks the motion: sub-state 2 plays
// 0x50.
constexpr EnemyStep kState6[] = {pose, pose, pose, pose};

void state0(GameObject* o) { enemy_step_run(o, enemy_steps(kState0), o->sub_state); }
void state2(GameObject* o) {
  // Attack steps stand still during hit stop, so their frame-driven signals are delayed rather
  // than lost.
  if (o->hit_stop != 0) return;
  enemy_step_run(o, enemy_steps(kState2), o->sub_state);
}
void state6(GameObject* o) { enemy_step_run(o, enemy_steps(kState6), o->sub_state); }

constexpr EnemyStep kStates[9] = {state0,           em02_state_walk,    state2,
                                  em02_state_react, em02_state_appear,  em02_state_special,
                                  state6,           nullptr,            nullptr};

}  // namespace

void em21_states(GameObject* o) { kind_call(kStates, o->state, o); }
