// em06's own steps: stand, face, the walks and turns, the attack, chain and stamp with the club's
// sparks, the charge, the roar and the appearances; its state tables and its main.
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_pad.h"
#include "game/effect/effect_services.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/kinds/em06_internal.h"
#include "game/enemy/core/kind_common.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"
#include "game/object/targeting.h"
#include "game/part/part.h"
#include "sdk/vu0_math.h"

namespace {

using namespace em06;
using act::kModeRoot;

// Rows 5 to 7 belong to the turns. The quarter turn reads 5 or 6 by its parameter, and the half
// turn reads 5 and then 7.
constexpr ActMotionMove kWalk[8] = {
    {0x20, 20, 0x120, 1}, {0x20, 20, 0x120, 1}, {0x21, 20, 0x100, 1}, {0x21, 20, 0x100, 1},
    {0x20, 16, 0x180, 1}, {0x23, 16, 0x100, 1}, {0x22, 16, 0x100, 1}, {0x24, 16, 0x100, 1}};
constexpr uint8_t kWalkTurn = 5, kWalkTurnSecond = 7;
// Row 3 repeats the motion of row 0, but em06_act_attack also turns the body during it. Row 1
// doubles as the blow of em06_act_break_in.
constexpr ActMotionRec kAttack[7] = {
    {0x50, 0, 0, 8, 60, 0, 1, 0x40},  {0x51, 1, 0, 8, 32, 0, 1, 0x40},
    {0x53, 2, 0, 8, 60, 0, 1, 0x40},  {0x50, 0, 0, 8, 0, 0, 1, 0x40},
    {0x5f, 5, 0, 8, 24, 0, 1, 0x40},  {0x51, 7, 0, 8, 16, 0, 1, 0x40},
    {0x5e, 4, 10, 15, 32, 0, 1, 0x40}};
// Marks the last entry of a chain in its final field. kChains holds bare pointers without lengths,
// so a chain whose last entry lacks it would be read past its end.
constexpr uint16_t L = kChainEnd16;
constexpr ActChainEntry kChain0[] = {{0x51, {8, 0}, 60, 6, 20, 90}, {0x5e, {9, 0}, 24, 0, 5, L}};
constexpr ActChainEntry kChain1[] = {{0x53, {10, 0}, 32, 0, 8, 90},
                                     {0x50, {11, 0}, 24, 59, 15, L}};
constexpr ActChainEntry kChain2[] = {{0x51, {12, 0}, 60, 0, 8, 90},
                                     {0x5e, {13, 0}, 24, 7, 5, 81},
                                     {0x53, {14, 0}, 60, 39, 8, L}};
constexpr ActChainEntry kChain3[] = {{0x50, {15, 0}, 50, 0, 8, 109},
                                     {0x51, {16, 0}, 32, 34, 10, L}};
constexpr ActChainEntry kChain4[] = {{0x50, {17, 0}, 50, 0, 8, 109},
                                     {0x51, {18, 0}, 40, 34, 10, 90},
                                     {0x5e, {19, 0}, 24, 7, 5, L}};
constexpr ActChainEntry kChain5[] = {{0x53, {20, 0}, 32, 0, 8, 118},
                                     {0x50, {21, 0}, 50, 10, 15, L}};
constexpr ActChainEntry kChain6[] = {{0x50, {22, 0}, 32, 0, 8, 62},
                                     {0x5f, {23, 0}, 24, 32, 15, L}};
constexpr ActChainEntry kChain7[] = {{0x5f, {24, 0}, 24, 0, 8, 70},
                                     {0x50, {25, 0}, 32, 12, 10, L}};
constexpr const ActChainEntry* kChains[8] = {kChain0, kChain1, kChain2, kChain3,
                                             kChain4, kChain5, kChain6, kChain7};

constexpr ActMotionThink kThinkWait{0x19, 1, 0, 0, 512, 200, 300};
constexpr ActAppear kAppear{0x20, {1, 0, 0}, 512, 200, 500, 400, 150};
constexpr ActAppear kAppear2{0x19, {1, 0, 0}, 512, 200, 500, 400, 150};
constexpr ActAppear3 kAppear3{0x01, {1, 0, 0}, 512, 500, 300, 2, {0x600, 25}};

constexpr uint32_t kKeySparks = 0x2;
constexpr uint32_t kModeWalkKeep = 0xd0;
constexpr uint32_t kFrameKeep = 0xffff;
constexpr int32_t kTurn = 16;
constexpr uint8_t kSpinRecord = 3;
constexpr int32_t kSpinFirst = 61, kSpinLast = 79, kSpin = 100;

// The charge.
constexpr uint32_t kSignalCharging = 0x8000;
// Starting values of two countdowns: calls on which the charge may still steer, and calls it may
// last.
constexpr int16_t kSteering = 180, kChargeFrames = 600;
constexpr float kSteerFar = 300.0f, kStuck = 50.0f;
constexpr int32_t kSteerWindow = 256, kSteerTurn = 30, kWindUpTurn = 64;
constexpr int32_t kStuckAfter = 30, kRecoverAfter = 40;
constexpr uint32_t kSoundWall = 0x24000602;

// The stamp.
constexpr uint32_t kControllerLooped = 0x4;
constexpr uint8_t kStampHit = 26;
constexpr int32_t kStampTurn = 32;

void set_turning(GameObject* o, int32_t step) {
  int32_t turn = 0;
  act::steer(o, step, 0, &turn);
}

// At the motion's end: busy and hit_state 0, and the counter moves on.
void finish_at_end(GameObject* o, uint8_t& counter) {
  // The counter is a reference because the stamp and the fall count their phases in step, while
  // the charge counts them in the parameter.
  if (!act::motion_advance(o)) return;
  act::finish(enemy_of(o));
  ++counter;
}

// One motion; busy until its end.
void play_once(GameObject* o, uint32_t motion, uint32_t blend, uint32_t mode) {
  // Step 0 starts the motion, step 1 waits for its end and step 2 does nothing. Releasing busy is
  // what lets the think choose again.
  EnemyObject* e = enemy_of(o);
  if (o->step == 0) {
    act::motion_start(o, motion, blend, 0, mode);
    e->busy = 1;
    o->step = 1;
    return;
  }
  if (o->step == 1 && act::motion_advance(o)) {
    e->busy = 0;
    o->step = 2;
  }
}

}  // namespace

