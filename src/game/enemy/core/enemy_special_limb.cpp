// The death in which a limb is cut off: it falls turning, lands and rolls onto its side while
// the body dissolves, or stays for routine 2 to dissolve when the effects option is on.
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_special_common.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/obj_vertex_copy.h"

namespace {

using namespace special;

constexpr uint32_t kTrailFlying = 0x8988280, kTrailA1 = 0x8988880, kImpact = 0x89b8280;
constexpr uint32_t kKindSmall = 0x8;
constexpr int16_t kPitchUp = 4095, kPitchFlat = 2048, kPitchSide = 3072, kPitchStep = 50;
constexpr int16_t kEffectEvery = 3;
constexpr float kAccel = -0.49f;
constexpr float kOptionLift = 50.0f, kRestHeight = 15.0f;

enum : uint8_t { kStart, kCut, kFalling, kLanding, kEnd };

void start(GameObject* o, const ActLimbDeath* r) {
  obj_set_yaw_matrix(o, (o->angles.y + kHalfTurn) & 0xfff);
  // Without a private vertex copy the limb cannot be parted from the body, so the death ends here.
  if (!death_begin(o, r->motion, 0, 0)) {
    body_end(o);
    return;
  }
  full_mesh(o);
  // Only without the effects option does the fade start now; the disposal call at the end of the
  // step depends on the same option.
  if (!enemy_option_finish_effect()) {
    fade_count_set(o, 0);
    o->dispose.param_a = 1;  // fade_step
  }
  o->step = kCut;
}

void cut(GameObject* o, const ActLimbDeath* r) {
  EnemyObject* e = enemy_of(o);
  // While the flip answers 0 the step stays at kCut, and the whole cut is tried again on the next
  // frame.
  if (obj_vertex_copy_flip(o) == 0) return;
  if (ModelJoint* j = joint_cut_loose(o, r->flying_joint)) joint_pose(j, 0, o->angles.y);
  joint_attach(o, r->attached_joint, r->flying_joint);
  const bool small = (e->kind_flags & kKindSmall) != 0;
  Vec4 v{0, 0, 0, 0};
  // The sideways speed is given relative to the body and turned by its yaw; the upward speed is
  // set directly below.
  obj_offset_rotated(v, small ? Vec4{2, 0, -4, 0} : Vec4{5, 0, -8, 0}, o->angles.y);
  e->move_vel = Vec4{v.x, small ? 3.2f : 7.5f, v.z, 0};
  e->move_accel = Vec4{0, kAccel, 0, 0};
  // From here turn_count is the limb's pitch and turn_angle the countdown to the next trail
  // effect.
  e->turn_count = kPitchUp;
  e->turn_angle = kEffectEvery;
  part_rows(o, r->row_a, r->row_b);
  motion_advance(o);
  o->step = kFalling;
}

// The floor under the joint (raised with the effects option); false when there is none.
bool floor_under(const Vec4& at, float* floor) {
  if (collision_ground_height(collision_world_get(), at, floor, nullptr) != 0) return false;
  if (enemy_option_finish_effect()) *floor += kOptionLift;
  return true;
}

// The pitch drops by 50 a frame from 4095 until it is no longer above 2048, which takes 41 frames
// and stops at 2045. Speed changes before height, so a small limb rises 2.71 on its first frame,
// not 3.2.
void fall(GameObject* o, const ActLimbDeath* r, Vec4& p) {
  EnemyObject* e = enemy_of(o);
  const bool effects = enemy_option_finish_effect();
  if (e->turn_count > kPitchFlat) e->turn_count = int16_t(e->turn_count - kPitchStep);
  e->move_vel.y += e->move_accel.y;
  p.y += e->move_vel.y;
  float floor = 0.0f;
  if (!floor_under(p, &floor)) {
    o->step = kEnd;  // nothing to land on: the limb is not followed into the void
    return;
  }
  if (p.y < floor) {
    p.y = floor;
    o->step = kLanding;
  }
  p.x += e->move_vel.x;
  p.z += e->move_vel.z;
  if (--e->turn_angle <= 0) {
    // The first trail comes after three frames and later ones every four, since the count restarts
    // at 4.
    e->turn_angle = kEffectEvery + 1;
    if (effects) {
      trail(o, at_joint(kTrailFlying, r->flying_joint));
      trail(o, at_joint(kTrailA1, r->row_a.values[0]));
    }
  }
}

// First rolls the limb, then lowers it. A pitch of 2045 climbs by 50 a frame and is held at 3072
// after 21 frames; one still above 3072 after a short fall is kept, and the lowering starts at
// once.
void land(GameObject* o, const ActLimbDeath* r, Vec4& p) {
  EnemyObject* e = enemy_of(o);
  if (e->turn_count < kPitchSide) {
    e->turn_count =
        int16_t(e->turn_count + kPitchStep > kPitchSide ? kPitchSide : e->turn_count + kPitchStep);
    return;
  }
  float floor = 0.0f;
  // With no floor the limb's own height stands in for it, so the test below fails and the landing
  // finishes on this frame.
  if (collision_ground_height(collision_world_get(), p, &floor, nullptr) != 0) floor = p.y;
  // Half the speed of impact, whatever its sign: a limb that landed at -10 sinks 5 a frame. This
  // floor is not raised, so with the effects option the limb still has 35 units to go, from 50
  // down to 15.
  const float sink = e->move_vel.y < 0 ? -e->move_vel.y * 0.5f : e->move_vel.y * 0.5f;
  if (p.y - sink > floor + kRestHeight) {
    p.y -= sink;
    return;
  }
  p.y = floor + kRestHeight;
  o->step = kEnd;
  if (enemy_option_finish_effect()) {
    impact(o, at_joint(kImpact, r->row_a.values[0]));
    impact(o, at_joint(kImpact, r->row_a.values[1]));
  }
  motion_start(o, r->landing_motion, 15, 0, kModeNoRoot);
}

}  // namespace

int32_t enemy_act_limb_death(GameObject* o, const ActLimbDeath* r) {
  EnemyObject* e = enemy_of(o);
  e->no_hit_frames = kNoHitSpecial;
  if (o->step == kStart) {
    start(o, r);
    // start returns nothing; a body it had to end is recognised by its routine.
    return o->routine == kRoutineEnd ? 1 : 0;
  }
  if (o->step == kCut) {
    cut(o, r);
    return 0;
  }
  ModelJoint* j = joint_of(o, r->flying_joint);
  // kEnd is handled on the call after it was set, so the limb's last position is still posed once.
  if (j == nullptr || o->step >= kEnd) return body_end(o);
  if (o->step == kFalling) {
    fall(o, r, joint_position(j));
  } else {
    land(o, r, joint_position(j));
  }
  joint_pose(j, e->turn_count, o->angles.y);
  // Without the effects option the body dissolves while the limb falls.
  if (!enemy_option_finish_effect() && enemy_dispose_step(o) != 0) return body_end(o);
  return 0;
}
