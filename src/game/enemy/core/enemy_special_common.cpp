#include "game/enemy/core/enemy_special_common.h"

#include "base/calc.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "game/effect/effect_services.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_motion.h"
#include "game/enemy/core/enemy_seams.h"
#include "game/object/obj_vertex_copy.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"

namespace special {

namespace {

constexpr uint8_t kLayered = 1;
constexpr uint32_t kBankShift = 8;
constexpr uint8_t kAnyKind = 0xfe;
constexpr uint32_t kFewAlive = 3;

MotionController* controller(GameObject* o) { return o->motion_links.motion_current.get(); }

MotionControllerLayers* layers_of(MotionController* c) {
  return c != nullptr && c->kind == kLayered ? static_cast<MotionControllerLayers*>(c) : nullptr;
}

}  // namespace

bool motion_start(GameObject* o, uint32_t word, uint32_t blend, uint32_t frame, uint32_t mode) {
  MotionController* c = controller(o);
  if (c == nullptr) return false;
  const uint32_t bank = c->motion_bank[(word >> kBankShift) & 3];
  return motion_ops(c).start(c, bank, motion_code(word, blend, frame), mode) != 0;
}

bool motion_advance(GameObject* o) {
  MotionController* c = controller(o);
  if (c == nullptr) return true;
  return (motion_ops(c).keep(c, 0) & 1u) != 0;
}

int32_t motion_frame(GameObject* o) {
  MotionController* c = controller(o);
  if (c == nullptr) return 0;
  if (MotionControllerLayers* l = layers_of(c)) return motion_get_frame(l, 0);
  return c->frame;
}

uint32_t motion_keys(GameObject* o) { return enemy_motion_flags(controller(o)); }

void near_detail(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  e->lod = 0;
  obj_lod_set(o, 0);
  e->lod = -1;
}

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

int32_t body_end(GameObject* o) {
  o->routine = kRoutineEnd;
  enemy_state_set(o, 0);
  return 1;
}

ModelJoint* joint_of(GameObject* o, uint8_t joint) {
  Model* m = o->model.get();
  if (m == nullptr || joint >= m->joint_count) return nullptr;
  return model_joint(m, joint);
}

ModelJoint* joint_cut_loose(GameObject* o, uint8_t joint) {
  ModelJoint* j = joint_of(o, joint);
  if (j == nullptr) return nullptr;
  j->parent_matrix = emu::to_addr(&o->model.get()->identity);
  j->local.row[3] = Vec4{o->position.x, o->position.y, o->position.z, 1.0f};
  j->flags |= kJointNotBlended;
  return j;
}

Vec4& joint_position(ModelJoint* j) { return j->local.row[3]; }

void joint_pose(ModelJoint* j, int32_t pitch, int32_t yaw) {
  const Vec4 at = j->local.row[3];
  calc_rot_matrix_xy(j->local, pitch, yaw);
  j->local.row[3] = at;
}

void joint_attach(GameObject* o, uint8_t joint, uint8_t to) {
  Model* m = o->model.get();
  if (m == nullptr) return;
  model_joint_attach(m, joint, m, to, 0.0f, 0.0f, 0.0f);
}

void part_rows(GameObject* o, const DeathPartRow& a, const DeathPartRow& b) {
  for (const DeathPartRow* r : {&a, &b}) {
    if (r->row != kNoRow) enemy_part_row_weight(o, r->row, r->values[0], r->values[1]);
  }
}

void trail(GameObject* o, uint32_t code) { fx05_spawn_on_object(o, code, o->angles.y); }
void impact(GameObject* o, uint32_t code) { fx05_spawn_on_hit(o, nullptr, code); }
void shake() { enemy_shake_request(0, 0, 640, 6); }

bool few_alive() { return obj_count(2, kAnyKind, kAnyKind) < kFewAlive; }

}  // namespace special

namespace special {

int32_t motion_length(GameObject* o) {
  MotionController* c = o->motion_links.motion_current.get();
  if (c == nullptr) return 0;
  if (c->kind == 1) return motion_get_end_frame(static_cast<MotionControllerLayers*>(c), 0);
  return c->last_frame;
}

}  // namespace special
