// em0b's kind main and its state routines: the stand, walk, turn and strafe moves, the attacks,
// and its own entrances (waiting for a game flag, rising from a crouch, dropping from above).
#include "class/c_model.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_set.h"
#include "game/enemy/kinds/em0b_internal.h"
#include "game/enemy/core/kind_common.h"
#include "game/flow/progress.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"
#include "game/object/targeting.h"
#include "game/stage/area_state.h"

namespace {

using namespace em0b;

// Both bits are set in coll_flags in the first step of wait_flag, rise and drop. Each of them must
// clear the bits again before the enemy is handed over to ordinary play.
constexpr uint32_t kCollNoFloor = 0x3;
constexpr uint16_t kShown = 0x42;
constexpr int32_t kWakeWindow = 0x155;
constexpr float kWakeDistance = 350.0f;

// Rows 0 to 3 are the ones stand_random draws with rnd() & 3. Row 4 repeats motion 0x18 with 0x180
// in place of 0x100, and the think code asks for it by number, so the row order must stay.
constexpr ActMotionMove kStand[5] = {
    {0x18, 0, 0x100, 2}, {0x19, 0, 0x100, 1}, {0x5c, 15, 0x100, 1},
    {0xd0, 0, 0x100, 1}, {0x18, 0, 0x180, 2},
};
constexpr ActMotionMove kWalk[8] = {
    {0x20, 10, 0x100, 1}, {0x22, 15, 0x100, 1}, {0x53, 20, 0x100, 1}, {0x24, 20, 0x100, 1},
    {0x25, 20, 0x100, 1}, {0x26, 15, 0x100, 1}, {0x27, 15, 0x100, 1}, {0x22, 15, 0x100, 1},
};
// Indexed by the turn parameter: 0 and 1 are the small turns to either side, 2 and 3 the large
// ones, 4 and 5 those for a target behind. act_turn steers during the first four only.
constexpr uint8_t kTurnMotions[6] = {0x29, 0x28, 0x2b, 0x2a, 0x5b, 0x2c};
constexpr ActMotion kSingle[6] = {
    {0x50, 0, 14}, {0x51, 1, 18}, {0x52, 2, 18}, {0x53, 6, 20}, {0x58, 5, 30}, {0x59, 7, 30},
};
// The think code picks row 0 or 1 by whether the enemy is on screen, and rows 2 to 5 with 2 +
// (rnd() & 3). Removing a row would make that draw run past the table.
constexpr ActMotionPair kCombination[6] = {
    {0x22, 5, 34, 0x58, 5, 8, 3, 30},   {0x22, 7, 34, 0x59, 7, 8, 24, 30},
    {0x50, 0, 74, 0x51, 1, 15, 15, 15}, {0x51, 1, 75, 0x52, 2, 8, 7, 15},
    {0x58, 5, 75, 0x52, 2, 12, 9, 30},  {0x59, 7, 137, 0x58, 5, 11, 8, 30},
};
struct TurnAttack {
  uint8_t motion, hit_param;
};
// By parameter; 0 and 1 are never chosen.
constexpr TurnAttack kTurnAttack[5] = {{0, 0}, {0, 0}, {0x56, 3}, {0x57, 4}, {0x5a, 3}};

constexpr ActMotionThink kWake{0x18, 1, 0, 0, 1024, 200, 500};
constexpr ActAppear kAppear{0x00, {1, 0, 0}, 512, 200, 250, 250, 50};
constexpr ActAppear kAppear2{0x19, {1, 0, 0}, 512, 200, 400, 400, 190};
constexpr ActAppear3 kAppear3{0x07, {1, 0, 0}, 682, 300, 300, 0x08, {0x300, 15}};
constexpr EnemyWindow kRiseWindow{682, 200, 0, 600};
constexpr EnemyWindow kDropWindow{682, 0, 0, 0};
// The aimed drop's own window, which only em0b reads.
constexpr EnemyWindow kAimedDropWindow{682, 0, 0, 0};

// --- Moves ---

void act_stand(GameObject* o) { enemy_act_motion_move(o, &kind_record(kStand, o->parameter), 0); }
void act_walk(GameObject* o) { enemy_act_motion_move(o, &kind_record(kWalk, o->parameter), 0); }

// Plays one turning motion and keeps busy at 1 until it ends. The first call starts the motion and
// goes on to the steering below in the same call.
void act_turn(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->step == 0) {
    act::motion_start(e, kind_record(kTurnMotions, e->parameter), 8, 0, act::kModeRoot);
    e->busy = 1;
    e->step = 1;
  } else if (act::motion_advance(e)) {
    // The motion turned the model, so the object's yaw is taken over from it before busy drops.
    // Returning here keeps the steering from changing that yaw again.
    obj_yaw_from_model(e);
    e->busy = 0;
    return;
  }
  // The motion turns the model ahead of the object's yaw, so that lead is taken off the aim. With
  // the model 100 units past angles.y, the yaw is steered to target_angle - 100, and the two
  // together face the target.
  if (e->parameter < 4)
    obj_turn_toward(e, e->target_angle + e->angles.y - kind_model_facing(e), 6);
}

