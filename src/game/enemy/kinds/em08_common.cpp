/*
 * Carries out the decisions, hit responses and multi-frame actions of enemies that supply their
 * own records and step tables. A choice stores state, sub_state and parameter on the object, and
 * run_state then picks the matching step from the caller's tables. The longer actions advance
 * through the object's step field, one call at a time, and raise busy so that the kind's main can
 * hold back new choices. hit_step can override whatever runs by switching to the reaction state.
 * All progress is kept on the object and nothing in globals here, so several enemies can run the
 * same code side by side.
 */
#include "game/enemy/kinds/em08_common.h"

#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_motion.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_seams.h"
#include "game/enemy/core/enemy_special.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_sphere.h"
#include "game/object/collision_world.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_descriptor.h"
#include "game/object/targeting.h"
#include "game/part/part.h"
#include "game/part/thrown_part_work.h"
#include "game/sound/sound_services.h"
#include "game/effect/joint_position.h"

namespace em08 {

namespace {

constexpr int32_t kBandWindow = 682;
constexpr float kBand1 = 500.0f, kBand2 = 350.0f, kBand3 = 200.0f;
// The limit is inclusive: a hit flagged to keep the action does so at stun 800, but at 801 it no
// longer can.
constexpr uint16_t kStunKeep = 800;
constexpr uint32_t kFlagKeepAction = 0x8000, kFlagSpecial = 0x1;
constexpr uint32_t kFlagDownDie = 0x40000000, kFlagStagger = 0x80000000;
constexpr uint32_t kThrowMotion = 0x54, kFallMotion = 0x00, kLandMotion = 0x25;
constexpr uint32_t kCreepMotion = 0x24, kLungeMotion = 0x25;
constexpr uint32_t kKeyLaunch = 0x20;
constexpr int32_t kThrowTurn = 20, kCreepTurn = 15, kCreepSide = 682;
constexpr int32_t kFallProbeFrame = 30;
constexpr uint16_t kKnockdownBlend = 8;
constexpr float kLungeReach = 110.0f, kLaunchSpeed = 20.0f;
constexpr int32_t kCreepSpeed = 64, kLungeSpeed = 96;
// Set together when an appearance begins, so the model and its shadow show up on the same frame.
constexpr uint16_t kShownBits = kObjVisible | kObjCastsShadow;


// An id of -1 means the hit has no sound. The sound is placed at the first contact point of the
// enemy's own struck volume, or at the enemy itself when there is none.
void hit_sound(GameObject* o) {
  const int32_t id = int32_t(o->last_hit.param20);
  if (id == -1) return;
  const HitVolume* v = o->last_hit.own_volume.get();
  const Vec4* at = v != nullptr ? &v->contact_points[0] : &o->position;
  se_request(uint32_t(id), 0, at, 0, 0, 0, 0);
}

// Measures from the model root joint, falling back to the object's position when there is no
// model. A zero result from the collision call counts as a floor found, and the caller uses *floor
// only then.
bool floor_below_root(GameObject* o, float depth, float* floor) {
  Vec4 root = o->position;
  if (o->model.get() != nullptr) joint_world_position(o, 0x8000, &root);
  return collision_floor_in_reach(collision_world(), root, 0.0f, depth, floor, nullptr) == 0;
}

}  // namespace

// The angle is tested first, so a target outside the window gives 5 at any distance. The distance
// limits belong to the farther band: ahead at 350 gives 2, at 349 gives 3.
uint8_t band(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (obj_turn_step(e, e->target_angle, kBandWindow) != 0) return 5;
  const float d = e->target_distance;
  return d >= kBand1 ? 1 : d >= kBand2 ? 2 : d >= kBand3 ? 3 : 4;
}

// Does nothing without a controller or with one of another kind. The kind test must stay ahead of
// the cast, which is valid only for layered controllers. Callers start the motion first and set
// its speed afterwards.
void set_speed(GameObject* o, int32_t speed) {
  MotionController* c = act::controller(o);
  if (c != nullptr && c->kind == 1) motion_set_speed(static_cast<MotionControllerLayers*>(c), speed, 0);
}

// A target dead ahead gives zero and counts as left, so the caller always gets a definite side.
bool turns_left(GameObject* o) { return obj_turn_step(o, enemy_of(o)->target_angle, 1) >= 0; }

void run_state(GameObject* o, const StateTables& t) {
  switch (o->state) {
    case 1:
      enemy_step_run(o, t.walk, o->sub_state);
      return;
    case 2:
      // Skipping the step also skips its motion advance, so the pose and the step's frame tests
      // freeze together. Walking, standing and appearing do not wait.
      if (o->hit_stop == 0) enemy_step_run(o, t.attack, o->sub_state);
      return;
    case 3:
      if (o->hit_stop == 0) enemy_step_run(o, t.reactions, o->sub_state);
      return;
    case 4:
      enemy_step_run(o, t.appear, o->sub_state);
      return;
    default:
      // Takes state 0 and states 5 to 8; anything above 8 runs no step.
      if (o->state <= 8) enemy_step_run(o, t.stand, o->sub_state);
      return;
  }
}

// The high bits of spawn_mode are ignored: 0x13 selects sub_state 3, which is the drop in em08's
// table.
void think_idle(GameObject* o) { enemy_state_set(o, 4, enemy_of(o)->spawn_mode & 15); }

void stand(GameObject* o) { enemy_state_set(o, 0); }

// One draw with equal odds for each slot. Passing the same choice twice doubles its weight, so a
// repeated one comes up half the time.
void choose_of_four(GameObject* o, Choice c0, Choice c1, Choice c2, Choice c3) {
  const Choice c[4] = {c0, c1, c2, c3};
  c[rand_int32() & 3](o);
}
// n travels as the parameter with sub_state 0, and the kind's walk step uses it to pick a record.
void walk(GameObject* o, uint8_t n) { enemy_state_set(o, 1, 0, n); }
void attack_state(GameObject* o, uint8_t sub, uint8_t param) { enemy_state_set(o, 2, sub, param); }

// A hit either leaves the current action running, with only a hit stop added, or replaces it with
// a reaction. Retaliation, the hit sound and the stun limit apply to both outcomes. Callers use
// the result to skip thinking on a frame where the reaction took over.
int32_t hit_step(GameObject* o, bool special_stands) {
  EnemyObject* e = enemy_of(o);
  if (e->hits_taken == 0) return 0;
  int32_t result = 0;
  const bool kept = enemy_take_hit(e, 1) != 0;
  // An enemy with negative hp cannot keep its action through the flag, so a killing hit still
  // reaches the reaction state unless enemy_take_hit itself reported the hit as kept.
  if (kept || (e->hp >= 0 && e->stun <= kStunKeep && (hit_flags(e) & kFlagKeepAction))) {
    e->hit_stop = hit_stun(e);
  } else {
    if (special_stands && (hit_flags(e) & kFlagSpecial)) act::shape_standing(e, 0);
    // Leaves think mode 0, so an enemy struck before its appearance ended does not pick the
    // appearance again afterwards.
    enemy_think_set(e, kThinkMain);
    enemy_state_set(e, act::kStateReaction, hit_reaction(e));
    enemy_se_hit(e);
    enemy_se_voice(e, kJoint12);
    result = 1;
  }
  // Cleared after the outcome above is decided, because that test needs the full value.
  if (e->stun > kStunKeep) e->stun = 0;
  target_retaliate(e);
  hit_sound(e);
  return result;
}

// Row 3 of the joint matrix is its translation. Without a model the part stays where the spawn put
// it, and without a work block it gets no velocity or owner but is still returned.
PartObject* launch_part(EnemyObject* e, uint32_t kind, bool with_owner) {
  GameObject* made = enemy_part_spawn(e, kind, 0);
  if (made == nullptr) return nullptr;
  auto* part = static_cast<PartObject*>(made);
  const Model* m = e->model.get();
  const Mat4* joint = m != nullptr ? model_world_matrix(m, kJoint12) : nullptr;
  if (joint != nullptr) part->position = Vec4{joint->row[3].x, joint->row[3].y, joint->row[3].z, 1.0f};
  Vec4 velocity{0.0f, 0.0f, 0.0f, 0.0f};
  obj_offset_rotated(velocity, Vec4{0.0f, 0.0f, kLaunchSpeed, 0.0f}, e->angles.y);
  if (ThrownPartWork* w = thrown_part_work(part)) {
    if (joint != nullptr) w->matrix = *joint;
    w->velocity = velocity;
    if (with_owner) w->owner = emu::to_addr(e);
  }
  return part;
}

// Runs one stage per call: step 0 starts the motion, step 1 plays it, step 2 does nothing further.
void throw_step(GameObject* o, void (*launch)(EnemyObject* enemy)) {
  EnemyObject* e = enemy_of(o);
  if (o->step == 0) {
    act::motion_start(o, kThrowMotion, 10, 0, act::kModeRoot);
    e->hit_param = 0;
    e->busy = 1;
    e->hit_state = act::kHsAttack;
    o->step = 1;
    return;
  }
  if (o->step != 1) return;
  const bool ended = act::motion_advance(o);
  int32_t turn = 0;
  act::steer(o, kThrowTurn, 0, &turn);
  // Read after the advance, so the keys belong to the new frame, and before the end test, so a
  // launch key on the last frame still counts.
  if (act::motion_keys(o) & kKeyLaunch) launch(e);
  if (ended) {
    act::finish(e);
    o->step = 2;
  }
}

void shape_small(GameObject* o) { collision_sphere_set(o, 0, Vec4{20.0f, 100.0f, 0.0f, 1.0f}, 0); }

// Steps: 0 prepares, 1 waits hidden, 2 falls, 3 plays the landing, 4 is done. no_hit_frames is
// renewed on every call, so it covers all of them.
void drop_in(GameObject* o, const DropIn& r) {
  EnemyObject* e = enemy_of(o);
  e->no_hit_frames = 1;
  switch (o->step) {
    case 0:
      e->busy = 1;
      e->turn_count = 600;
      o->step = 1;
      // Falls through so the window is already tested on the first call.
      [[fallthrough]];
    case 1:
      if (!enemy_target_in_window(e, &r.window)) return;
      act::motion_start(o, kFallMotion, 0, 0, act::kModeRoot);
      if (r.shapes) shape_small(e);
      e->flags |= kShownBits;
      o->step = 2;
      return;
    case 2: {
      if (act::motion_advance(o)) {
        // It fell where no floor is.
        e->hp = -1;
        act::death_path(e);
        return;
      }
      float floor = 0.0f;
      // No probe is made before frame 30, so a floor close to the starting point cannot end the
      // fall at once.
      if (act::motion_frame(o) < kFallProbeFrame || !floor_below_root(e, r.probe_depth, &floor))
        return;
      act::motion_start(o, kLandMotion, 5, 0, act::kModeRoot);
      e->body_flags &= ~act::kBodyNoPush;
      // Snaps to the probed height, since the root may still be up to probe_depth above the floor
      // when the fall is cut short.
      e->position.y = floor;
      if (r.shapes) act::shape_standing(e, 30);
      e->target_level = act::kTargetStanding;
      enemy_think_set(e, kThinkMain);
      o->step = 3;
      return;
    }
    case 3:
      if (act::motion_advance(o)) {
        act::finish(e);
        o->step = 4;
      }
      return;
    default:
      return;
  }
}

// turn_count serves as a sign, 1 or -1, for the side the enemy veers to. Steps: 0 prepares, 1
// waits hidden, 2 creeps, 3 lunges, 4 is done.
void sneak(GameObject* o, const Sneak& r) {
  EnemyObject* e = enemy_of(o);
  switch (o->step) {
    case 0:
      e->busy = 1;
      o->step = 1;
      [[fallthrough]];
    case 1:
      e->no_hit_frames = 1;
      if (!enemy_target_in_window(e, &r.window)) return;
      act::motion_start(o, kCreepMotion, 0, 0, act::kModeRoot);
      set_speed(o, kCreepSpeed);
      if (r.shapes) shape_small(e);
      e->body_flags &= ~act::kBodyNoPush;
      e->flags |= kShownBits;
      e->turn_count = 1;
      if (r.hold_hits) e->no_hit_frames = 1;
      enemy_think_set(e, kThinkMain);
      e->target_level = act::kTargetStanding;
      o->step = 2;
      return;
    case 2:
      // Each completed pass of the creep motion flips the side, which makes the zig-zag. The aim
      // lies 682, about 60 degrees, off the target; with the target at angle 0 and the sign -1 the
      // mask wraps -682 to 3414.
      if (act::motion_advance(o)) e->turn_count = int16_t(-e->turn_count);
      obj_turn_toward(e, (int32_t(e->target_angle) + e->turn_count * kCreepSide) & 0xfff,
                      kCreepTurn);
      if (e->target_hdist < kLungeReach) {
        // Starts at frame 25 of the motion that the drop uses for landing, and at speed 96 / 256,
        // faster than the creep's 64 / 256.
        act::motion_start(o, kLungeMotion, 10, 25, act::kModeRoot);
        set_speed(o, kLungeSpeed);
        if (r.shapes) act::shape_standing(e, 10);
        o->step = 3;
      }
      return;
    case 3:
      if (act::motion_advance(o)) {
        // Lets the kind's main think again; until here busy kept the appearance from being
        // replaced.
        e->busy = 0;
        o->step = 4;
      }
      return;
    default:
      return;
  }
}

// The mask keeps the side within the four records.
void flinch(GameObject* o, const ActFlinch (&records)[4]) {
  enemy_act_flinch(o, &records[hit_side(o) & 3]);
}

void knockdown(GameObject* o, const ActKnockdown (&records)[2]) {
  enemy_act_knockdown(o, &records[hit_side(o) == 0 ? 0 : 1], kKnockdownBlend, 0);
}

// Negative hp is checked first, so a killing hit never ends in a stagger or flinch; without the
// down-die flag it uses the knock-down as its death.
void down_hit(GameObject* o, const DownHit& r) {
  if (enemy_of(o)->hp < 0) {
    if (hit_flags(o) & kFlagDownDie)
      enemy_act_down_die(o);
    else
      knockdown(o, r.knockdown);
  } else if (hit_flags(o) & kFlagStagger) {
    enemy_act_stagger(o, &r.stagger);
  } else {
    flinch(o, r.flinch);
  }
}

void part_fly_or_limb(GameObject* o, const Deaths& r) {
  if (enemy_option_finish_effect())
    enemy_act_part_fly_death(o, &r.part_fly);
  else
    enemy_act_limb_death(o, &r.limb);
}

// On false nothing has been started, so the caller must begin a death of its own.
bool attr_death(GameObject* o, const Deaths& r) {
  switch (hit_attr_class(o)) {
    case 3:
      enemy_act_swept(o, &r.swept);
      return true;
    case 6:
      part_fly_or_limb(o, r);
      return true;
    case 9:
      enemy_act_down_die(o);
      return true;
    default:
      return false;
  }
}

}  // namespace em08