void em06_act_stand(GameObject* o) { play_once(o, 0x19, 15, act::kModeRootKeep); }

void em06_act_face(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (o->step == 0) {
    const Vec4* tp = e->target_point.get();
    // Without a target point this is false, so the turning motion 0x21 is played.
    const bool ahead = tp != nullptr && obj_point_quadrant(e, tp->x, tp->z) == 0;
    if (ahead)
      act::motion_start(o, 0x19, 8, 0, act::kModeRootKeep);
    else
      act::motion_start(o, 0x21, 8, 0, 0x10);
    e->busy = 1;
    o->step = 1;
    return;
  }
  // Called in steps 1 and 2 alike, so the body goes on turning after the motion ends until another
  // state is set.
  set_turning(o, kTurn);
  if (o->step == 1 && act::motion_advance(o)) {
    e->busy = 0;
    o->step = 2;
  }
}

void em06_act_walk(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // Parameter 1 is handled here without its kWalk record, because it steers during the motion, by
  // up to 16 of 4096 units a call, about 1.4 degrees.
  if (o->parameter == 1) {
    if (o->step == 0) {
      act::motion_start(o, 0x20, 16, kFrameKeep, kModeWalkKeep);
      e->busy = 1;
      o->step = 1;
      return;
    }
    obj_turn_toward(e, e->target_angle, kTurn);
    if (o->step == 1 && act::motion_advance(o)) {
      e->busy = 0;
      o->step = 2;
    }
    return;
  }
  const bool done = enemy_act_motion_move(o, &kind_record(kWalk, o->parameter), 0) != 0;
  // An approach walk that ends too far from the target starts over at step 0. Setting busy again
  // keeps the think from cutting in between two rounds.
  if (done && o->parameter == kWalkApproach && e->target_distance > work(e).approach) {
    e->busy = 1;
    o->step = 0;
  }
}

