/*
 * Holds the building blocks the special steps put together: the start of a death, a joint taken
 * out of the skeleton, the dissolve, and the way from lying to standing. The helpers keep no state
 * of their own; what must last between frames lies in the object, above all in turn_count,
 * chain_index and the dispose block. A joint is first cut loose, then posed and moved through its
 * local matrix. After a flight, lie_down comes first, then lie_until_up until it is true, then
 * get_up_step until it answers non-zero.
 */
#include "game/enemy/core/enemy_special_common.h"

#include "base/calc.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "game/effect/effect_services.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_player.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_motion.h"
#include "game/enemy/core/enemy_seams.h"
#include "game/object/collision_probe.h"
#include "game/object/obj_vertex_copy.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"

namespace special {

namespace {

constexpr uint8_t kAnyKind = 0xfe;
constexpr uint32_t kFewAlive = 3;
constexpr uint32_t kHitFlagWallChallenge = 0x1000;
constexpr uint8_t kChallengeWall = 14;
constexpr int16_t kFadeStepLate = 5;

}  // namespace

void near_detail(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // lod holds 0 while obj_lod_set runs and is left at -1 afterwards, so the order of these three
  // lines matters.
  e->lod = 0;
  obj_lod_set(o, 0);
  e->lod = -1;
}

// The vertex copy is asked for last, so on false the enemy is already in its death motion, busy
// and without a shadow; the caller has to end the body itself.
bool death_begin(GameObject* o, uint32_t motion, uint32_t blend, uint32_t frame) {
  motion_start(o, motion, blend, frame, kModeRoot);
  enemy_death_start(o);
  near_detail(o);
  o->flags &= uint16_t(~kObjCastsShadow);
  enemy_of(o)->busy = 1;
  return obj_vertex_copy_init(o) != 0;
}

void full_mesh(GameObject* o) {
  Model* m = o->model.get();
  if (m == nullptr) return;
  m->flags &= ~kModelFlagViewTest;
  model_set_detail_level(m, 0);
}

ModelJoint* joint_of(GameObject* o, uint8_t joint) {
  Model* m = o->model.get();
  // Joint numbers come from records, so they are checked against the model: with 20 joints, 0 to
  // 19 pass and 20 gives null.
  if (m == nullptr || joint >= m->joint_count) return nullptr;
  return model_joint(m, joint);
}

ModelJoint* joint_cut_loose(GameObject* o, uint8_t joint) {
  ModelJoint* j = joint_of(o, joint);
  if (j == nullptr) return nullptr;
  // With the identity as parent the local matrix is also the world matrix, which lets callers move
  // the joint in world coordinates.
  j->parent_matrix = emu::to_addr(&o->model.get()->identity);
  j->local.row[3] = Vec4{o->position.x, o->position.y, o->position.z, 1.0f};
  j->flags |= kJointNotBlended;
  return j;
}

Vec4& joint_position(ModelJoint* j) { return j->local.row[3]; }

void joint_pose(ModelJoint* j, int32_t pitch, int32_t yaw) {
  // The position shares the matrix with the rotation, so it is saved and put back around the
  // rebuild.
  const Vec4 at = j->local.row[3];
  calc_rot_matrix_xy(j->local, pitch, yaw);
  j->local.row[3] = at;
}

void joint_attach(GameObject* o, uint8_t joint, uint8_t to) {
  Model* m = o->model.get();
  if (m == nullptr) return;
  model_joint_attach(m, joint, m, to, 0.0f, 0.0f, 0.0f);
}

}  // namespace special

void enemy_part_row_weight(GameObject* o, uint8_t row, uint8_t value_a, uint8_t) {
  // The second value means nothing to the model; the first is only shown in the debug output.
  if (Model* m = o->model.get()) model_check_colour_weights(m, row, value_a);
}

namespace special {

void part_rows(GameObject* o, const DeathPartRow& a, const DeathPartRow& b) {
  for (const DeathPartRow* r : {&a, &b}) {
    if (r->row != kNoRow) enemy_part_row_weight(o, r->row, r->values[0], r->values[1]);
  }
}

void posture_hold(GameObject* o, bool on) {
  MotionController* c = act::controller(o);
  if (c == nullptr) return;
  if (on) {
    motion_posture_hold(c);
  } else {
    motion_posture_reset(c);
  }
}

bool wall_contact(GameObject* o) {
  return collision_wall_contact(enemy_of(o)->body.get()) != 0;
}

void wall_challenge(GameObject* o) {
  if (!challenge_running() || hit_source(o) != kHitFromPlayer) return;
  if (hit_flags(o) & kHitFlagWallChallenge) enemy_challenge_trigger(o, kChallengeWall);
}

int32_t fade_out(GameObject* o, uint32_t next_motion, uint32_t blend) {
  // Disposal runs before the motion, so on the frame it is done the body ends and no further
  // motion is started.
  if (enemy_dispose_step(o) != 0) return body_end(o);
  // The faster fade tells that the next motion has taken over.
  const bool next = fade_step(o) == kFadeStepLate;
  // The motion is advanced on every frame, but its end counts only once: after the change param_a
  // holds the late fade step, next is true and the motion is not restarted.
  if (motion_advance(o) && !next) {
    motion_start(o, next_motion, blend, 0, kModeRoot);
    o->dispose.param_a = uint16_t(kFadeStepLate);
  }
  return 0;
}

void lie_down(EnemyObject* e) {
  e->hit_state &= ~act::kHsOffGround;
  e->no_hit_frames = 0;
}

bool lie_until_up(GameObject* o, uint32_t blend) {
  EnemyObject* e = enemy_of(o);
  // Counted down before the test: a count of 3 lies for two calls and gets up on the third, while
  // 1 or less gets up on the first.
  if (--e->turn_count > 0) return false;
  motion_start(o, e->chain_index, blend, 0, kModeRoot);
  return true;
}

int32_t get_up_step(GameObject* o) {
  enemy_hit_state_by_motion(o, 1);
  if (!motion_advance(o)) return 0;
  return act::finish(enemy_of(o));
}

void trail(GameObject* o, uint32_t code) { fx05_spawn_on_object(o, code, o->angles.y); }
void impact(GameObject* o, uint32_t code) { fx05_spawn_on_hit(o, nullptr, code); }
void shake() { enemy_shake_request(0, 0, 640, 6); }

bool few_alive() { return obj_count(2, kAnyKind, kAnyKind) < kFewAlive; }

}  // namespace special

