// Blown off a ledge: the enemy flies and falls, may strike a wall or catch a floor with one of
// two joints on the way, and dies when it meets neither before its push runs out.
#include "class/c_model.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_special_common.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"
#include "game/object/object_shared.h"

namespace {

using namespace special;

constexpr uint32_t kHsBlown = 0xa, kHsFalling = 0x9;
constexpr uint8_t kNoWall = 255;
constexpr uint16_t kFallFrames = 30;
constexpr uint32_t kGetUpBlend = 4;
constexpr float kCatchAbove = 100.0f, kCatchBelow = 200.0f, kCatchReach = 30.0f;
constexpr float kLandAbove = 30.0f, kLandBelow = 1000.0f;

enum : uint8_t {
  kStart,
  kFlying,
  kFalling,
  kPushed,
  kCaught = 10,
  kLying,
  kRising,
  kDissolve = 20,
};

// Joint A's world position as the fall last kept it.
Vec4& kept_joint(GameObject* o) { return o->destination; }

// Leaves the output untouched when the joint has no matrix; falling relies on this to keep the
// last known position.
bool joint_world(GameObject* o, uint8_t joint, Vec4* at) {
  const Mat4* m = model_world_matrix(o->model.get(), joint);
  if (m == nullptr) return false;
  *at = m->row[3];
  return true;
}

// What a wall and a caught floor both do: the probe back on, the shape free, the shadow back.
void caught(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  e->coll_flags &= ~act::kCollNoFloor;
  posture_hold(o, false);
  e->hit_state |= act::kHsReaction;
  o->flags |= kObjCastsShadow;
}

// Tries one joint against the floor. A non-zero answer from the probe means no floor in reach;
// otherwise the joint may be at most 30 above it, so over a floor at 100 a joint at 125 catches
// and one at 140 does not. Nothing on the enemy is changed before both tests have passed.
bool catch_with(GameObject* o, uint8_t joint, uint8_t motion, uint8_t act_index, uint8_t get_up) {
  Vec4 at{};
  float floor = 0.0f;
  if (!joint_world(o, joint, &at)) return false;
  if (collision_floor_in_reach(collision_world_get(), at, kCatchAbove, kCatchBelow, &floor,
                               nullptr) != 0 ||
      at.y > floor + kCatchReach) {
    return false;
  }
  EnemyObject* e = enemy_of(o);
  motion_start(o, motion, 0, 0, kModeRoot);
  // The enemy's own position, not the joint, is set to the floor's height.
  o->position.y = floor;
  e->act_index = act_index;
  e->chain_index = get_up;
  caught(o);
  return true;
}

void start(GameObject* o, const ActBlownLedge* r) {
  EnemyObject* e = enemy_of(o);
  motion_start(o, r->blown_motion, 0, 0, kModeRoot);
  e->hit_state |= kHsBlown;
  e->hit_stop = hit_stun(o);
  e->busy = 1;
  e->turn_count = act::lying_time(r->lying_frames);
  // The floor probe stays off and the posture held for the whole flight; caught undoes both, along
  // with the missing shadow.
  e->coll_flags |= act::kCollNoFloor;
  e->act_index = r->act_index_a;
  e->target_level = act::kTargetOffFeet;
  posture_hold(o, true);
  o->flags &= uint16_t(~kObjCastsShadow);
  e->no_hit_frames = kNoHitFlying;
  const int32_t to = act::angle_to_attacker(o);
  // An attacker ahead is faced and one behind is turned away from, so the enemy ends up exactly in
  // line with the attacker either way.
  act::face(o, act::attacker_ahead(o) ? to : to + kHalfTurn);
  o->step = act::dissolve_at_once(o) ? kDissolve : kFlying;
}

// Measures how far joint A moved in x and z since the last frame, and hands that on as the push
// velocity when the falling motion ends. A joint that went from x 100 to 104 gives a push of 4 per
// frame, so the drift goes on without a break.
void falling(GameObject* o, const ActBlownLedge* r) {
  EnemyObject* e = enemy_of(o);
  Vec4 at = kept_joint(o);
  joint_world(o, r->joint_a, &at);
  // Must be taken before the kept position is overwritten, or the movement would come out as 0.
  const Vec4 moved{at.x - kept_joint(o).x, 0.0f, at.z - kept_joint(o).z, 0.0f};
  kept_joint(o) = at;
  if (motion_advance(o)) {
    e->hit_state |= kHsFalling;
    e->push_velocity = moved;
    // No deceleration: the push keeps its speed for its 30 frames, which are also the time left to
    // meet a wall or floor.
    e->push_decel = Vec4{0, 0, 0, 0};
    e->push_hold = 1;
    e->push_frames = kFallFrames;
    o->step = kPushed;
  }
  enemy_hit_state_by_motion(o, 0);
}

int32_t in_the_air(GameObject* o, const ActBlownLedge* r) {
  EnemyObject* e = enemy_of(o);
  e->no_hit_frames = kNoHitFlying;
  // Tested before the step's own work in all three air steps. The wall comes first, and when it is
  // hit the floor is not tried on that frame.
  if (enemy_wall_hit(o, r) != 0 || enemy_ledge_catch(o, r) != 0) {
    // Without this the push given at the end of the fall could carry the enemy on after it was
    // caught.
    obj_push_stop(o);
    o->step = kCaught;
    return 0;
  }
  switch (o->step) {
    case kFlying:
      if (motion_advance(o)) {
        motion_start(o, r->falling_motion, 0, 0, kModeRoot);
        // Gives the first falling frame a fresh position to measure from; destination may still
        // hold an unrelated point.
        joint_world(o, r->joint_a, &kept_joint(o));
        o->step = kFalling;
      }
      return 0;
    case kFalling:
      falling(o, r);
      return 0;
    default:
      motion_advance(o);
      if (e->push_frames != 0) return 0;
      return act::death_path(o);
  }
}

// Plays the wall or landing motion to its end before hp is looked at, so a dead enemy still
// finishes its impact. A survivor is set on the floor if one is in reach, and otherwise keeps its
// height.
int32_t landed(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  const bool ended = motion_advance(o);
  enemy_hit_state_by_motion(o, 0);
  if (!ended) return 0;
  if (e->hp < 0) return act::death_path(o);
  float floor = 0.0f;
  if (collision_floor_in_reach(collision_world_get(), o->position, kLandAbove, kLandBelow, &floor,
                               nullptr) == 0) {
    o->position.y = floor;
  }
  lie_down(e);
  o->step = kLying;
  return 0;
}

}  // namespace