void em06_act_turn90(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (enemy_act_motion_move(o, &kind_record(kWalk, kWalkTurn + o->parameter), 0) == 0) return;
  // The yaw moves by a quarter turn only once the motion has ended. Yaw 0x200 with parameter 1
  // gives -0x200, which the mask wraps to 0xe00.
  obj_set_yaw(e, (e->angles.y + (o->parameter == 0 ? 0x400 : -0x400)) & 0xfff);
  e->busy = 0;
}

// The two halves are counted in the parameter.
void em06_act_turn180(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // The parameter has to start at 0; at 2 both halves are done and further calls do nothing.
  if (o->parameter > 1) return;
  const uint8_t record = o->parameter == 0 ? kWalkTurn : kWalkTurnSecond;
  if (enemy_act_motion_move(o, &kWalk[record], 0) == 0) return;
  // Takes the heading the model has reached before the second half starts, so that half begins
  // from the turned body.
  obj_yaw_from_model(e);
  ++o->parameter;
  o->step = 0;
  // Busy stays set between the halves and is released after the second, so no decision can stop
  // the turn midway.
  e->busy = o->parameter == 1 ? 1 : 0;
}

void em06_act_attack(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  enemy_act_motion_rec(o, &kind_record(kAttack, o->parameter));
  if (o->parameter != kSpinRecord) return;
  // The extra turning covers frames 61 to 79 of the motion. At one frame a call that is 19 turns
  // of 100 units, 1900 in all, just under half a circle.
  const int32_t f = act::motion_frame(o);
  const Vec4* tp = e->target_point.get();
  if (f < kSpinFirst || f > kSpinLast || tp == nullptr) return;
  // Masked to 0 to 4095, so the offset is never negative and the body always turns the same way
  // round, stopping once it is within 100 units.
  const int32_t off = (obj_angle_to_point(e, tp->x, tp->z) - e->angles.y) & 0xfff;
  if (off > kSpin) obj_set_yaw(e, (e->angles.y + kSpin) & 0xfff);
}

void em06_act_chain(GameObject* o) { enemy_act_motion_chain(o, kind_record(kChains, o->parameter)); }

void em06_act_stomp(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // The stamp only counts stomps down, so the number must be in the work block before step 0.
  Em06Work& w = work(e);
  switch (o->step) {
    case 0:
      act::motion_start(o, 0x5c, 8, 0, kModeRoot);
      e->hit_param = kStampHit;
      e->hit_state = act::kHsAttack;
      e->busy = 1;
      o->step = 1;
      return;
    case 1:
      obj_turn_toward(e, e->target_angle, kStampTurn);
      if (!act::motion_advance(o)) return;
      act::motion_start(o, 0x52, 8, 0, kModeRoot);
      // Starting the stamping motion already takes one off. From 3 this leaves 2, and two loops
      // bring it to 0, which starts the closing motion.
      --w.stomps;
      o->step = 2;
      return;
    case 2: {
      obj_turn_toward(e, e->target_angle, kStampTurn);
      act::motion_advance(o);
      MotionController* c = act::controller(o);
      if (c != nullptr && (c->flags & kControllerLooped)) --w.stomps;
      // Tests for zero or less, so a count that began at 1 or below closes on the first call of
      // this step.
      if (w.stomps <= 0) {
        act::motion_start(o, 0x5d, 8, 0, kModeRoot);
        o->step = 3;
      }
      return;
    }
    case 3:
      obj_turn_toward(e, e->target_angle, kStampTurn);
      finish_at_end(o, o->step);
      return;
    default:
      return;
  }
}

