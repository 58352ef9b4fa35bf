// Binding, stepping and driving the jiggle joints of one object.
#include <cmath>
#include <cstring>

#include "class/c_frame_basis.h"
#include "class/c_jiggle.h"
#include "class/c_model.h"
#include "class/c_pause.h"
#include "class/c_pchain_vec.h"
#include "diag/dbg_output.h"
#include "sdk/vu0_math.h"

using pchain::add;
using pchain::cross;
using pchain::dot3;
using pchain::scale;
using pchain::sub;

namespace {

constexpr const char* kModule = "class\\c_jiggle";
// Reports of records that name joints their model lacks use one line per object kind.
constexpr int kLineJointOutsideModelBase = 1000;
constexpr int kLineNoModel = 2000;

constexpr Vec4 kAxisZ{0, 0, 1, 0};
constexpr Vec4 kAxisY{0, 1, 0, 0};
constexpr Vec4 kUp{0, 1, 0, 0};
constexpr Vec4 kUnitW{0, 0, 0, 1};
constexpr float kGravity = 10.0f;  // times k, a frame
constexpr float kDriverReach = 500.0f;
constexpr float kBendTolerance = 1e-3f;  // model units

bool switched_off() { return (sys_switch_word() & kSwitchNoJiggle) != 0; }

// a x b: a applied first.
Mat4 then(const Mat4& a, const Mat4& b) {
  Mat4 out;
  Vu0MultiplyMatrix(out, b, a);
  return out;
}

Mat4 rigid_inverse(const Mat4& m) {
  Mat4 out;
  Vu0InvertRigidMatrix(out, m);
  return out;
}

Mat4 identity() {
  Mat4 m;
  Vu0IdentityMatrix(m);
  return m;
}

Vec4 unit(const Vec4& v) {
  Vec4 out{};
  pchain::normalise(out, v);  // a vector without length stays zero
  return out;
}

Vec4 apply(const Mat4& m, const Vec4& v) {
  Vec4 out;
  Vu0ApplyMatrix(out, m, v);
  return out;
}

bool joint_ok(const Model* m, int32_t joint) { return joint >= 0 && joint < m->joint_count; }

// The record's joint and its driver joint exist in the model.
bool usable(const JiggleJoint* j) {
  const Model* m = j->model.get();
  return model_world_matrix(m, uint32_t(j->r.joint)) != nullptr && joint_ok(m, j->r.driver);
}

// The matrix joint J hangs from: the parent link when the joint has one, else its parent's world
// matrix (the root matrix for a joint without a parent).
const Mat4& parent_of(const Model* m, uint32_t joint) {
  const ModelJoint* mj = model_joint(m, joint);
  if (mj->parent_matrix != 0) return *emu::to_ptr<Mat4>(mj->parent_matrix);
  return pchain::parent_world(m, joint);
}

// Rotation from a direction, y up, rows chosen by the axis code; row 3 the unit w.
Mat4 frame_from(const Vec4& dir, uint16_t code) {
  Mat4 r = identity();
  frame_basis_build(r, dir, kUp, code);
  r.row[3] = kUnitW;
  return r;
}

// The joint's local translation under the given rotation rows.
Mat4 with_translation(const Mat4& rotation, const Vec4& translation) {
  Mat4 m = rotation;
  m.row[3] = translation;
  return m;
}

}  // namespace

void jiggle_bind(JiggleJoint* j, Model* model) {
  Mat4& f = j->frame;
  f.row[1] = unit(j->r.side_axis);
  f.row[2] = unit(j->r.hang_axis);
  f.row[0] = unit(cross(f.row[1], f.row[2]));
  f.row[1] = unit(cross(f.row[2], f.row[0]));
  f.row[3] = kUnitW;
  j->point = Vec4{100.0f, 0.0f, 0.0f, 1.0f};
  j->velocity = kUnitW;
  j->model = model;
  j->axis_code = frame_basis_flags(kAxisZ, kAxisY);
}

uint32_t jiggle_buffer_size(uint8_t cls, uint8_t kind) {
  if (switched_off()) return 0;
  uint32_t count = 0;
  jiggle_table(cls, kind, nullptr, &count);
  return kJiggleRecordBytes * count;
}

uint32_t jiggle_setup(emu::cptr<JiggleJoint>& link, uint32_t buffer, Model* model, uint8_t cls,
                      uint8_t kind) {
  if (switched_off()) return buffer;
  if (buffer == 0) return 0;
  const JiggleTableRecord* table = nullptr;
  uint32_t count = 0;
  jiggle_table(cls, kind, &table, &count);
  if (count == 0) {
    link = nullptr;
    return buffer;
  }
  if (model == nullptr) {
    // Nothing to swing: the set would never be stepped.
    DbgReportOnce(kModule, kLineNoModel);
    link = nullptr;
    return buffer;
  }
  auto* set = emu::to_ptr<JiggleJoint>(buffer);
  bool reported = false;
  for (uint32_t i = 0; i < count; ++i) {
    JiggleJoint* j = &set[i];
    std::memset(static_cast<void*>(j), 0, sizeof(JiggleJoint));
    j->r = table[i];
    j->flags = 0;
    jiggle_bind(j, model);
    // The tables name joints up to 41 whatever the model: a smaller model keeps those records
    // still rather than have matrices written past its joints.
    if (!usable(j) && !reported) {
      DbgReportOnce(kModule, kLineJointOutsideModelBase + cls * 256 + kind);
      reported = true;
    }
  }
  link = set;
  return buffer + count * kJiggleRecordBytes;
}

