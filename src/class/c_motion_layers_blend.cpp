// The layered controller's blends: the overlays mixed into the main pose by their weights, the
// start's blend from the saved pose, and the blend step that writes the frame's pose into the
// joints it posed.
#include <initializer_list>

#include "class/c_motion_data.h"
#include "class/c_motion_joint_record.h"
#include "class/c_motion_layers_internal.h"
#include "sdk/vu0_math.h"

namespace {

MotionControllerLayers* layered(MotionController* c) {
  return c->kind == 1 ? static_cast<MotionControllerLayers*>(c) : nullptr;
}

uint32_t pose_slot(const MotionControllerLayers* c) {
  return c->pose_slot < kPoseBufferJoints ? c->pose_slot : 0;
}

// Calls f(joint, pose index) for every joint of the model and of the attached model (at its
// joint offset) whose pose index lies inside a pose buffer.
template <typename F>
void each_joint(MotionControllerLayers* c, F f) {
  const Model* models[2] = {c->model.get(), c->attached.get()};
  for (uint32_t k = 0; k < 2; ++k) {
    const Model* m = models[k];
    if (m == nullptr || m->joints == 0) continue;
    const uint32_t offset = k == 0 ? 0 : c->joint_offset;
    for (uint32_t j = 0; j < m->joint_count; ++j) {
      if (offset + j >= kPoseBufferJoints) {
        motion_pose_index_ok(offset + j);
        break;
      }
      f(model_joint(m, j), offset + j);
    }
  }
}

void blend_layer_joints(MotionControllerLayers* c, const MotionLayer* l, float t) {
  Mat4* pose = motion_pose_buffer(kPoseMain);
  const Mat4* src = motion_pose_buffer((l->flags & kLayerOverlay) ? kPoseOverlay : kPoseStart);
  each_joint(c, [&](const ModelJoint* joint, uint32_t pj) {
    if (motion_layer_mask_passes(l->flags, joint->flags))
      motion_matrix_blend(&pose[pj], src[pj], pose[pj], t, 0, 1);
  });
}

// The joint the upper body turns about: track 1's pose carried over onto track 0's root.
void turn_pivot(MotionControllerLayers* c) {
  const MotionLayer* l1 = motion_track_layer(c, 1);
  const int8_t d = int8_t(c->pivot_joint);
  if (l1 == nullptr || !(l1->flags & kLayerMaskB) || d <= 0 || !motion_pose_index_ok(uint32_t(d)))
    return;
  Mat4* pose = motion_pose_buffer(kPoseMain);
  Mat4 inv0, m, out;
  Vu0InvertRigidMatrix(inv0, c->track_root[0]);
  Vu0MultiplyMatrix(m, c->track_root[1], pose[d]);
  Vu0MultiplyMatrix(out, inv0, m);
  for (int r = 0; r < 3; ++r) pose[d].row[r] = out.row[r];
}

}  // namespace

void motion_blend_pose_buffers(MotionControllerLayers* c, const MotionLayer* l) {
  // An overlay set up by a start has no weight yet: total 0 blends nothing in.
  const float t = l->blend_total != 0 ? l->blend_remaining / l->blend_total : 0.0f;
  const Mat4* src = motion_pose_buffer((l->flags & kLayerOverlay) ? kPoseOverlay : kPoseStart);
  Mat4* pose = motion_pose_buffer(kPoseMain);
  const Model* m = c->model.get();
  if (m == nullptr || m->joints == 0) return;
  for (uint32_t j = 0; j < m->joint_count; ++j) {
    const ModelJoint* joint = model_joint(m, j);
    if ((joint->flags & (kJointNotBlended | kJointLimb)) ||
        !motion_layer_mask_passes(l->flags, joint->flags))
      continue;
    if (!motion_pose_index_ok(j)) break;
    motion_matrix_blend(&pose[j], src[j], pose[j], t, 0, 1);
  }
}

void motion_layers_mix_overlays(MotionControllerLayers* c) {
  if (c == nullptr || c->layer_count < 2) return;
  const uint32_t slot = pose_slot(c);
  Mat4* pose0 = motion_pose_buffer(kPoseMain);
  Mat4* pose1 = motion_pose_buffer(kPoseOverlay);
  for (const uint32_t base : {1u, 0u}) {
    const MotionLayer* overlay = motion_track_layer(c, base + 2);
    if (overlay == nullptr) continue;
    pose0[slot] = c->track_root[base];
    pose1[slot] = c->track_root[base + 2];
    motion_blend_pose_buffers(c, overlay);
    c->track_root[base] = pose0[slot];
  }
}

void motion_layers_blend_step(MotionController* base) {
  MotionControllerLayers* c = layered(base);
  if (c == nullptr || c->layers.get() == nullptr) return;
  turn_pivot(c);
  Mat4* pose0 = motion_pose_buffer(kPoseMain);
  Mat4* saved = motion_pose_buffer(kPoseStart);
  bool filled = false;
  for (const uint32_t track : {1u, 0u}) {
    MotionLayer* l = motion_track_layer(c, track);
    if (l == nullptr || !(l->flags & kLayerAdvance) || l->blend_remaining == 0) continue;
    if (!filled) {
      each_joint(c, [&](const ModelJoint* joint, uint32_t pj) { saved[pj] = joint->blend_source; });
      pose0[pose_slot(c)] = c->track_root[l->flags & kLayerTrackBits];
      filled = true;
    }
    const float t = l->blend_total != 0 ? l->blend_remaining / l->blend_total : 0.0f;
    blend_layer_joints(c, l, t);
    l->blend_remaining -= 1;
    motion_layers_callback(c, kLayerCallbackBlend, pose0, t);
  }
  each_joint(c, [&](ModelJoint* joint, uint32_t pj) {
    if (!(joint->flags & kJointLayerDriven)) return;
    joint->flags &= ~kJointLayerDriven;
    joint->local = pose0[pj];
  });
}