// Steps in the parameter.
void em06_act_charge(GameObject* o) {
  // Because the parameter counts the phases, it has to be 0 on entry and cannot select a variant.
  EnemyObject* e = enemy_of(o);
  e->signal_flags |= kSignalCharging;
  switch (o->parameter) {
    case 0:
      act::motion_start(o, 0xd1, 8, 0, kModeRoot);
      e->hit_state = act::kHsAttack;
      e->busy = 1;
      e->hit_param = 6;
      o->parameter = 1;
      return;
    case 1:
      if (!act::motion_advance(o)) return;
      act::motion_start(o, 0x59, 8, 0, kModeRoot);
      // The lying shape is kept for the wind-up and the run; both ways out of the run restore the
      // standing one.
      act::shape_lying(e, act::kLieFrames);
      o->parameter = 2;
      return;
    case 2:
      obj_turn_toward(e, e->target_angle, kWindUpTurn);
      if (!act::motion_advance(o)) return;
      act::motion_start(o, 0x58, 3, 0, kModeRoot);
      // turn_count and turn_angle are borrowed as the two countdowns here, so they hold no turn
      // data during the charge.
      e->turn_count = kSteering;
      e->turn_angle = kChargeFrames;
      o->parameter = 3;
      return;
    case 3: {
      act::motion_advance(o);
      // Steers only beyond 300 units and more than 256 units of yaw off target, and only such
      // calls use up the allowance. Closer than that, the run keeps its heading.
      if (e->target_distance > kSteerFar &&
          obj_turn_step(e, e->target_angle, kSteerWindow) != 0 && e->turn_count > 0) {
        --e->turn_count;
        obj_turn_toward(e, e->target_angle, kSteerTurn);
      }
      // em06_main stores the position after the state step, so entry 0 still holds the last
      // frame's and entry 8 is nine frames old.
      const Vec4& back = work(e).trail[8];
      const float dx = e->position.x - back.x, dz = e->position.z - back.z;
      // Stuck means less than 50 units covered since then, compared as squares (2500). The frame
      // test holds this back at first, while the trail still contains positions from the wind-up.
      const bool stuck = act::motion_frame(o) > kStuckAfter && dx * dx + dz * dz < kStuck * kStuck;
      // Tested before the other endings, so running into a wall brings the shake, rumble and sound
      // even when the enemy also counts as stuck.
      if (collision_wall_contact(e->body.get()) != 0) {
        act::motion_start(o, 0x5a, 8, 0, kModeRoot);
        shake(0x500, 0x100, 64);
        rumble(8, 16);
        act::shape_standing(e, act::kLieFrames);
        sound_at_joint13(e, kSoundWall);
        o->parameter = 4;
      } else if (stuck || e->turn_angle <= 0) {
        // Enters the recovery motion at frame 279, not at its start, leaving out the part that
        // follows a wall hit.
        act::motion_start(o, 0x5a, 0x0a, 0x117, kModeRoot);
        act::shape_standing(e, act::kLieFrames);
        o->parameter = 4;
      }
      // Counted after the test above: from 600 the value reaches 0 on the 600th call, and the
      // 601st ends the run.
      --e->turn_angle;
      return;
    }
    case 4:
      act::motion_advance(o);
      // After a wall hit this waits until frame 41. After the other ending the motion is already
      // at 279, so the phase passes in one call.
      if (act::motion_frame(o) <= kRecoverAfter) return;
      // Seven times in eight the motion jumps to frame 240 with a blend of 40; otherwise it plays
      // on from where it is.
      if (rand_int32() & 7) act::motion_start(o, 0x5a, 0x28, 0xf0, kModeRoot);
      o->parameter = 5;
      return;
    case 5:
      // Moves the parameter to 6, which falls to the default case and leaves the charge idle.
      finish_at_end(o, o->parameter);
      return;
    default:
      return;
  }
}

void em06_act_roar(GameObject* o) { play_once(o, o->sub_state == 0 ? 0xd0 : 0xd1, 3, kModeRoot); }