void jiggle_driver_pose(Mat4& out, const JiggleJoint* j) {
  const Model* m = j->model.get();
  const uint32_t joint = uint32_t(j->r.joint);
  const ModelJoint* mj = model_joint(m, joint);
  const Mat4* skin = pchain::skinning_of(m);
  Vec4 reach = scale(j->r.hang_axis, kDriverReach);
  reach.w = 1.0f;
  // Joint space to model space, then where the driver joint's skinning puts it.
  Vec4 p = apply(rigid_inverse(mj->inverse_bind), reach);
  if (skin) p = apply(skin[j->r.driver], p);
  const Mat4 base =
      then(then(j->frame, with_translation(identity(), mj->local.row[3])), parent_of(m, joint));
  const Vec4 u = unit(apply(rigid_inverse(base), p));
  const Mat4 r = frame_from(u, j->axis_code);
  out = then(then(rigid_inverse(j->frame), r), j->frame);
}

void jiggle_step(JiggleJoint* j, const Mat4* driver_pose) {
  Model* m = j->model.get();
  const uint32_t joint = uint32_t(j->r.joint);
  ModelJoint* mj = model_joint(m, joint);
  const Mat4& parent = parent_of(m, joint);

  // 1. The frame in world space and the joint's world position.
  const Mat4 m0 = with_translation(driver_pose ? *driver_pose : identity(), mj->local.row[3]);
  const Mat4 w = then(then(j->frame, m0), parent);
  const Mat4 wi = rigid_inverse(w);
  const Vec4 at = w.row[3];

  // 2. The pull across the rod.
  const float k = j->r.stiffness, len = j->r.rod_length;
  const Vec4 e = unit(sub(j->point, at));
  const Vec4 g{0.0f, -kGravity * k, 0.0f, 0.0f};
  const Vec4 across = sub(g, scale(e, dot3(e, g)));

  // 3. The point swings on the rod, keeping the share d of its velocity.
  j->velocity = add(j->velocity, across);
  const Vec4 n = unit(add(scale(j->velocity, j->r.damping), scale(e, len)));
  j->velocity = sub(scale(n, len), scale(e, len));

  // 4. The hanging point in the frame, bent into the windows.
  Vec4 hang = add(at, scale(n, len));
  hang.w = 1.0f;
  const Vec4 q = apply(wi, hang);
  Vec4 limited;
  frame_aim_limit(limited, q, j->axis_code, j->r.zones, j->r.kept);
  // The limit turns the point out of its window and back, so a point inside both windows comes
  // back a rounding off: only a real bend costs the point its speed.
  if (std::fabs(limited.x - q.x) > kBendTolerance || std::fabs(limited.y - q.y) > kBendTolerance ||
      std::fabs(limited.z - q.z) > kBendTolerance)
    j->velocity = kUnitW;

  // 5. The joint turned toward it.
  const Mat4 r = frame_from(limited, j->axis_code);
  const Mat4 local = then(then(then(rigid_inverse(j->frame), r), j->frame), m0);
  mj->local = local;
  Mat4& world = *model_world_matrix(m, joint);
  world = then(local, parent);
  if (Mat4* skin = pchain::skinning_of(m)) Vu0MultiplyMatrix(skin[joint], world, mj->inverse_bind);

  // 6. The rod's end where the turned joint now holds it.
  Vec4 tip = scale(j->r.hang_axis, len);
  tip.w = 1.0f;
  j->point = apply(world, tip);
}

void jiggle_update(JiggleJoint* set, uint8_t cls, uint8_t kind) {
  if (switched_off() || set == nullptr || (set->flags & kJiggleFrozen)) return;
  uint32_t count = 0;
  const int32_t mode = jiggle_table(cls, kind, nullptr, &count);
  if (mode == kJiggleNone) return;
  const bool driven = mode == kJiggleDriven;
  for (uint32_t i = 0; i < count; ++i) {
    JiggleJoint* j = &set[i];
    if (!usable(j)) continue;
    if (driven) {
      Mat4 d;
      jiggle_driver_pose(d, j);
      jiggle_step(j, &d);
    } else {
      jiggle_step(j, nullptr);
    }
  }
}

void jiggle_freeze(JiggleJoint* set) {
  if (set) set->flags |= kJiggleFrozen;
}

void jiggle_unfreeze(JiggleJoint* set) {
  if (set) set->flags &= ~kJiggleFrozen;
}
