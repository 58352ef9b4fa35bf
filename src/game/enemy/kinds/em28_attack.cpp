// em28's stand, walk and attack states: the motion attacks and chains with their spinning blade,
// the three spins that drive the enemy across the floor, the leap, the lunge and the throw.
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_motion.h"
#include "class/c_system.h"
#include "game/effect/effect_services.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_seams.h"
#include "game/enemy/kinds/em28.h"
#include "game/enemy/kinds/em28_data.h"
#include "game/enemy/core/kind_common.h"
#include "game/object/collision_probe.h"
#include "game/object/obj_angle_heading.h"
#include "game/part/part.h"
#include "game/part/thrown_part_work.h"
#include "game/sound/sound_services.h"
#include "sdk/vu0_math.h"

namespace {

using act::kModeRoot;

// Drives the enemy while it stands, walks and attacks. The attack state picks a routine by
// sub-state, and these work as small step machines: the spins, the leap and the lunge count steps
// in parameter, the throw in step, while the motion attacks use parameter to choose a record. The
// spins share one routine that differs by a rule record, with turn_count holding the hits left and
// turn_angle the frames left. An attack raises busy and hit_state when it begins and must reach
// its ending step to lower them and release any posture hold.
constexpr uint32_t kStandMotion = 24, kSpinStartMotion = 36, kSpinLoopMotion = 37,
                   kSpinEndMotion = 38, kLeapMotion = 38, kLeapStrikeMotion = 84,
                   kThrowMotion = 91;
constexpr uint32_t kStandBlend = 20;
constexpr uint32_t kSpinSound = 0x1a002802;
constexpr uint32_t kSparkPacked = 0x2000001;
constexpr uint32_t kKeepWrapped = 0x4;
constexpr uint32_t kFastRandSpark = 0x100;
constexpr int16_t kSpinFrames = 480;
constexpr int32_t kMeshFirst = 61, kMeshLast = 69;
constexpr int32_t kWindTurn = 256, kRouteTurn = 100, kFarTurn = 15, kNearTurn = 5;
constexpr float kFarReach = 450.0f;
constexpr uint8_t kNoHitFrames = 2;

struct SpinRule {
  uint8_t hit_param;
  int16_t hits;
  float speed;
  bool rebounds;  // a wall sends it back to its wind-up instead of ending it
  bool routed;    // steers along the zone route
};
constexpr SpinRule kSpin{5, 3, 9.0f, false, false};
constexpr SpinRule kSpinB{11, 5, 15.0f, true, false};
constexpr SpinRule kSpinRoute{5, 5, 10.0f, true, true};

// The spin's steps, counted in the state parameter. A rebound winds up again in a step of its
// own that counts frames too, so that a spin rebounding on every frame still ends.
enum : uint8_t { kSpinBegin, kSpinWind, kSpinDrive, kSpinEnding, kSpinOver, kSpinRewind };

// Loads the two budgets of the spin. Neither turn_count nor turn_angle has to do with turning
// here, and the frame budget is not spent during the first wind-up.
void spin_begin(EnemyObject* e, const SpinRule& s) {
  act::motion_start(e, kSpinStartMotion, 25, 0, kModeRoot);
  e->busy = 1;
  e->hit_param = s.hit_param;
  e->turn_count = s.hits;
  e->turn_angle = kSpinFrames;
  e->hit_state = act::kHsAttack;
  act::shape_lying(e, 3);
}

// Every way out of the spin comes through here, so the spin mesh is hidden and the standing shape
// restored whether it ends by a wall, by hits or by time.
void spin_finish(EnemyObject* e, uint32_t blend) {
  act::motion_start(e, kSpinEndMotion, blend, 0, kModeRoot);
  em28_spin_mesh(e, false);
  act::shape_standing(e, act::kStandFrames);
  e->parameter = kSpinEnding;
}

void spin_wind(EnemyObject* e, const SpinRule& s) {
  e->no_hit_frames = kNoHitFrames;
  // Steers along the route before the turn below, which reads target_angle.
  if (s.routed) kind_target_point_route(e);
  const int32_t f = act::motion_frame(e);
  if (f >= kMeshFirst && f <= kMeshLast) {
    obj_turn_toward(e, e->target_angle, s.routed ? kRouteTurn : kWindTurn);
    em28_spin_mesh(e, true);
  }
  const bool ended = act::motion_advance(e);
  // Only a rewind spends frames; the first wind-up does not. A spin that runs out here ends
  // without driving again.
  if (e->parameter == kSpinRewind && --e->turn_angle <= 0) {
    spin_finish(e, 25);
    return;
  }
  if (!ended) return;
  act::motion_start(e, kSpinLoopMotion, 0, 0, kModeRoot);
  // Key 0 is the one spin_drive looks for when it counts the blade's hits.
  em28_blade_part(e, 0);
  e->parameter = kSpinDrive;
}

void spin_drive(EnemyObject* e, const SpinRule& s) {
  if (MotionController* c = act::controller(e))
    if (motion_ops(c).keep(c, 0) & kKeepWrapped) {
      se_stop(kSpinSound, 0);
      se_request(kSpinSound, 0, &e->position, 0, 0, 0, 0);
    }
  obj_move_along_yaw(e, 0, s.speed);
  if (s.routed) kind_target_point_route(e);
  // Beyond 450 an unrouted spin turns by up to 15 a frame and nearer by 5, so it holds its line
  // close to the target. A routed one turns by 100.
  obj_turn_toward(e, e->target_angle,
                  s.routed ? kRouteTurn : e->target_hdist > kFarReach ? kFarTurn : kNearTurn);
  if (PartObject* blade = part_find(e, kEm28BladePart, 0))
    if (blade->hits_dealt != 0) {
      // Cleared once read, so the same hit is not counted again on the next frame. Several hits
      // landing in one frame cost the spin one.
      blade->hits_dealt = 0;
      --e->turn_count;
    }
  --e->turn_angle;
  // Tests a single bit of the random value, so a spark appears on about half of the frames.
  if (frand_step(g_System.fast_random[0]) & kFastRandSpark)
    fx12_spawn_spark(&e->position, kSparkPacked, 0);
  const bool wall = collision_wall_contact(e->body.get()) != 0;
  if (!s.rebounds) {
    if (wall || e->turn_count <= 0 || e->turn_angle <= 0) spin_finish(e, 8);
    return;
  }
  if (wall) {
    act::motion_start(e, kSpinStartMotion, 8, 40, kModeRoot);
    // A rebound costs a hit as well. With 5 hits and none landed, four walls send the spin back to
    // wind up and the fifth ends it.
    if (e->turn_count > 0) --e->turn_count;
    e->parameter = kSpinRewind;
  }
  // Comes after the wall branch on purpose: when that took the last hit, spin_finish replaces the
  // rewind step with the ending.
  if (e->turn_count <= 0 || e->turn_angle <= 0) spin_finish(e, 25);
}

void spin_run(GameObject* o, const SpinRule& s) {
  EnemyObject* e = enemy_of(o);
  switch (e->parameter) {
    case kSpinBegin:
      e->no_hit_frames = kNoHitFrames;
      spin_begin(e, s);
      em28_hold_posture(e, true);
      e->parameter = kSpinWind;
      return;
    case kSpinWind:
    case kSpinRewind:
      spin_wind(e, s);
      return;
    case kSpinDrive:
      spin_drive(e, s);
      return;
    case kSpinEnding:
      if (!act::motion_advance(e)) return;
      // The posture hold set in the first step is released here, together with hit_state and busy,
      // after the ending motion has run out.
      act::motion_start(e, kStandMotion, kStandBlend, 0, kModeRoot);
      em28_hold_posture(e, false);
      e->hit_state = 0;
      e->busy = 0;
      e->parameter = kSpinOver;
      return;
    default:
      act::motion_advance(e);
      return;
  }
}

uint8_t leap_hit_param(const EnemyObject* e) {
  return e->kind == kEm28Kind ? kEm28BladeHitA : kEm28BladeHitB;
}

// Step 0 of the leap and the lunge.
void leap_begin(EnemyObject* e, uint32_t mode, uint8_t blade_key) {
  act::shape_lying(e, 2);
  act::motion_start(e, kLeapMotion, 10, 92, mode);
  em28_hold_posture(e, true);
  e->hit_param = leap_hit_param(e);
  e->busy = 1;
  e->hit_state = act::kHsAttack;
  e->step = 0;
  em28_blade_part(e, blade_key);
  e->parameter = 1;
}

void leap_end(EnemyObject* e) {
  if (!act::motion_advance(e)) return;
  act::shape_standing(e, 10);
  em28_hold_posture(e, false);
  e->hit_state = 0;
  e->busy = 0;
  e->parameter = 3;
}

void attack_motion(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // For these two records the parameter doubles as the blade's hit number. Checking step 0 spawns
  // the blade once, as the attack starts.
  if (e->step == 0 && (e->parameter == kEm28BladeHitA || e->parameter == kEm28BladeHitB))
    em28_blade_part(e, 1);
  // Kept from before the call, so the stand motion starts on the one update in which the attack
  // finishes and not on later idle ones.
  const uint8_t was_busy = e->busy;
  enemy_act_motion(o, &kind_record(Em28Attacks, e->parameter));
  if (was_busy != 0 && e->busy == 0) act::motion_start(o, kStandMotion, kStandBlend, 0, kModeRoot);
}

void chain(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // The call comes first in the condition, so hit_param is read after the chain has had its turn
  // to change it.
  if (enemy_act_motion_chain(o, kind_record(Em28Chains, e->parameter)) != 0 &&
      (e->hit_param == kEm28BladeHitA || e->hit_param == kEm28BladeHitB))
    em28_blade_part(e, 1);
}

constexpr uint32_t kThrowKey = 0x40;
constexpr int32_t kThrowTurn = 20;
constexpr uint32_t kThrowJoint = 13, kSpitAimJoint = 11;
constexpr Vec4 kSpitVelocity{0.0f, -6.0f, 10.0f, 0.0f};
constexpr Vec4 kSpitFall{0.0f, 0.1f, 0.0f, 0.0f};

// The spit leaves joint 13 with its matrix, flying by (0, -6, 10) turned by joint 11, its
// velocity gaining (0, 0.1, 0) a frame (the part's second vector).
void throw_blade(EnemyObject* e) {
  GameObject* p = enemy_part_spawn(e, kEm28ThrownPart, 0);
  if (p == nullptr) return;
  // A fallback position at the enemy itself, replaced below when the model has joint 13.
  p->position = e->position;
  p->owner = e;
  auto* w = p->extra_work.get() != nullptr ? reinterpret_cast<ThrownPartWork*>(p->extra_work.get())
                                           : nullptr;
  Model* m = e->model.get();
  if (m != nullptr && kThrowJoint < m->joint_count) {
    const Mat4& hand = *model_world_matrix(m, kThrowJoint);
    p->position = hand.row[3];
    // Row 3 of the joint matrix is its translation; w is forced to 1 because the value is used as
    // a point.
    p->position.w = 1.0f;
    if (Model* pm = p->model.get()) pm->root = hand;
    if (w != nullptr) w->matrix = hand;
  }
  p->second_vector = kSpitFall;
  if (w == nullptr) return;
  w->owner = emu::to_addr(e);
  // Stays unturned when joint 11 does not exist. Its w of 0 marks a direction, so the velocity
  // takes no translation.
  w->velocity = Vec4{kSpitVelocity.x, kSpitVelocity.y, kSpitVelocity.z, 0.0f};
  if (m != nullptr && kSpitAimJoint < m->joint_count)
    Vu0ApplyMatrix(w->velocity, *model_world_matrix(m, kSpitAimJoint), kSpitVelocity);
}

// Indexed by sub-state, and the order matters outside this table: em28_appear_spin enters the
// route spin as entry 7.
constexpr EnemyStep kState2[] = {attack_motion,     em28_spin, chain,       em28_leap,
                                 em28_lunge,        em28_throw, em28_spin_b, em28_spin_route};

}  // namespace