void em06::club_sparks(GameObject* o) {
  // Runs only on frames whose motion carries this key bit, so the motion data decides when sparks
  // appear.
  if (!(act::motion_keys(o) & kKeySparks)) return;
  PartObject* club = part_find(o, club_kind(o), kPartKeyAny);
  if (club == nullptr) return;
  // Stands as the fallback when the club has no model; otherwise the position of joint 4 replaces
  // it.
  Vec4 at = club->position;
  if (club->model.get() != nullptr) {
    joint_world_position(club, 0x8000 | 4, &at);
    if (const Mat4* j = model_world_matrix(club->model.get(), 4)) {
      // Shifts the point 10 units along the joint's third axis. Height is left out because the
      // ground height replaces it below.
      at.x += j->row[2].x * 10.0f;
      at.z += j->row[2].z * 10.0f;
    }
  }
  // Starts as the point's own height, which therefore remains if the lookup writes nothing.
  float ground = at.y;
  collision_ground_height(collision_world(), at, &ground, nullptr);
  at.y = ground;
  fx12_spawn_spark(&at, 2, 0);
  fx12_spawn_k86(&at, 0);
}

// Appearances.
namespace {

constexpr uint8_t kNoHitAppear = 2;
constexpr float kFallSpeed = -20.0f, kGravity = -1.5f;
constexpr uint32_t kBodyFalling = 0x240;

void think_wait(GameObject* o) { enemy_act_motion_think(o, &kThinkWait); }
void appear(GameObject* o) { enemy_act_appear(o, &kAppear); }
void appear2(GameObject* o) { enemy_act_appear2(o, &kAppear2); }

// The first stage object of class 5 and kind 0x9e that stands in routine 1, state 0, within 200.
GameObject* barricade_near(EnemyObject* e) {
  ObjectManager* m = obj_manager();
  const uint32_t list = uint32_t(obj_list_of(5));
  for (ObjectNode* n = m->head[list].get(); n != nullptr; n = n->next.get()) {
    GameObject* s = n->object.get();
    if (s->class_id != 5 || s->kind != 0x9e || s->routine != 1 || s->state != 0) continue;
    const float dx = s->position.x - e->position.x, dz = s->position.z - e->position.z;
    // Measured in the ground plane only, so a difference in height does not matter; exactly 200
    // still counts.
    if (dx * dx + dz * dz <= 200.0f * 200.0f) return s;
  }
  return nullptr;
}

}  // namespace

void em06_act_break_in(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // Set before the hit_stop return, so the protection is renewed on held frames too.
  e->no_hit_frames = kNoHitAppear;
  if (e->hit_stop != 0) return;
  if (o->step == 0) enemy_reveal(e);
  if (enemy_act_motion_rec(o, &kAttack[1]) == 0) return;
  // While such an object still stands nearby, the enemy targets it and repeats the blow from step
  // 0. Once none is found it takes a regular target and frees the think.
  if (GameObject* s = barricade_near(e)) {
    target_set(e, s);
    e->busy = 1;
    o->step = 0;
    return;
  }
  target_update(e);
  e->busy = 0;
}

void em06_act_fall_in(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  switch (o->step) {
    case 0:
      enemy_reveal(e);
      act::motion_start(o, 0x01, 0, 0, kModeRoot);
      act::shape_lying(e, 1);
      // Floor handling is switched off because step 1 moves the body down and finds the ground by
      // itself.
      e->coll_flags |= act::kCollNoFloor;
      e->body_flags |= kBodyFalling;
      e->busy = 1;
      e->no_hit_frames = kNoHitAppear;
      e->move_vel.y = kFallSpeed;
      e->move_accel.y = kGravity;
      o->step = 1;
      return;
    case 1: {
      e->no_hit_frames = kNoHitAppear;
      act::motion_advance(o);
      // Speed changes before position does, so the first call moves by -21.5, the next by -23.
      e->move_vel.y += e->move_accel.y;
      e->position.y += e->move_vel.y;
      // A very low starting value, so an unwritten height is not mistaken for ground already
      // reached. A non-zero lookup result also keeps the fall going.
      float ground = -65536.0f;
      if (collision_ground_height(collision_world(), e->position, &ground, nullptr) != 0 ||
          e->position.y > ground)
        return;
      // A step can overshoot: 10 units up at speed -30 ends 20 below the ground, so the height is
      // set exactly.
      e->position.y = ground;
      act::shape_standing(e, act::kLieFrames);
      e->coll_flags &= ~act::kCollNoFloor;
      e->body_flags &= ~kBodyFalling;
      act::motion_start(o, 0x02, 3, 0, kModeRoot);
      const Vec4 view{e->position.x, e->position.y, e->position.z, 100.0f};
      // The fourth component, 100, is the sphere's radius. The spark, shake and rumble are played
      // only when the view test returns 0; the landing itself goes on either way.
      if (Vu0SphereNotInsideClipPlanes(view) == 0) {
        fx12_spawn_spark(&e->position, 0x10002, 0);
        shake(0, 0x600, 25);
        rumble(30, 16);
      }
      o->step = 2;
      return;
    }
    case 2:
      finish_at_end(o, o->step);
      return;
    default:
      return;
  }
}

