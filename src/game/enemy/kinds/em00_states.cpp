// em00's idle, walk, appearance and grab states, and the state table its main runs.
#include "class/c_motion.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_special.h"
#include "game/enemy/kinds/em00_internal.h"

namespace {

// Runs em00's idle, walk, appearance and grab: each state routine indexes its table by sub_state,
// and the entry fills or picks a record for a shared enemy_act step. The think chooses the
// sub-state and parameter, which the walk and idle entries unpack into motion, length, turn and
// speed. Walk records carry the dormant busy value, which lets em00_main wake the enemy by
// distance before the walk is over. The reaction state is also run from here, with its table
// defined elsewhere.
constexpr uint16_t kSpeed = 256, kFastSpeed = 384;
constexpr uint32_t kRoot = 0x40;

constexpr ActMotionMove kIdle{24, 0, kSpeed, em00::kBusyDormant};
// Shared lengths: idle_timed indexes them by the parameter itself, walk_timed by the parameter
// divided by 4.
constexpr uint16_t kIdleFrames[3] = {40, 70, 110};
constexpr uint16_t kWalkTurn[8] = {16, 16, 18, 18, 18, 18, 20, 20};

void idle_still(GameObject* o) { enemy_act_motion_move(o, &kIdle, 0); }

void idle_timed(GameObject* o) {
  // A parameter past the table falls back to the shortest idle, 40.
  const uint8_t p = o->parameter < 3 ? o->parameter : 0;
  const ActMotionTimed r{24, kIdleFrames[p], 0, kSpeed, 1};
  enemy_act_motion_timed(o, &r, 0);
}

void walk(GameObject* o) {
  // The low two bits pick motion 32 to 35 and bit 2 the faster speed: parameter 5 gives motion 33,
  // turn 18 and speed 384.
  const uint8_t p = o->parameter & 7;
  const ActMotionMove r{uint16_t(32 + (p & 3)), kWalkTurn[p], p < 4 ? kSpeed : kFastSpeed,
                        em00::kBusyDormant};
  enemy_act_motion_move(o, &r, 0);
}

void walk_timed(GameObject* o) {
  // Two choices are packed in 0 to 11, length times 4 plus motion: parameter 6 gives motion 34, 70
  // frames and turn 18. Anything larger becomes 0.
  const uint8_t p = o->parameter < 12 ? o->parameter : 0;
  const ActMotionTimed r{uint16_t(32 + (p & 3)), kIdleFrames[p / 4], kWalkTurn[p & 3], kSpeed,
                         em00::kBusyDormant};
  enemy_act_motion_timed(o, &r, 0);
}

constexpr ActMotionThink kAppearStand{24, 1, 0, 0, 512, 200, 250};
constexpr ActAppear kAppearRise{32, {1, 0, 0}, 512, 200, 300, 300, 50};
constexpr ActAppear kAppearDepth{24, {1, 0, 0}, 512, 200, 300, 300, 200};
constexpr ActAppear3 kAppearHiding{1, {1, 0, 0}, 512, 300, 300, 2, {1280, 12}};
constexpr EnemyWindow kAmbushWindow{591, 200, 0, 600};
constexpr uint8_t kAmbushSub = 4, kAmbushRushStep = 2;
constexpr int32_t kRushSpeed = 640;

void appear_stand(GameObject* o) { enemy_act_motion_think(o, &kAppearStand); }
void appear_rise(GameObject* o) { enemy_act_appear(o, &kAppearRise); }
void appear_depth(GameObject* o) { enemy_act_appear2(o, &kAppearDepth); }

// From a hiding place: once it has cleared busy, the ambush's rush follows at once.
void appear_hiding(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  enemy_act_appear3(o, &kAppearHiding);
  // The shared step may have moved the enemy to another state; the rush must not pull it back into
  // the appearance.
  if (e->busy != 0 || e->state != em00::kStateAppear) return;
  enemy_state_set(e, em00::kStateAppear, kAmbushSub);
  // Set after enemy_state_set, so that the ambush enters at its rush and skips the reveal and the
  // wait for the target. Busy goes back to 1 to hold the think off meanwhile.
  e->step = kAmbushRushStep;
  e->busy = 1;
}

void ambush(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  switch (e->step) {
    case 0:
      enemy_reveal(e);
      // Think mode 0 would send the enemy back into an appearance; mode 1 runs em00_think once
      // busy clears.
      enemy_think_set(e, 1);
      act::motion_start(e, 25, 0, 0, kRoot);
      e->busy = 1;
      e->step = 1;
      break;
    case 1:
      act::motion_advance(e);
      if (enemy_target_in_window(e, &kAmbushWindow)) e->step = 2;
      break;
    case 2: {
      act::motion_start(e, 0x1a, 8, 0, kRoot);
      MotionController* c = act::controller(e);
      // The cast is valid only for a controller of kind 1; others keep the speed they started
      // with.
      if (c != nullptr && c->kind == 1)
        motion_set_speed(static_cast<MotionControllerLayers*>(c), kRushSpeed, 0);
      e->step = 3;
      break;
    }
    default:
      if (act::motion_advance(e)) {
        // Releases the enemy to the think in em00_main, which needs busy at 0.
        e->busy = 0;
        e->step = 4;
      }
      break;
  }
}

constexpr ActGrabPlayer kGrab{{0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6}};
constexpr ActMotionFace kPushBack{0xcd, 10, 10};

void grab_player(GameObject* o) { enemy_act_grab_player(o, &kGrab); }
void push_back(GameObject* o) { enemy_act_motion_face(o, &kPushBack); }

constexpr EnemyStep kIdle0[] = {idle_still, idle_timed};
constexpr EnemyStep kWalk0[] = {walk, walk_timed};
// Indexed by the low four bits of spawn_mode; ambush has to stay at index 4 to match kAmbushSub.
constexpr EnemyStep kAppear0[] = {appear_stand, appear_rise, appear_depth, appear_hiding, ambush};
constexpr EnemyStep kGrab0[] = {grab_player, push_back};

}  // namespace

namespace em00 {

const EnemyStepTable kIdleSteps = enemy_steps(kIdle0);
const EnemyStepTable kWalkSteps = enemy_steps(kWalk0);
const EnemyStepTable kAppearSteps = enemy_steps(kAppear0);
const EnemyStepTable kGrabSteps = enemy_steps(kGrab0);

void state_idle(GameObject* o) { enemy_step_run(o, kIdleSteps, o->sub_state); }
void state_walk(GameObject* o) { enemy_step_run(o, kWalkSteps, o->sub_state); }
void state_appear(GameObject* o) { enemy_step_run(o, kAppearSteps, o->sub_state); }
void state_grab(GameObject* o) { enemy_step_run(o, kGrabSteps, o->sub_state); }
void state_reaction(GameObject* o) {
  // While hit stop lasts the reaction is not stepped at all, so its step and motion stay where
  // they are.
  if (o->hit_stop != 0) return;
  enemy_step_run(o, kReactionSteps, o->sub_state);
}

}  // namespace em00