// Repeats motion 0x20 while steering to one side of the target. It ends on a wall contact, a
// collision hit, a target nearer than 450, or when the drawn number of repeats is used up.
void act_strafe(GameObject* o) {
  constexpr int32_t kSideAngle = 0x31c;
  constexpr float kTooNear = 450.0f;
  EnemyObject* e = enemy_of(o);
  if (e->step == 0) {
    act::motion_start(e, 0x20, 8, 0, act::kModeRootKeep);
    e->busy = 1;
    // Flipping the bit at each start makes successive strafes go to alternate sides.
    e->kind_bits ^= kStrafeSide;
    // Gives 0 to 7 motion plays. A draw of 5 plays the motion five times, while 0 and 1 both stop
    // after the first.
    e->turn_count = int16_t((rnd() + 2) & 7);
    e->step = 1;
    return;
  }
  if (e->busy == 0) return;
  // Tested from the second call on, so a strafe chosen at under 450 still starts and gives up one
  // call later.
  if (collision_wall_contact(e->body.get()) != 0 || e->coll_hit != 0 ||
      e->target_hdist < kTooNear) {
    e->busy = 0;
    return;
  }
  // A count drawn as 0 ends at the first motion end rather than never.
  if (act::motion_advance(e)) {
    --e->turn_count;
    if (e->turn_count <= 0) {
      e->busy = 0;
      return;
    }
    act::motion_start(e, 0x20, 8, 0, act::kModeRootKeep);
  }
  // Steering happens only on frames whose motion keys allow it. The aim is 0x31c beside the target
  // rather than at it, which is what bends the walk around the target.
  if (act::motion_keys(e) & act::kKeySteer) {
    const int32_t side = (e->kind_bits & kStrafeSide) ? -kSideAngle : kSideAngle;
    obj_turn_toward(e, e->target_angle + side, 12);
  }
}

// --- Attacks ---

void act_single(GameObject* o) { enemy_act_motion(o, &kind_record(kSingle, o->parameter)); }
void act_combination(GameObject* o) {
  enemy_act_motion_pair(o, &kind_record(kCombination, o->parameter));
}

// Takes motion and hit_param from the same row and holds kHsAttack in hit_state for the whole
// motion. The step after the motion's end copies the model's yaw to the object and then clears
// busy and hit_state together.
void act_turn_attack(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  const TurnAttack& r = kind_record(kTurnAttack, e->parameter);
  switch (e->step) {
    case 0:
      act::motion_start(e, r.motion, 8, 0, act::kModeRoot);
      e->hit_param = r.hit_param;
      e->busy = 1;
      e->hit_state = act::kHsAttack;
      e->step = 1;
      break;
    case 1:
      if (act::motion_advance(e)) e->step = 2;
      break;
    default:
      obj_yaw_from_model(e);
      e->busy = 0;
      e->hit_state = 0;
      break;
  }
}

// --- Entrances ---

void appear_wake(GameObject* o) { enemy_act_motion_think(o, &kWake); }
void appear_rise_up(GameObject* o) { enemy_act_appear(o, &kAppear); }
void appear_from_below(GameObject* o) { enemy_act_appear2(o, &kAppear2); }
void appear_landing(GameObject* o) { enemy_act_appear3(o, &kAppear3); }