void em06_act_appear3(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // Read before the shared step, which may clear the flag. Set before and clear after marks the
  // one frame of landing, so the rumble starts once.
  const bool falling = (e->coll_flags & act::kCollNoFloor) != 0;
  enemy_act_appear3(o, &kAppear3);
  if (falling && !(e->coll_flags & act::kCollNoFloor)) rumble(30, 7);
}

// The state tables and the main.
namespace {

constexpr EnemyStep kStandSteps[2] = {em06_act_stand, em06_act_face};
constexpr EnemyStep kWalkSteps[3] = {em06_act_walk, em06_act_turn90, em06_act_turn180};
constexpr EnemyStep kAttackSteps[5] = {em06_act_attack, em06_act_grab, em06_act_charge,
                                       em06_act_chain, em06_act_stomp};
constexpr EnemyStep kAppearSteps[6] = {think_wait,         appear,           appear2,
                                       em06_act_break_in, em06_act_fall_in, em06_act_appear3};
constexpr EnemyStep kRoarSteps[2] = {em06_act_roar, em06_act_roar};

void state_stand(GameObject* o) { enemy_step_run(o, enemy_steps(kStandSteps), o->sub_state); }
void state_walk(GameObject* o) { enemy_step_run(o, enemy_steps(kWalkSteps), o->sub_state); }
void state_attack(GameObject* o) {
  // Leaves before the sparks as well; otherwise a motion held on a key frame would spawn them
  // again on every held frame.
  if (o->hit_stop != 0) return;
  enemy_step_run(o, enemy_steps(kAttackSteps), o->sub_state);
  // Called after the step, so it reads the keys of the frame the motion has just reached.
  club_sparks(o);
}
void state_react(GameObject* o) {
  if (o->hit_stop == 0) enemy_step_run(o, kReactions, o->sub_state);
}
void state_appear(GameObject* o) { enemy_step_run(o, enemy_steps(kAppearSteps), o->sub_state); }
void state_roar(GameObject* o) { enemy_step_run(o, enemy_steps(kRoarSteps), o->sub_state); }

// Slots 6 to 8 have no state of their own and stand.
constexpr EnemyStep kStates[9] = {state_stand, state_walk,  state_attack,
                                  state_react, state_appear, state_roar,
                                  state_stand, state_stand, state_stand};
constexpr EnemyStep kThinks[4] = {em06_think_idle, em06_think, em06_think, em06_think_301};

}  // namespace

void em06_main(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em06Work& w = work(e);
  // The order sets the priority: a hit prevents the interrupt check, and an interrupt prevents the
  // think. The check comes before busy, so it can break into an action that is still running.
  if (em06_hit_step(e) == 0 && !em06_interrupt_check(e) && e->busy == 0)
    kind_call(kThinks, e->think_mode, e);
  obj_push_step(e);
  kind_call(kStates, e->state, e);
  // Shifts from the oldest entry down, so each position is copied on before it is overwritten.
  // This follows the state step, and the stuck test of the charge depends on that.
  for (int i = 9; i > 0; --i) w.trail[i] = w.trail[i - 1];
  w.trail[0] = e->position;
}
