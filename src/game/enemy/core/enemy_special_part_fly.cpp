// The death in which a body part flies off, swings, bounces on the floor and settles.
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_special_common.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/obj_vertex_copy.h"
#include "game/object/object_manager.h"

namespace {

using namespace special;

constexpr uint32_t kTrailA1 = 0x8988880;
constexpr uint32_t kTrailFlying = 0x8988280;
constexpr uint32_t kImpactLast = 0x89b8280;
constexpr uint32_t kImpactBounce = 0x89d8280;
constexpr int16_t kSwingSpeed = -70;
constexpr uint8_t kBounces = 2;
constexpr float kSettledSwing = 0.7f;
constexpr uint8_t kFreeFallFrames = 40;

enum : uint8_t { kStart, kCut, kFlying, kSettle, kEnd, kFreeFall };

// Only a hit from the player turns the enemy to face them. When death_begin fails, step is not
// moved on to kCut; nothing is returned here, so the caller reads o->routine to learn whether the
// action has ended.
void start(GameObject* o, const ActPartFlyDeath* r) {
  if (hit_source(o) == kHitFromPlayer) {
    if (const GameObject* p = obj_player()) {
      obj_set_yaw_matrix(o, obj_angle_to_point(o, p->position.x, p->position.z));
    }
  }
  if (!death_begin(o, r->motion, 0, r->start_frame)) {
    body_end(o);
    return;
  }
  full_mesh(o);
  o->step = kCut;
}

// Tried again on each call until obj_vertex_copy_flip succeeds, because the joints are cut only
// after that. It then sets the launch speed and the counters that fly and trails depend on.
void cut(GameObject* o, const ActPartFlyDeath* r) {
  EnemyObject* e = enemy_of(o);
  if (obj_vertex_copy_flip(o) == 0) return;
  joint_cut_loose(o, r->flying_joint);
  joint_attach(o, r->attached_joint, r->flying_joint);
  Vec4 v{0, 0, 0, 0};
  // The sideways speed is random: a draw of 0.25 gives 10 * 0.25 - 5 = -2.5. The -10 along z is
  // fixed, and both are turned by the yaw.
  obj_offset_rotated(v, Vec4{float(10.0 * rand_real2() - 5.0), 0.0f, -10.0f, 0.0f}, o->angles.y);
  e->move_vel = Vec4{v.x, r->vertical_speed, v.z, 0.0f};
  e->move_accel = Vec4{0.0f, r->vertical_accel, 0.0f, 0.0f};
  e->turn_count = 0;
  e->turn_angle = kSwingSpeed;
  e->death_counter = 0;
  e->bounce_count = kBounces;
  part_rows(o, r->row_a, r->row_b);
  motion_advance(o);
  motion_advance(o);
  o->step = kFlying;
}

// Works in a cycle of four calls, the last two of which draw only while few_alive() holds. A
// counter of 6 gives 6 & 3 = 2, the first row joint's optional trail.
void trails(GameObject* o, const ActPartFlyDeath* r) {
  EnemyObject* e = enemy_of(o);
  const uint8_t a1 = r->row_a.values[0];
  switch (e->death_counter & 3) {
    case 0:
      trail(o, at_joint(kTrailA1, a1));
      break;
    case 1:
      trail(o, at_joint(kTrailFlying, r->flying_joint));
      break;
    case 2:
      if (few_alive()) trail(o, at_joint(kTrailA1, a1));
      break;
    default:
      if (few_alive()) trail(o, at_joint(kTrailFlying, r->flying_joint));
      break;
  }
  ++e->death_counter;
}

// The cast drops the fraction: -49 becomes -34.3 and is stored as -34.
void slow_swing(EnemyObject* e) { e->turn_angle = int16_t(float(e->turn_angle) * kSettledSwing); }

// The code from enemy_part_bounce picks the next step. With bounce_count starting at 2, the first
// contact bounces and the second settles the part, while -1 settles it whatever the count.
void fly(GameObject* o, const ActPartFlyDeath* r, ModelJoint* j) {
  EnemyObject* e = enemy_of(o);
  const uint8_t a1 = r->row_a.values[0], a2 = r->row_a.values[1];
  trails(o, r);
  const int32_t code = enemy_part_bounce(&joint_position(j), &e->move_vel, &e->move_accel, 1);
  switch (code) {
    case 0:
      enemy_swing_step(o, 0);
      break;
    case 1:
    case 2:
      shake();
      if (--e->bounce_count == 0) {
        o->step = kSettle;
        impact(o, at_joint(kImpactLast, a2));
        if (code == 2) slow_swing(e);
      } else {
        impact(o, at_joint(kImpactBounce, a1));
        if (code == 2) enemy_swing_step(o, 1);
      }
      break;
    case -1:
      o->step = kSettle;
      slow_swing(e);
      impact(o, at_joint(kImpactLast, a1));
      impact(o, at_joint(kImpactLast, a2));
      break;
    default:
      o->step = kFreeFall;
      // The counter that picked the trails now becomes the countdown of free_fall, so it has to be
      // set again here.
      e->death_counter = kFreeFallFrames;
      break;
  }
}

// The position takes the old velocity before the acceleration is added. A counter of 40 reaches 0
// on the fortieth call, and the body is ended on the call after.
void free_fall(GameObject* o, ModelJoint* j) {
  EnemyObject* e = enemy_of(o);
  Vec4& p = joint_position(j);
  p.x += e->move_vel.x;
  p.y += e->move_vel.y;
  p.z += e->move_vel.z;
  e->move_vel.x += e->move_accel.x;
  e->move_vel.y += e->move_accel.y;
  e->move_vel.z += e->move_accel.z;
  if (e->death_counter > 0) --e->death_counter;
  if (e->death_counter == 0) o->step = kEnd;
}

}  // namespace

int32_t enemy_act_part_fly_death(GameObject* o, const ActPartFlyDeath* r) {
  EnemyObject* e = enemy_of(o);
  e->no_hit_frames = kNoHitSpecial;
  if (o->step == kStart) {
    start(o, r);
    return o->routine == kRoutineEnd ? 1 : 0;
  }
  if (o->step == kCut) {
    cut(o, r);
    return 0;
  }
  ModelJoint* j = joint_of(o, r->flying_joint);
  if (j == nullptr || o->step == kEnd) return body_end(o);
  switch (o->step) {
    case kFlying:
      fly(o, r, j);
      break;
    case kSettle:
      if (enemy_swing_step(o, 0) != 0) o->step = kEnd;
      break;
    case kFreeFall:
      free_fall(o, j);
      break;
    default:
      return body_end(o);
  }
  joint_pose(j, e->turn_count + r->pitch_offset, o->angles.y);
  return 0;
}
