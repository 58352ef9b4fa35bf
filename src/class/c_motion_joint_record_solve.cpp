// Solving the limbs into the pose: the end effector follows the floor, the law of cosines bends
// the two bones in the plane the pole point fixes, and the root, mid and end joints get their
// local matrices.
#include <algorithm>
#include <cmath>

#include "base/calc.h"
#include "class/c_motion_internal.h"
#include "class/c_motion_joint_record_internal.h"
#include "sdk/vu0_math.h"

using limb::vec;

namespace {

constexpr float kProbeAbove = 100.0f;
constexpr float kProbeBelow = 150.0f;
constexpr float kPi = 3.1415927f;
// Below this the root and the target coincide, or the pole lies on the limb's line (as the sine
// of the angle between them): neither gives a direction to solve by.
constexpr float kDegenerate = 1e-4f;

Mat4 multiply(const Mat4& x, const Mat4& y) {
  Mat4 m;
  Vu0MultiplyMatrix(m, x, y);
  return m;
}
Mat4 invert(const Mat4& x) {
  Mat4 m;
  Vu0InvertRigidMatrix(m, x);
  return m;
}
Mat4 turned(bool about_x, float radians) {
  Mat4 m;
  Vu0IdentityMatrix(m);
  if (about_x)
    Vu0RotateMatrixX(m, m, radians);
  else
    Vu0RotateMatrixY(m, m, radians);
  return m;
}
Vec4 unit(const Vec4& v) {
  Vec4 u{};
  Vu0NormalizeVector(u, v);
  return u;
}
float length3(const Vec4& v) { return std::sqrt(limb::dot3(v, v)); }

// The end effector's height over the floor under it, as the motion gives it above the ground.
void follow_floor(const MotionControllerLayers* c, JointRecord* r, const Vec4* root) {
  if ((c->flags & kMotionLimbMotionHeights) || c->plane_valid != 0) return;
  Vec4& e = r->end_matrix.row[3];
  float y = e.y;
  if (c->flags & kMotionLimbFloorFromPlane) {
    y = (-c->plane[0] * e.x - c->plane[2] * e.z - c->plane[3]) * c->plane[1] + r->target[1];
  } else if (MotionScratch* s = motion_scratch()) {
    s->point = Vec4{e.x, e.y, e.z, 1.0f};
    collision_probe_set_vertical(&s->body, kProbeAbove, -kProbeBelow, &s->point);
    float h = 0;
    Vec4 plane;
    if (collision_probe_floor(&s->body, collision_world(), &h, &plane) >= 0) y = r->target[1] + h;
  }
  if (!(c->flags & kMotionNoLiftLimit) && root != nullptr && y > root->y + c->lift_limit)
    y = root->y + c->lift_limit;
  e.y = y;
}

// The limb's axis when the target sits on the root: the last solve's, else the rest pose's.
Vec4 fallback_axis(const JointRecordTemplate* t, const JointRecord* r) {
  const Vec4 last{r->last_axis[0], r->last_axis[1], r->last_axis[2], 0};
  if (limb::dot3(last, last) > 0.5f) return last;
  Vec4 rest;
  Vu0ApplyMatrix(rest, r->parent_matrix, Vec4{t->mid_bind[0], t->mid_bind[1], t->mid_bind[2], 0});
  if (!(t->flags & kLimbAxisRootToTarget)) rest = Vec4{-rest.x, -rest.y, -rest.z, 0};
  if (limb::dot3(rest, rest) > 0) return unit(rest);
  return Vec4{0, 1, 0, 0};
}

// The bend plane's normal when the pole gives none: the last solve's, else any perpendicular.
Vec4 fallback_normal(const JointRecord* r, const Vec4& axis) {
  Vec4 n{r->last_normal[0], r->last_normal[1], r->last_normal[2], 0};
  n = limb::sub3(n, Vec4{axis.x * limb::dot3(n, axis), axis.y * limb::dot3(n, axis),
                         axis.z * limb::dot3(n, axis), 0});
  if (length3(n) > kDegenerate) return unit(n);
  const Vec4 other = std::fabs(axis.x) < 0.9f ? Vec4{1, 0, 0, 0} : Vec4{0, 0, 1, 0};
  return unit(limb::cross3(axis, other));
}

}  // namespace

