// The layered controller's sampling of one layer: its channels posed into a pose buffer at the
// layer's position (rotations, translations, scales and the limbs' joint records), the attached
// joint kept on its bone, then the advance.
#include "base/calc.h"
#include "class/c_motion_data.h"
#include "class/c_motion_internal.h"
#include "class/c_motion_layers_internal.h"
#include "sdk/vu0_math.h"

namespace {

constexpr uint8_t kJointTypeAddParent = 7;

// Stores the summed angles on the joint, so a child of type 7 that reads this joint as its parent
// adds the whole chain so far. The parent's angles are whatever was last stored there, so its
// channel has to come earlier in the layer for new ones to count.
void pose_rotation(MotionControllerLayers* c, Model* m, ModelJoint* joint, uint32_t i, uint32_t j,
                   uint32_t mode, const Vec4& bind, Mat4* out) {
  float a[3] = {0, 0, 0};
  motion_layer_eval_channel(c, a, i, mode);
  // A parent index at or past the joint count means there is no parent to add.
  if (motion_joint_type(m, j) == kJointTypeAddParent && joint->parent < m->joint_count) {
    float p[3];
    motion_joint_angles_get(model_joint(m, joint->parent), p);
    for (int k = 0; k < 3; ++k) a[k] += p[k];
  }
  motion_joint_angles_set(joint, a);
  calc_rot_matrix_xyz_rad(*out, Vec4{a[0], a[1], a[2], 0});
  out->row[3] = bind;
}

void pose_translation(MotionControllerLayers* c, const ModelJoint* joint, uint32_t i, uint32_t mode,
                      Mat4* out) {
  float v[3] = {0, 0, 0};
  motion_layer_eval_channel(c, v, i, mode);
  // A joint not yet marked driven starts from the identity; on a driven one the rows already in
  // the matrix stay and just the position is replaced.
  if (!(joint->flags & kJointLayerDriven)) Vu0IdentityMatrix(*out);
  out->row[3] = Vec4{v[0], v[1], v[2], 1.0f};
}

void pose_scale(MotionControllerLayers* c, const ModelJoint* joint, uint32_t i, uint32_t mode,
                const Vec4& bind, Mat4* out) {
  float s[3] = {1, 1, 1};
  motion_layer_eval_channel(c, s, i, mode);
  if (!(joint->flags & kJointLayerDriven)) {
    Vu0IdentityMatrix(*out);
    out->row[3] = bind;
  }
  // Normalising first makes each axis exactly s[k] long whatever its length was: a row of length 2
  // with a scale of 0.5 ends at 0.5, not 1. A rotation channel for the joint has to come before
  // this, since it rebuilds the whole matrix.
  for (int k = 0; k < 3; ++k) {
    Vu0NormalizeVector(out->row[k], out->row[k]);
    Vu0ScaleVector3(out->row[k], out->row[k], s[k]);
    out->row[k].w = 0;
  }
}

}  // namespace

uint32_t motion_layer_sample(MotionControllerLayers* c, MotionLayer* l, Mat4* pose, Vec4* root) {
  MotionBankScope scope(l->bank);
  if (l->record == 0) return kLayerNoMotion;
  // The evaluator gets no layer argument, so the layer and time go through the controller and must
  // be set before any channel is read. Position 384 gives time 1.5.
  c->eval_layer = emu::cptr<MotionLayer>(l);
  c->eval_position = l->position;
  c->eval_time = float(l->position) / 256.0f;
  const uint32_t mode = (l->flags & kLayerBackwardsFlag) ? kEvalBackwards : 0;
  // Runs before the advance, while l->state still holds the previous step's wrap result.
  motion_layer_root_step(c, l, root);

  const uint32_t count = l->channel_count < kLayerChannels ? l->channel_count : kLayerChannels;
  for (uint32_t i = 0; i < count;) {
    const uint8_t cf = motion_read_u8(l->flag_bytes + i);
    const uint32_t j = motion_read_u8(l->joint_bytes + i);
    // Keeps this channel's own index, as the limb sampler may move i past several channels.
    const uint32_t here = i++;
    if (cf & kChannelRoot) continue;
    Vec4 bind;
    ModelJoint* joint = motion_channel_joint(c, cf, j, true, &bind);
    if (joint == nullptr || !motion_layer_mask_passes(l->flags, joint->flags)) continue;
    // Both models share one pose buffer, the attached one shifted by joint_offset: with an offset
    // of 40 its joint 3 lands in entry 43.
    const uint32_t pj = (cf & kChannelAttached) ? j + c->joint_offset : j;
    if (!motion_pose_index_ok(pj)) continue;
    Model* m = (cf & kChannelAttached) ? c->attached.get() : c->model.get();
    Mat4* out = &pose[pj];
    if (cf & kChannelRotation) {
      pose_rotation(c, m, joint, here, j, mode, bind, out);
    } else if (cf & kChannelJointRecord) {
      i = motion_layer_sample_limb(c, l, m, here, j, pj);
    } else if (cf & kChannelTranslation) {
      pose_translation(c, joint, here, mode, out);
    } else if (cf & kChannelScale) {
      pose_scale(c, joint, here, mode, bind, out);
    }
    // Set after posing, because the translation and scale helpers test the flag to decide whether
    // the matrix needs a fresh start.
    joint->flags |= kJointLayerDriven;
  }

  if (c->flags & kMotionJointAttached) {
    Model* a = c->attached.get();
    const uint32_t pj = c->attach_joint + uint32_t(c->joint_offset);
    if (a != nullptr && a->joints != 0 && c->attach_joint < a->joint_count &&
        motion_pose_index_ok(pj)) {
      ModelJoint* joint = model_joint(a, c->attach_joint);
      // A channel that already posed the attached joint wins over the bone.
      if (!(joint->flags & kJointLayerDriven)) {
        joint->flags |= kJointLayerDriven;
        motion_reattach_bone(c, &pose[pj]);
      }
    }
  }
  motion_layers_callback(c, kLayerCallbackSample, pose, 0.0f);
  // Last, so the pose and the callback belong to the position before the step.
  return motion_layer_advance(l, c->event_mask);
}