// Leaves think mode 0. In that mode em0b_think_start would put the enemy back into its entrance as
// soon as busy fell to 0.
void to_think(EnemyObject* e) { enemy_think_set(e, 1); }

// Idles in place until the game flag is set, waits out a delay of its own, then plays motion 0x04
// and joins the fight. The high half of spawn_mode tunes it: 0x33 selects this entrance by its low
// 3, sets speed 0x130 and waits 30 calls.
void wait_flag(GameObject* o) {
  constexpr uint32_t kGameFlag = 323;
  EnemyObject* e = enemy_of(o);
  switch (e->step) {
    case 0:
      act::motion_start(e, 0x06, 0, 0, act::kModeRoot);
      if (MotionController* c = act::controller(e); c != nullptr && c->kind == 1)
        motion_set_speed(static_cast<MotionControllerLayers*>(c), 0x100 + (e->spawn_mode & 0xf0),
                         0);
      e->flags |= kShown;
      e->coll_flags |= kCollNoFloor;
      e->body_flags |= act::kBodyNoPush;
      e->target_level = 0;
      e->busy = 1;
      // The placement is kept in destination, and step 1 puts the enemy back there at each motion
      // end, so root movement can't add up over a long wait.
      e->destination = e->position;
      e->step = 1;
      break;
    case 1:
      if (act::motion_advance(e)) {
        // Three draws in four repeat motion 0x06; the fourth plays 0x03.
        act::motion_start(e, (rnd() & 3) != 0 ? 0x06 : 0x03, 0, 0, act::kModeRoot);
        e->position = e->destination;
      }
      if (game_flag_test(kGameFlag)) {
        // Gives 0 to 150 calls in tens, so enemies with different high halves leave one after
        // another although they watch the same flag. With 0 the next call already starts motion
        // 0x04.
        e->turn_count = int16_t((e->spawn_mode >> 4) * 10);
        e->step = 2;
      }
      break;
    case 2:
      act::motion_advance(e);
      if (e->turn_count > 0) --e->turn_count;
      if (e->turn_count <= 0) {
        act::motion_start(e, 0x04, 6, 0, act::kModeRoot);
        e->hit_param = 0;
        e->step = 3;
      }
      break;
    default:
      if (act::motion_advance(e)) {
        e->coll_flags &= ~kCollNoFloor;
        e->body_flags &= ~act::kBodyNoPush;
        e->busy = 0;
        e->target_level = act::kTargetStanding;
        to_think(e);
      }
      break;
  }
}

// Lies hidden and unhittable until the target enters kRiseWindow, then plays motion 0x09. That
// motion is started in step 0 but advanced only from step 2, so it waits at its beginning.
void rise(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  switch (e->step) {
    case 0:
      e->coll_flags |= kCollNoFloor;
      e->body_flags |= act::kBodyNoPush;
      e->flags &= uint16_t(~kShown);
      e->no_hit_frames = 1;
      e->target_level = 0;
      act::shape_lying(e, 0);
      act::motion_start(e, 0x09, 0, 0, act::kModeRoot);
      e->hit_param = 0;
      e->busy = 1;
      e->step = 1;
      break;
    case 1:
      // no_hit_frames is renewed on each call, here and up to frame 101 of the rise; a path that
      // skipped this would let hits through early.
      e->no_hit_frames = 1;
      if (!enemy_target_in_window(e, &kRiseWindow)) break;
      e->flags |= kShown;
      // In this area the enemy is marked defeated when it starts to rise, not when it dies.
      if (area_current_code() == 0x802) enemy_mark_defeated(e);
      e->step = 2;
      break;
    default: {
      const bool ended = act::motion_advance(e);
      const int32_t frame = act::motion_frame(e);
      if (frame < 102) e->no_hit_frames = 1;
      // Frames 100 and 101 are matched exactly, so the motion has to show both of them. Otherwise
      // the collision bits, the target level and the think mode would stay as the entrance set
      // them.
      if (frame == 100) e->coll_flags &= ~kCollNoFloor;
      if (frame == 101) {
        e->body_flags &= ~act::kBodyNoPush;
        e->target_level = act::kTargetStanding;
        act::shape_standing(e, 20);
        // Thinking doesn't begin yet: busy stays 1 until the motion ends.
        to_think(e);
      }
      if (ended) e->busy = 0;
      break;
    }
  }
}

