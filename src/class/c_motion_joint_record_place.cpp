// Placing the sampled limb records in the world: the parent's world matrix, the root joint's
// position, the pole point and the end effector's matrix, from the pose sampled this frame.
#include "class/c_model.h"
#include "class/c_motion_joint_record_internal.h"
#include "sdk/vu0_math.h"

using limb::vec;

namespace {

Mat4 identity() {
  Mat4 m;
  Vu0IdentityMatrix(m);
  return m;
}

// Joint p's matrix in the pose, the identity for a joint outside it (the model root's child).
Mat4 pose_of(const Model* model, const Mat4* pose, uint32_t p) {
  if (p >= model->joint_count || !limb::pose_index_ok(p)) return identity();
  return pose[p];
}

// The pose's matrices from joint p up to joint 0: p's world matrix without the model root.
Mat4 chain_to_top(const Model* model, const Mat4* pose, uint32_t p) {
  Mat4 m = pose_of(model, pose, p);
  const uint8_t* parents = emu::to_ptr<uint8_t>(model->parents);
  // Bounded, so that a parent table with a cycle cannot hang the frame.
  for (uint32_t n = 0; p != 0 && p < model->joint_count && n < kPoseBufferJoints; ++n) {
    p = parents[p];
    if (p >= model->joint_count) break;
    Vu0MultiplyMatrix(m, pose_of(model, pose, p), m);
  }
  return m;
}

void place_target_limb(MotionControllerLayers* c, const JointRecordTemplate* t, JointRecord* r,
                       Mat4* pose, const Mat4& w, const Vec4& h) {
  const Model* model = c->model.get();
  for (float& f : r->pole) f *= t->pole_factor;
  Vec4 off;
  Vu0ApplyMatrix(off, w, vec(r->pole));
  limb::store(r->pole_point, Vec4{h.x + off.x, h.y + off.y, h.z + off.z, h.w + off.w});
  if (const PostureBlock* posture = c->posture.get()) {
    r->target[0] *= posture->side;
    r->target[2] *= posture->front;
  }
  Vec4 p;
  Vu0ApplyMatrix(p, model->root, vec(r->target));
  if (t->flags & kLimbTip) {
    Mat4 a;
    Vu0MultiplyMatrix(a, model->root, limb::rot(r->extra_angles));
    a.row[3] = p;
    Mat4 e;
    Vu0MultiplyMatrix(e, a, limb::rot(r->end_angles));
    // The end joint sits one tip offset back from the tip on the target.
    Vu0ApplyMatrix(e.row[3], e, vec(t->tip_offset));
    r->end_matrix = e;
    if (limb::pose_index_ok(t->tip_joint)) {
      Mat4 inv;
      Vu0InvertRigidMatrix(inv, e);
      Vu0MultiplyMatrix(pose[t->tip_joint], inv, a);
    }
    r->target[1] += e.row[3].y - p.y;
  } else if (t->flags & kLimbEndFromMotion) {
    Vu0MultiplyMatrix(r->end_matrix, model->root, limb::rot(r->end_angles));
    r->end_matrix.row[3] = p;
  } else {
    r->end_matrix.row[3] = p;
  }
}

void place_reach_limb(MotionControllerLayers* c, const JointRecordTemplate* t, JointRecord* r,
                      const Mat4* pose, const Mat4& w, const Vec4& h) {
  const Model* model = c->model.get();
  // The grandparent's world matrix: the parent's own matrix taken off again.
  Mat4 inv, g;
  Vu0InvertRigidMatrix(inv, pose_of(model, pose, t->root_parent));
  Vu0MultiplyMatrix(g, w, inv);
  for (float& f : r->pole) f *= t->pole_factor;
  Vec4 off;
  Vu0ApplyMatrix(off, g, vec(r->pole));
  limb::store(r->pole_point, Vec4{h.x + off.x, h.y + off.y, h.z + off.z, h.w + off.w});
  Vec4 target = vec(r->target);
  target.w = 1.0f;
  Vec4 p;
  Vu0ApplyMatrix(p, model->root, target);
  p.w = 1.0f;
  Vu0MultiplyMatrix(r->end_matrix, model->root, limb::rot(r->end_angles));
  r->end_matrix.row[3] = p;
}

}  // namespace

void motion_joint_record_place(MotionControllerLayers* c, const JointRecordTemplate* t,
                               JointRecord* r, Mat4* pose) {
  const Model* model = c->model.get();
  if (model == nullptr) return;
  Mat4 w;
  Vu0MultiplyMatrix(w, model->root, chain_to_top(model, pose, t->root_parent));
  r->parent_matrix = w;
  Vec4 h;
  Vu0ApplyMatrix(h, w, vec(t->root_bind));
  limb::store(r->root_position, h);
  if (t->flags & kLimbTarget)
    place_target_limb(c, t, r, pose, w, h);
  else
    place_reach_limb(c, t, r, pose, w, h);
}

void motion_layers_write_pose(MotionControllerLayers* c) {
  const JointRecordTemplate* t = limb::templates(c);
  if (t == nullptr || !c->layers || c->model.get() == nullptr) return;
  for (uint32_t i = 0; i < c->layer_count; ++i) {
    MotionLayer* l = c->layers.get() + i;
    if (!(l->flags & limb::kLayerAdvancing)) continue;
    Mat4* pose = motion_pose_buffer((l->flags >> 1) & 1);
    if (limb::pose_index_ok(c->pose_slot)) pose[c->pose_slot] = c->track_root[l->flags & 1];
    JointRecord* r = limb::records(l);
    if (r == nullptr) continue;
    for (uint32_t k = 0; k < c->record_count; ++k)
      if ((r[k].flags & kJointRecordSampled) && (t[k].flags & kLimbTemplate))
        motion_joint_record_place(c, &t[k], &r[k], pose);
  }
}
