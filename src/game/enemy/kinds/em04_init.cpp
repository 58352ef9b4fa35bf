// em04's set-up, the readings its files share, its draw hook and its breath effects.
#include <cstring>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "game/effect/effect_services.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/kinds/em04_internal.h"
#include "game/enemy/core/kind_setup.h"
#include "class/c_model_ops.h"
#include "class/c_system.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_sphere.h"
#include "game/object/collision_world.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_code.h"

namespace {

constexpr uint16_t kObjStepsAlways = 0x4;
constexpr uint16_t kObjShadow = 0x40, kObjShown = 0x42;
constexpr uint16_t kJointTranslation = 0x8000;
constexpr uint32_t kHsHidden = 0x2;
constexpr uint32_t kCollHidden = 0x3;
constexpr uint8_t kHitFx[4] = {40, 12, 12, 10};
constexpr uint32_t kGuardMarks = 0x18;
constexpr uint32_t kMotionGuard = 0x10000000;
constexpr int32_t kGuardWindow = 568;

// The kind's block and the collision body, in the enemy's extra work.
constexpr uint32_t kBodyOffset = 16;
// The work block and the collision body share extra_work, the body starting at byte 16; a larger
// Em04Work would run into it. The present fields take 8.
static_assert(sizeof(Em04Work) <= kBodyOffset);

constexpr KindMotionBinding kBinding{0xffe0f, 0x1ff, 0, 0xfffffe01, 3};
constexpr KindBody kBody{kBodyOffset, 50.0f, 150.0f, -50.0f, 170.0f, -200.0f,
                         0x1f001100, 40.0f, 170.0f};
constexpr KindVolume kVolumes[2] = {
    {0, {0.0f, -35.0f, 0.0f, 1.0f}, 25.0f, 0},
    {10, {0.0f, 0.0f, 8.0f, 1.0f}, 25.0f, 0x80000000},
};
constexpr uint32_t kSideJointA = 30, kSideJointB = 32;
constexpr int16_t kSideYawA = 0xc00, kSideYawB = 0x400;

// The body's sphere again, its centre 15 ahead of the root in the model's frame.
void sphere_centre(EnemyObject* e) {
  // Clears the spheres already there and leaves this one, so it must run after kind_body_setup.
  // Without a model or joints it returns before the clear and the earlier ones stay.
  const Model* m = e->model.get();
  if (m == nullptr || m->joint_count == 0) return;
  collision_spheres_clear(e);
  Vec4 size{40.0f, 170.0f, 0.0f, 1.0f};
  const Vec4 offset{0.0f, 0.0f, 15.0f, 1.0f};
  collision_sphere_add(e, &size, model_world_matrix(m, 0), &offset);
}

void joint_yaw(EnemyObject* e, uint32_t j, int16_t yaw) {
  Model* m = e->model.get();
  if (m == nullptr || j >= m->joint_count) return;
  ModelJoint* joint = model_joint(m, j);
  joint->angles[1] = yaw;
  // The translation row is put back after the rotation is rebuilt, so the joint turns where it is.
  const Vec4 t = joint->local.row[3];
  calc_rot_matrix_xyz(joint->local, AngleVec{joint->angles[0], joint->angles[1], joint->angles[2]});
  joint->local.row[3] = t;
}

// The breath effects' particles.
constexpr uint32_t kPuffColour = 0x7f3080ff, kStreamColour = 0x7f4080ff;
constexpr uint32_t kFxCategory = 0x40000;
constexpr uint16_t kOwnerGoing = 0x18;
constexpr uint32_t kMotionBreath = 0x80;
constexpr float kPuffSide = 80.0f, kStreamSide = 50.0f;
constexpr uint32_t kPuffJointA = 15, kPuffJointB = 19;

// The points `side` to either side of the two joints, across the owner's yaw.
void side_points(GameObject* o, float side, Vec4* a, Vec4* b) {
  *a = kind_joint_at(o, kPuffJointA);
  *b = kind_joint_at(o, kPuffJointB);
  obj_offset_rotated(*a, Vec4{side, 0.0f, 0.0f, 1.0f}, o->angles.y);
  obj_offset_rotated(*b, Vec4{-side, 0.0f, 0.0f, 1.0f}, o->angles.y);
}

void burst(const Vec4& at, uint32_t colour, uint32_t count, const Vec4& drift, int16_t yaw,
           float speed) {
  // The shifts bind before the ors, and count fills the low 16 bits: 23 gives 0x08010017. The yaw
  // goes in the high half of its word, so -1024 becomes 0x0c000000.
  const uint32_t counts = count | 1u << 16 | 8u << 24;
  const uint32_t angles = uint32_t(uint16_t(yaw & 0xfff)) << 16;
  fx00_spawn_burst(at, drift, kFxCategory, colour, counts, 0x00ff00ff, angles, 0, speed, 0.0f);
}

// Makes one burst of 20 to 27 particles midway between the two side points, then marks the effect
// to end.
void puff(EffectInstance* fx, GameObject* owner) {
  Vec4 a, b;
  side_points(owner, kPuffSide, &a, &b);
  const Vec4 mid{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f, 1.0f};
  const uint32_t n = 20 + (em04::rnd() & 7);
  burst(mid, kPuffColour, n, Vec4{0.0f, -0.4f, 0.0f, 0.0f}, owner->angles.y, 2.0f);
  fx->flags |= kEffectKillAfter;
}

// Runs until the motion shows its breath flag again: state[0] marks that it has gone off.
void stream(EffectInstance* fx, GameObject* owner) {
  // em04_act_rise makes the effect while the flag is showing, so that first showing must not end
  // it; state[0] is set only once the flag has gone off.
  const bool flag = (act::motion_keys(owner) & kMotionBreath) != 0;
  if (!flag) fx->state[0] = 1;
  if (flag && fx->state[0] != 0) {
    fx->flags |= kEffectKillAfter;
    return;
  }
  Vec4 a, b;
  side_points(owner, kStreamSide, &a, &b);
  uint32_t& word = g_System.fast_random[2];
  for (const Vec4* at : {&a, &b}) {
    const float size = frand_value(frand_step(word));
    // A size of 0.6 gives 2 + 2 = 4 particles. The speed is read from the same random word without
    // another step.
    const uint32_t n = 2 + uint32_t(size * 4.0f);
    burst(*at, kStreamColour, n, Vec4{0.0f, -0.2f, 0.0f, 0.0f}, owner->angles.y,
          1.0f + frand_value(word, 14) * 2.0f);
  }
}

}  // namespace

