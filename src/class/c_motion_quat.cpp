// Kind 2: per-frame quaternions for rotation channels, per-frame vectors for translation and
// root channels.
#include "class/c_motion_data.h"
#include "class/c_motion_internal.h"

uint32_t motion_quat_start(MotionController* c, uint32_t bank, uint32_t code, uint32_t flags) {
  return motion_single_start(c, bank, code, flags, false);
}

uint32_t motion_quat_step(MotionController* c, Vec4* root) {
  MotionBankScope scope(c->bank);
  if (!(c->status & kMotionStatusAdvance) || c->record == 0) return 0;
  // The cast is unchecked, so the caller must pass a controller of this kind; last_root exists
  // just there.
  auto* k = static_cast<MotionControllerQuat*>(c);
  const uint32_t f = uint32_t(c->frame);
  for (uint32_t i = 0; i < c->channel_count; ++i) {
    const uint8_t flags = motion_read_u8(c->flag_bytes + i);
    Vec4 bind;
    ModelJoint* joint =
        motion_channel_joint(c, flags, motion_read_u8(c->joint_bytes + i), true, &bind);
    if (joint == nullptr) continue;
    // Offsets are indexed by channel here, each leading to that channel's own run of frames. At
    // frame 5 a quaternion lies 80 bytes into its run and a vector 60.
    const uint32_t data = c->record + motion_read_u32(c->offsets + 4 * i);
    if (!(flags & kChannelRoot)) {
      if (flags & kChannelRotation) {
        float q[4];
        // A failed read leaves the joint with the pose it had and goes on to the next channel.
        if (!motion_read_floats(data + 16 * f, q, 4)) continue;
        motion_quat_rows(&joint->local, q);
        // The quaternion gives no position, so the bind vector fills row 3; a translation channel
        // for the same joint has to come later to take effect.
        joint->local.row[3] = bind;
      } else if (flags & kChannelTranslation) {
        float v[3];
        if (!motion_read_floats(data + 12 * f, v, 3)) continue;
        joint->local.row[3] = Vec4{v[0], v[1], v[2], 1.0f};
      }
    } else if (c->status & kMotionStatusRootMotion) {
      float v[3];
      if (!motion_read_floats(data + 12 * f, v, 3)) continue;
      // Keeps the sampled vector itself, even when the caller passes no root to move.
      k->last_root[0] = v[0];
      k->last_root[1] = v[1];
      k->last_root[2] = v[2];
      k->last_root[3] = 0;
      if (root != nullptr) motion_add_root(c, root, v);
    }
  }
  return motion_advance_frame(c);
}

void motion_quat_blend_step(MotionController* c) { motion_blend_joints(c); }