// Reads the translation row of the model's root matrix, falling back to the object's position
// without a model. drop compares two of these to learn how far the motion carried the body in one
// frame.
Vec4 model_origin(const EnemyObject* e) {
  const Model* m = e->model.get();
  if (m == nullptr) return e->position;
  return Vec4{m->root.row[3].x, m->root.row[3].y, m->root.row[3].z, 1.0f};
}

// The drop lands once the floor under joint 17 (probed 100 above and below it) comes within 20.
bool drop_landed(EnemyObject* e) {
  constexpr uint16_t kFoot = 0x8000 | 17;
  Vec4 foot = e->position;
  joint_world_position(e, kFoot, &foot);
  float floor = 0.0f;
  CollisionWorld* world = collision_world();
  // Without a collision world or a floor in reach the fall simply goes on. With a floor at 500, a
  // foot at 515 has landed and one at 525 has not.
  if (world == nullptr || collision_floor_in_reach(world, foot, 100.0f, 100.0f, &floor, nullptr) != 0)
    return false;
  return floor + 20.0f >= foot.y;
}

// Called from either falling step. Floor collision comes back at once, but the push bit, the lying
// shape and busy stay until motion 0x02 ends in drop's last step.
void drop_land(EnemyObject* e) {
  act::motion_start(e, 0x02, 6, 0, act::kModeRoot);
  e->coll_flags &= ~kCollNoFloor;
  e->target_level = act::kTargetStanding;
  to_think(e);
  e->step = 4;
}

// In area 0xa02's third step the drop also drifts along its yaw.
void drop_drift(EnemyObject* e) {
  if (area_current_code() == 0xa02 && g_AreaState.step == 3) obj_move_along_yaw(e, 0, 2.0f);
}

// Makes the object the target and measures again, so that the window test in drop is made against
// it instead of the player. If none is found, the present target stays.
void aim_at_platform(EnemyObject* e) {
  constexpr uint8_t kPlatformKind = 0x99;
  GameObject* p = obj_find(5, kPlatformKind, kObjMatchAny);
  if (p == nullptr) return;
  e->target = p;
  e->target_point = &p->position;
  enemy_target_measure(e);
}

// Waits above for its window, falls by motion, then goes on falling at the motion's last speed
// until a floor is met. The steps rely on destination, second_vector and turn_count as their own
// storage. Hits are held off on each call, landing included.
void drop(GameObject* o) {
  constexpr int16_t kFallFrames = 120;
  constexpr int32_t kProbeFrom = 73;
  EnemyObject* e = enemy_of(o);
  e->no_hit_frames = 2;
  switch (e->step) {
    case 0:
      e->coll_flags |= kCollNoFloor;
      e->body_flags |= act::kBodyNoPush;
      e->flags |= kShown;
      act::shape_lying(e, 0);
      e->target_level = 0;
      act::motion_start(e, 0x18, 0, 0, act::kModeNoRoot);
      e->busy = 1;
      e->turn_count = kFallFrames;
      e->step = 1;
      break;
    case 1: {
      act::motion_advance(e);
      // kAppearSteps lists drop at both 5 and 7, and entry 7 is the aimed one.
      const bool aimed = e->sub_state == 7;
      if (aimed) aim_at_platform(e);
      if (!enemy_target_in_window(e, aimed ? &kAimedDropWindow : &kDropWindow)) break;
      act::motion_start(e, 0x01, 8, 0, act::kModeRoot);
      e->hit_param = 0;
      // The platform served only for the window test; the enemy must fight the player afterwards.
      if (aimed) target_set(e, obj_player());
      e->destination = model_origin(e);
      e->step = 2;
      break;
    }
    case 2: {
      // destination holds the root position of the previous call. If the final frame moves it from
      // y 900 to 880, second_vector.y becomes -20, and step 3 lowers the enemy by 20 a call.
      const Vec4 before = e->destination;
      const bool ended = act::motion_advance(e);
      e->destination = model_origin(e);
      drop_drift(e);
      // Floors near the foot before frame 73 are ignored. Landing is tested before the motion's
      // end, so a landing on the last frame doesn't pass through step 3.
      if (act::motion_frame(e) >= kProbeFrom && drop_landed(e)) {
        drop_land(e);
        break;
      }
      if (ended) {
        const Vec4 now = model_origin(e);
        e->second_vector = Vec4{now.x - before.x, now.y - before.y, now.z - before.z, 0.0f};
        e->step = 3;
      }
      break;
    }
    case 3:
      if (e->turn_count > 0) {
        e->position.x += e->second_vector.x;
        e->position.y += e->second_vector.y;
        e->position.z += e->second_vector.z;
        --e->turn_count;
      }
      drop_drift(e);
      if (drop_landed(e)) {
        drop_land(e);
        break;
      }
      // After 120 calls of free fall without a floor the enemy is killed, so it can't fall for
      // ever. The landing test comes first, so a floor met on the last call still counts.
      if (e->turn_count == 0) {
        e->hp = -1;
        act::death_path(e);
      }
      break;
    default:
      if (act::motion_advance(e)) {
        e->body_flags &= ~act::kBodyNoPush;
        act::shape_standing(e, 20);
        e->busy = 0;
      }
      break;
  }
}

