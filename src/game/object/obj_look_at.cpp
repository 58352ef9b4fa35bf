#include "game/object/obj_look_at.h"

#include <algorithm>

#include "class/c_model.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "game/effect/joint_position.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/object/object_step.h"
#include "sdk/vu0_math.h"

namespace {

// state word A: an event is running; aimed joints go back to the animation.
constexpr uint32_t kStateAEventRunning = 0x40000000;

// How far a frame's aim moves: toward a target ahead, along the joint when the target lies
// behind the reference, and back to the animated pose once no target is set.
constexpr float kTowardTarget = 0.15f;
constexpr float kTargetBehind = 0.1f;  // also the "behind" limit of D . F
constexpr float kRelax = 0.125f;
constexpr float kFrontLimit = 0.2f;
constexpr float kSwingLimit = 0.65f;
constexpr float kSettled = 0.9998f;

float dot3(const Vec4& a, const Vec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vec4 cross3(const Vec4& a, const Vec4& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

void add_scaled(Vec4& v, const Vec4& d, float s) { v.x += d.x * s, v.y += d.y * s, v.z += d.z * s; }

// v with length 1 (w = 0); a zero vector stays zero.
Vec4 unit(const Vec4& v) {
  Vec4 out{v.x, v.y, v.z, 0.0f};
  Vu0NormalizeVector(out, out);
  return out;
}

Mat4* skinning_matrices(Model* m) {
  return emu::to_ptr<Mat4>(m->buffer[g_System.buffer_index & 1].skinning);
}

const Mat4& parent_of(Model* m, uint32_t joint) {
  const ModelJoint* j = model_joint(m, joint);
  if (const Mat4* p = emu::to_ptr<Mat4>(j->parent_matrix)) return *p;
  return m->root;
}

// The model to aim with, when the block's joints lie inside it. The block keeps joint + 1, so an
// unset joint (0) turns into one far past the model's joints.
Model* aim_model(const GameObject* o) {
  Model* m = o->model.get();
  const LookAtBlock& la = o->look_at;
  if (model_world_matrix(m, la.aim_joint - 1u) == nullptr ||
      model_world_matrix(m, la.ref_joint - 1u) == nullptr)
    return nullptr;
  return m;
}

// Step 2: the frame's pull on the aim.
void pull(LookAtBlock& la, const Vec4& F, const Vec4& Z, const Vec4& D) {
  if (!la.first_frame)
    add_scaled(la.aim, Z, kRelax);
  else if (dot3(D, F) < kTargetBehind)
    add_scaled(la.aim, Z, kTargetBehind);
  else
    add_scaled(la.aim, D, kTowardTarget);
}

// Steps 3 and 4: in front of the reference joint, within its vertical swing.
void limit(LookAtBlock& la, const Vec4& F, const Vec4& U) {
  const float f = dot3(la.aim, F);
  if (f < kFrontLimit) add_scaled(la.aim, F, kFrontLimit - f);
  const float g = dot3(la.aim, U);
  const float h = std::max(f, kFrontLimit);
  if (g > kSwingLimit)
    add_scaled(la.aim, U, -(g - kSwingLimit));
  else if (g < -kSwingLimit * h)
    add_scaled(la.aim, U, -(g + kSwingLimit * h));
}

}  // namespace

void obj_look_at_set(GameObject* o, uint32_t aim_joint, uint32_t ref_joint, const Vec4& target) {
  Model* m = o->model.get();
  if (m == nullptr) return;
  const Mat4* aim = model_world_matrix(m, aim_joint);
  if (aim == nullptr || model_world_matrix(m, ref_joint) == nullptr) {
    DbgReportOnce("obj_look_at", __LINE__);
    return;
  }
  LookAtBlock& la = o->look_at;
  la.target = Vec4{target.x, target.y, target.z, 1.0f};
  la.aim_joint = uint8_t(aim_joint + 1);
  la.ref_joint = uint8_t(ref_joint + 1);
  if (!la.active) {
    const Vec4& z = aim->row[2];
    la.aim = Vec4{z.x, z.y, z.z, 0.0f};
  }
  la.first_frame = 1;
  la.active = 1;
}

void obj_look_at_update(GameObject* o) {
  LookAtBlock& la = o->look_at;
  if (!la.active) return;
  Model* m = aim_model(o);
  if (m == nullptr) return;
  const Mat4& ref = *model_world_matrix(m, la.ref_joint - 1u);
  const Mat4& aim = *model_world_matrix(m, la.aim_joint - 1u);
  const Vec4 F = ref.row[2], U = ref.row[1], Z = aim.row[2];
  const Vec4& p = aim.row[3];
  const Vec4 D = unit(Vec4{la.target.x - p.x, la.target.y - p.y, la.target.z - p.z, 0.0f});
  pull(la, F, Z, D);
  limit(la, F, U);
  la.aim = unit(la.aim);
  if (!la.first_frame && dot3(la.aim, Z) > kSettled) la.active = 0;
  la.first_frame = 0;
}

void obj_look_at_apply(GameObject* o) {
  LookAtBlock& la = o->look_at;
  if (!la.active) return;
  if (state_word_a() & kStateAEventRunning) {
    la.active = 0;
    return;
  }
  Model* m = aim_model(o);
  if (m == nullptr) return;
  const uint32_t j = la.aim_joint - 1u;
  const Vec4 A = unit(la.aim);
  // Straight up or down gives no sideways axis: the joint keeps its animated turn.
  if (A.x == 0.0f && A.z == 0.0f) return;
  const Vec4 X = unit(Vec4{A.z, 0.0f, -A.x, 0.0f});
  const Vec4 Y = cross3(A, X);
  Mat4& w = *model_world_matrix(m, j);
  w.row[0] = X;
  w.row[1] = Y;
  w.row[2] = A;
  Mat4* skin = skinning_matrices(m);
  if (skin) Vu0MultiplyMatrix(skin[j], w, model_joint(m, j)->inverse_bind);
  for (uint32_t k = j + 1; k < m->joint_count; ++k) {
    Mat4& wk = *model_world_matrix(m, k);
    Vu0MultiplyMatrix(wk, parent_of(m, k), model_joint(m, k)->local);
    if (skin) Vu0MultiplyMatrix(skin[k], wk, model_joint(m, k)->inverse_bind);
  }
}

void obj_look_at_install() { obj_step_hooks_install({obj_look_at_update, obj_look_at_apply}); }

void enemy_look_at_player(GameObject* o, uint8_t joint, uint8_t second_joint) {
  constexpr uint32_t kJointTranslation = 0x8000, kPlayerHeadJoint = 12;
  GameObject* player = obj_player();
  if (player == nullptr || player->model.get() == nullptr) return;
  Vec4 head{};
  joint_world_position(player, uint16_t(kJointTranslation | kPlayerHeadJoint), &head);
  obj_look_at_set(o, joint, second_joint, head);
}