namespace em04 {

uint32_t rnd() { return rand_int32(); }


Vec4 model_root(GameObject* t) { return kind_joint_at(t, 0); }

// The collision call gives 0 for a floor found. With no collision world the answer is false, which
// snap_to_floor and fall() treat like a missing floor.
bool floor_under(const Vec4& at, float above, float below, float* floor) {
  CollisionWorld* world = collision_world_get();
  return world != nullptr &&
         collision_floor_in_reach(world, at, above, below, floor, nullptr) == 0;
}

void show(EnemyObject* e, bool shown) {
  if (shown)
    e->flags |= kObjShown;
  else
    e->flags &= uint16_t(~kObjShown);
}

// Counterpart of in_play, which must undo each bit set here. Drawing is separate, in show(), so an
// enemy can be out of play and still seen, as in the burrow.
void out_of_play(EnemyObject* e) {
  e->hit_state |= kHsHidden;
  e->coll_flags |= kCollHidden;
  e->body_flags |= act::kBodyNoPush;
  e->target_level = 0;
  e->no_hit_frames = act::kNeverHit;
  act::shape_lying(e, 0);
}

void in_play(EnemyObject* e) {
  e->hit_state &= ~kHsHidden;
  e->coll_flags &= ~kCollHidden;
  e->body_flags &= ~act::kBodyNoPush;
  e->no_hit_frames = 0;
  e->target_level = act::kTargetStanding;
  act::shape_standing(e, 10);
  // Thinking is turned off in em04_init and comes on here, once the enemy is in play.
  enemy_think_set(e, 1);
}

int32_t turn_sign(GameObject* o) { return obj_turn_step(o, enemy_of(o)->target_angle, 1); }
// True when the target lies outside the window to either side. With 4096 units to a turn, 568 is
// about 50 degrees.
bool off_facing(GameObject* o, int32_t window) {
  return obj_turn_step(o, enemy_of(o)->target_angle, window) != 0;
}

}  // namespace em04

// The class is checked before the object is treated as an enemy. The result is also null while
// kind_work is unset, so callers need a fallback.
Em04Work* em04_work(GameObject* o) {
  if (o == nullptr || o->class_id != 2) return nullptr;
  return emu::cptr<Em04Work>(enemy_of(o)->kind_work).get();
}

void em04_init(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  e->flags |= kObjStepsAlways;
  e->hit_state = 0;
  e->target_level = 0;
  e->frame_hook = obj_code_register(em04_draw);
  kind_bind_motion(e, kBinding);
  kind_body_setup(e, kBody);
  sphere_centre(e);
  enemy_shapes_set(e->kind, 40.0f, 170.0f, 5.0f, 30.0f);
  kind_volumes_setup(e, kVolumes, 2);
  joint_yaw(e, kSideJointA, kSideYawA);
  joint_yaw(e, kSideJointB, kSideYawB);
  std::memcpy(e->effect_params, kHitFx, sizeof(kHitFx));
  // Without extra work the enemy still runs: the goal turns keep the present yaw, the leaps use
  // row 0, and surfacing goes from level 0 to 1 at the landing with no fade.
  if (uint8_t* extra = e->extra_work.get()) {
    e->kind_work = emu::to_addr(extra);
    *em04_work(e) = Em04Work{};
  }
  e->busy = 0;
  enemy_think_set(e, 0);
}

void em04_draw(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // Any nonzero count disables the hit volumes and skips the guard marks. Otherwise the strong
  // kind is marked only while the target is within 568 units of its facing and the motion carries
  // the guard key. The update comes last, after this frame's choice is made.
  if (e->no_hit_frames != 0) {
    hit_volume_disable_all(e);
  } else {
    hit_volume_enable_all(e);
    if (em04::strong(e)) {
      if (!em04::off_facing(e, kGuardWindow) && (act::motion_keys(e) & kMotionGuard))
        hit_volume_set_flags(e, kGuardMarks);
      else
        hit_volume_clear_flags(e, kGuardMarks);
    }
  }
  hit_volume_update(e);
}

void em04_fx_update(EffectInstance* fx) {
  GameObject* owner = fx->owner.get();
  if (owner == nullptr || (owner->flags & kOwnerGoing)) {
    fx->flags |= kEffectKillAfter;
    return;
  }
  // The top byte of the id picks the effect: 0 is the puff and anything else the stream, such as
  // the 0x01ff0000 that em04_act_rise creates.
  if ((fx->id >> 24) == 0)
    puff(fx, owner);
  else
    stream(fx, owner);
}