int32_t enemy_act_blown_ledge(GameObject* o, const ActBlownLedge* r) {
  switch (o->step) {
    case kStart:
      start(o, r);
      return 0;
    case kFlying:
    case kFalling:
    case kPushed:
      return in_the_air(o, r);
    case kCaught:
      return landed(o);
    case kLying:
      enemy_hit_state_by_motion(o, 1);
      if (lie_until_up(o, kGetUpBlend)) o->step = kRising;
      return 0;
    case kRising:
      return get_up_step(o);
    case kDissolve:
      return fade_out(o, r->falling_motion, 0);
    default:
      return body_end(o);
  }
}

// Like a catch, it must leave the get-up motion in chain_index, because lie_until_up starts
// whatever is stored there.
int32_t enemy_wall_hit(GameObject* o, const ActBlownLedge* r) {
  if (r->wall_act_index == kNoWall || !wall_contact(o)) return 0;
  EnemyObject* e = enemy_of(o);
  motion_start(o, r->wall_motion, 0, 0, kModeRoot);
  e->act_index = r->wall_act_index;
  e->chain_index = r->wall_get_up_motion;
  caught(o);
  wall_challenge(o);
  return 1;
}

// Joint A is tried first, so it decides the motion and act index when both joints are near a
// floor.
int32_t enemy_ledge_catch(GameObject* o, const ActBlownLedge* r) {
  if (catch_with(o, r->joint_a, r->landing_motion_a, r->act_index_a, r->get_up_motion_a)) return 2;
  if (catch_with(o, r->joint_b, r->landing_motion_b, r->act_index_b, r->get_up_motion_b)) return 3;
  return 0;
}