void em28_state_stand(GameObject* o) {
  if (o->sub_state == 0) {
    enemy_act_motion_move(o, &Em28Stand, 0);
    return;
  }
  enemy_act_motion_timed(o, &kind_record(Em28TimedStand, o->parameter), 0);
}

void em28_state_walk(GameObject* o) {
  enemy_act_motion_move(o, &kind_record(Em28Walks, o->parameter), 0);
}

void em28_state_attack(GameObject* o) {
  // During a hit stop nothing runs, so the motions, frame budgets and hit counts of the attack all
  // stand still.
  if (o->hit_stop != 0) return;
  enemy_step_run(o, enemy_steps(kState2), o->sub_state);
}

void em28_spin(GameObject* o) { spin_run(o, kSpin); }
void em28_spin_b(GameObject* o) { spin_run(o, kSpinB); }
void em28_spin_route(GameObject* o) { spin_run(o, kSpinRoute); }

// The leap's and the lunge's strikes start at a frame of the wrapped leap motion; a motion that
// ends without wrapping starts them too, so that the step never waits on a frame it cannot reach.
void em28_leap(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  switch (e->parameter) {
    case 0:
      leap_begin(e, 0xc0, 2);
      return;
    case 1: {
      const bool ended = act::motion_advance(e);
      if (act::motion_frame(e) <= 3 || ended) {
        act::motion_start(e, kLeapStrikeMotion, 10, 49, kModeRoot);
        e->parameter = 2;
      }
      return;
    }
    case 2:
      leap_end(e);
      return;
    default:
      act::motion_advance(e);
      return;
  }
}