void motion_joint_record_solve(MotionControllerLayers* c, const JointRecordTemplate* t,
                               JointRecord* r, Mat4* pose, const Vec4* root) {
  const bool target_limb = (t->flags & kLimbTarget) != 0;
  if (target_limb) follow_floor(c, r, root);

  const Vec4 h = vec(r->root_position);
  const Vec4 e3 = r->end_matrix.row[3];
  Vec4 d_vec = (t->flags & kLimbAxisRootToTarget) ? limb::sub3(e3, h) : limb::sub3(h, e3);
  const Vec4 v = limb::sub3(h, vec(r->pole_point));
  const float d = length3(d_vec);

  float a = 0, b = 0;
  bool bent = false;
  Vec4 axis;
  if (d < kDegenerate) {
    axis = fallback_axis(t, r);
  } else {
    axis = Vec4{d_vec.x / d, d_vec.y / d, d_vec.z / d, 0};
    // A bone of no length (no inverse from the set-up) stays straight.
    if (t->reach > d && t->two_l1 > 0 && t->inv_two_l1_l2 > 0) {
      const float ca = std::clamp((t->l1_sq_minus_l2_sq + d * d) / (t->two_l1 * d), -1.0f, 1.0f);
      const float cb = std::clamp((t->l1_sq_plus_l2_sq - d * d) * t->inv_two_l1_l2, -1.0f, 1.0f);
      a = -std::acos(ca) * t->root_angle_factor;
      b = (kPi - std::acos(cb)) * t->bend_angle_factor;
      bent = true;
    }
  }

  // The bend plane: the target limb's normal is V x D, the reach limb's D x V.
  Vec4 n = target_limb ? limb::cross3(v, axis) : limb::cross3(axis, v);
  if (length3(n) <= kDegenerate * length3(v))
    n = fallback_normal(r, axis);
  else
    n = unit(n);
  const Vec4 u = target_limb ? limb::cross3(axis, n) : limb::cross3(n, axis);
  for (int k = 0; k < 3; ++k) {
    r->last_axis[k] = axis[k];
    r->last_normal[k] = n[k];
  }

  Mat4 f;
  f.row[0] = target_limb ? unit(u) : axis;
  f.row[1] = target_limb ? axis : unit(u);
  f.row[2] = n;
  f.row[3] = Vec4{h.x, h.y, h.z, 1.0f};

  const Mat4 ra = turned(target_limb, a);
  Mat4 s = turned(target_limb, b);
  s.row[3] = vec(t->mid_bind);
  const Mat4 upper = multiply(f, ra);
  const Mat4 lower = multiply(f, multiply(ra, s));

  const Mat4& w = r->parent_matrix;
  const Mat4 wi = invert(w);
  Mat4 local_root;
  Mat4 above_mid;  // C: the world matrix the mid joint hangs from
  if (target_limb) {
    local_root = multiply(wi, upper);
    if (!(t->flags & kLimbEndFromMotion))
      for (int k = 0; k < 3; ++k) r->end_matrix.row[k] = lower.row[k];
    above_mid = upper;
  } else {
    local_root = multiply(multiply(wi, upper), limb::rot(r->extra_angles));
    if (t->flags & kLimbTwist) {
      above_mid = upper;
      above_mid.row[3] = lower.row[3];
      if (limb::pose_index_ok(t->twist_joint))
        pose[t->twist_joint] = multiply(invert(multiply(w, local_root)), above_mid);
    } else {
      above_mid = multiply(w, local_root);
    }
  }
  if (limb::pose_index_ok(t->root_joint)) pose[t->root_joint] = local_root;

  if (!bent) {
    // The end effector keeps its orientation and sits at the end of the stretched limb.
    Mat4 x = multiply(invert(lower), r->end_matrix);
    x.row[3] = vec(t->end_bind);
    r->end_matrix = multiply(lower, x);
  }
  if (limb::pose_index_ok(t->mid_joint)) pose[t->mid_joint] = multiply(invert(above_mid), lower);
  if (limb::pose_index_ok(t->end_joint))
    pose[t->end_joint] = multiply(invert(lower), r->end_matrix);
}

void motion_layers_sample(MotionControllerLayers* c, const Vec4* root) {
  const JointRecordTemplate* t = limb::templates(c);
  if (t == nullptr || !c->layers || c->model.get() == nullptr) return;
  const bool slot_ok = limb::pose_index_ok(c->pose_slot);
  for (uint32_t i = 0; i < c->layer_count; ++i) {
    MotionLayer* l = c->layers.get() + i;
    if (!(l->flags & limb::kLayerAdvancing)) continue;
    Mat4* pose = motion_pose_buffer((l->flags >> 1) & 1);
    if (slot_ok) pose[c->pose_slot] = c->track_root[l->flags & 1];
    JointRecord* r = limb::records(l);
    if (r == nullptr) continue;
    for (uint32_t k = 0; k < c->record_count; ++k)
      if ((r[k].flags & kJointRecordSampled) && (t[k].flags & kLimbTemplate))
        motion_joint_record_solve(c, &t[k], &r[k], pose, root);
  }
  if (slot_ok) motion_pose_buffer(kPoseMain)[c->pose_slot] = c->track_root[0];
}
