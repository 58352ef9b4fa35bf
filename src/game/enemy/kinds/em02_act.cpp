// em02's own sub-state steps: stand and walk, the strike and the chain with their strike parts,
// the pounce with its dash, and the special motions.
#include "base/rand.h"
#include "class/c_motion.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_seams.h"
#include "game/enemy/kinds/em02.h"
#include "game/enemy/kinds/em02_data.h"
#include "game/enemy/kinds/em02_tables.h"
#include "game/enemy/core/kind_common.h"
#include "game/object/obj_angle_heading.h"

namespace {

// Carries out em02's sub-states frame by frame. Standing, walking, striking and chaining look up a
// record by the object's parameter and leave the motion to shared routines. The pounce runs its
// own phases in step, from leap through dash to strike, and the special motion keeps its phase in
// the parameter instead. Both hold busy at 1 until their last motion has ended.
constexpr uint32_t kLeapA = 209, kLeapB = 208, kDashMotion = 39, kDashOther = 33;
constexpr uint32_t kStrikeA = 80, kStrikeB = 81, kStandMotion = 26;
constexpr uint32_t kSpecialA = 208, kSpecialB = 209;
constexpr int32_t kDashSpeed = 0xf0;
constexpr int16_t kDashFrames = 240;
constexpr int32_t kDashTurn = 32;
constexpr float kDashReach = 150.0f;

enum : uint8_t { kLeap, kLeaping, kDash, kStriking, kDone };

void dash_end(EnemyObject* e) {
  const bool fast = e->kind == kEm02KindFast;
  if (e->sub_state == 2) {
    // One time in 16 the motion begins at 20 instead of 0, which shortens the wait before the
    // blow.
    const uint32_t from = (rand_int32() & 15) == 0 ? 20 : 0;
    act::motion_start(e, kStrikeA, 12, from, act::kModeRoot);
    e->hit_param = fast ? 4 : 0;
  } else {
    act::motion_start(e, kStrikeB, 10, 5, act::kModeRoot);
    e->hit_param = fast ? 5 : 1;
  }
  // Comes after hit_param is set, because the strike part is made for the enemy's current hit row.
  em02_strike_part(e);
  act::shape_standing(e);
  e->step = kStriking;
}

}  // namespace

void em02_strike_part(GameObject* o) { enemy_part_create(o, kEm02StrikePart, 0); }

void em02_act_stand(GameObject* o) {
  enemy_act_motion_move(o, &kind_record(Em02MoveRecords, o->parameter), 0);
}

void em02_act_walk(GameObject* o) {
  // Shares its table with em02_act_stand but is shifted by one, so parameter 0 walks with record
  // 1.
  enemy_act_motion_move(o, &kind_record(Em02MoveRecords, o->parameter + 1u), 0);
}

void em02_act_strike(GameObject* o) {
  // The part is made on the first call only, and the test has to come before enemy_act_motion,
  // which works on the same object.
  if (o->step == 0) em02_strike_part(o);
  enemy_act_motion(o, &kind_record(Em02StrikeRecords, o->parameter));
}

void em02_act_chain(GameObject* o) {
  // A new strike part is made on each call where the chain returns nonzero.
  if (enemy_act_motion_chain(o, kind_record(Em02Chains, o->parameter)) != 0)
    em02_strike_part(o);
}

void em02_act_pounce(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  switch (o->step) {
    case kLeap:
      act::motion_start(o, o->parameter == 1 ? kLeapB : kLeapA, 8, 0, act::kModeRoot);
      e->busy = 1;
      e->hit_state = act::kHsAttack;
      o->step = kLeaping;
      return;
    case kLeaping: {
      if (!act::motion_advance(o)) return;
      act::motion_start(o, o->sub_state == 2 ? kDashMotion : kDashOther, 10, 0, act::kModeRoot);
      // The speed is set only for a controller of kind 1, since the cast to the layered type holds
      // just for that kind.
      MotionController* c = act::controller(o);
      if (c != nullptr && c->kind == 1)
        motion_set_speed(static_cast<MotionControllerLayers*>(c), kDashSpeed, 0);
      act::shape_lying(o);
      e->turn_count = kDashFrames;
      o->step = kDash;
      return;
    }
    case kDash:
      // The result is ignored: the end of the dash motion doesn't end the dash, only the counter
      // or the distance does.
      act::motion_advance(o);
      obj_turn_toward(o, e->target_angle, kDashTurn);
      if (e->turn_count > 0) --e->turn_count;
      // The counter starts at 240 and drops by one per call, so the strike begins on the 240th
      // call at the latest, or as soon as the target is nearer than 150.
      if (e->turn_count <= 0 || e->target_distance < kDashReach) dash_end(e);
      return;
    case kStriking:
      if (!act::motion_advance(o)) return;
      act::motion_start(o, kStandMotion, 20, 0, act::kModeRoot);
      // The attack state set at the leap has lasted through the dash and the strike, and is
      // cleared only here.
      e->hit_state = 0;
      e->busy = 0;
      o->step = kDone;
      return;
    default:
      // Keeps the standing motion running; nothing here leaves this phase.
      act::motion_advance(o);
      return;
  }
}

// Counts with the state parameter.
void em02_act_special(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // The parameter must be 0 on entry or the motion is never started. It goes to 1 while playing
  // and 2 when finished, so busy is cleared just once.
  if (o->parameter == 0) {
    act::motion_start(o, o->sub_state == 0 ? kSpecialA : kSpecialB, 3, 0, act::kModeRoot);
    e->busy = 1;
    o->parameter = 1;
    return;
  }
  if (act::motion_advance(o) && o->parameter == 1) {
    e->busy = 0;
    o->parameter = 2;
  }
}