// --- Tables ---

constexpr EnemyStep kStandSteps[] = {act_stand};
constexpr EnemyStep kMoveSteps[] = {act_walk, act_turn, act_strafe};
constexpr EnemyStep kAttackSteps[] = {act_single, act_combination, act_turn_attack};
// Indexed by the low four bits of spawn_mode, which em0b_think_start stores as sub_state. Changing
// the order changes what placed enemies do.
constexpr EnemyStep kAppearSteps[] = {appear_wake, appear_rise_up, appear_from_below, wait_flag,
                                      rise,        drop,           appear_landing,    drop};

// States 5 to 8 have no routine of their own and stand.
constexpr EnemyStep kStates[9] = {state_stand, state_move,  state_attack, state_reaction,
                                  state_appear, state_stand, state_stand,  state_stand,
                                  state_stand};
constexpr EnemyStep kThinks[4] = {em0b_think_start, em0b_think, em0b_think, em0b_think};

// Busy 2: it stands until the target comes near from where it is not yet facing.
void wake_test(EnemyObject* e) {
  if (target_slot_index(e) == 0 && e->target_hdist < kWakeDistance &&
      obj_turn_step(e, e->target_angle, kWakeWindow) != 0)
    e->busy = 0;
}

}  // namespace

namespace em0b {

void state_stand(GameObject* o) { enemy_step_run(o, enemy_steps(kStandSteps), o->sub_state); }
void state_move(GameObject* o) { enemy_step_run(o, enemy_steps(kMoveSteps), o->sub_state); }
void state_attack(GameObject* o) {
  // Cleared on each call of an attack, even during hit stop, so the think code's tests for 2 or 3
  // hits count only those taken since.
  hits_since_attack(enemy_of(o)) = 0;
  if (o->hit_stop != 0) return;
  enemy_step_run(o, enemy_steps(kAttackSteps), o->sub_state);
}
void state_appear(GameObject* o) { enemy_step_run(o, enemy_steps(kAppearSteps), o->sub_state); }

}  // namespace em0b

// Runs hit handling, then thinking, pushing, the state and its events, in that order. Thinking
// needs busy at 0 and is skipped when the hit step returns 1, so a choice doesn't overwrite what
// the hit set up.
void em0b_main(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (em0b_hit_step(e) != 1) {
    // Must come before the busy test: a woken enemy then thinks in this same call.
    if (e->busy == kBusyDormant) wake_test(e);
    if (e->busy == 0) kind_call(kThinks, e->think_mode, e);
  }
  obj_push_step(e);
  kind_call(kStates, e->state, e);
  if (e->hit_stop == 0 && !(e->hit_state & (0x100 | 0x400))) em0b_step_events(e);
}