void em28_lunge(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  constexpr int32_t kTurn = 64, kStrikeFrame = 27, kDriveFirst = 28, kDriveLast = 46;
  constexpr float kDriveMost = 8.0f;
  switch (e->parameter) {
    case 0: {
      leap_begin(e, kModeRoot, 1);
      // Renewed nowhere else in the lunge, so the protection covers its opening and not the whole
      // attack.
      e->no_hit_frames = 27;
      MotionController* c = act::controller(e);
      if (c != nullptr && c->kind == 1)
        motion_set_speed(static_cast<MotionControllerLayers*>(c), 0xc0, 0);
      return;
    }
    case 1: {
      // Turns toward the target during the approach alone. Once the strike has begun the direction
      // is fixed.
      obj_turn_toward(e, e->target_angle, kTurn);
      const bool ended = act::motion_advance(e);
      if (act::motion_frame(e) == kStrikeFrame || ended) {
        act::motion_start(e, kLeapStrikeMotion, 3, 34, kModeRoot);
        e->parameter = 2;
      }
      return;
    }
    case 2: {
      const int32_t f = act::motion_frame(e);
      if (f >= kDriveFirst && f <= kDriveLast)
        obj_move_along_yaw(e, 0, e->target_hdist < kDriveMost ? e->target_hdist : kDriveMost);
      // Called last because it advances the motion; the frame tested above is the one before that.
      leap_end(e);
      return;
    }
    default:
      act::motion_advance(e);
      return;
  }
}

void em28_throw(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // Runs ahead of the step, so the enemy can turn in any step whose motion carries the steering
  // key.
  if (act::motion_keys(e) & act::kKeySteer) obj_turn_toward(e, e->target_angle, kThrowTurn);
  switch (e->step) {
    case 0:
      act::motion_start(e, kThrowMotion, 10, 0, kModeRoot);
      e->hit_param = 12;
      e->busy = 1;
      e->hit_state = act::kHsAttack;
      e->step = 1;
      return;
    case 1: {
      const bool ended = act::motion_advance(e);
      // Read after the advance, so the blade leaves on the frame the motion has just reached. It
      // is checked before the end test, so a key on the last frame still throws.
      if (act::motion_keys(e) & kThrowKey) throw_blade(e);
      if (!ended) return;
      e->busy = 0;
      e->hit_state = 0;
      e->step = 2;
      return;
    }
    default:
      act::motion_advance(e);
      return;
  }
}
