// Kind 5: one record per frame, the channels' matrices and vectors back to back.
#include "class/c_motion_data.h"
#include "class/c_motion_internal.h"

uint32_t motion_mtx_start(MotionController* c, uint32_t bank, uint32_t code, uint32_t flags) {
  return motion_single_start(c, bank, code, flags, false);
}

uint32_t motion_mtx_step(MotionController* c, Vec4* root) {
  MotionBankScope scope(c->bank);
  if (!(c->status & kMotionStatusAdvance) || c->record == 0) return 0;
  // The offset table is indexed by frame here, and the channels of that frame are then walked in
  // order.
  uint32_t q = c->record + motion_read_u32(c->offsets + 4 * uint32_t(c->frame));
  for (uint32_t i = 0; i < c->channel_count; ++i) {
    const uint8_t flags = motion_read_u8(c->flag_bytes + i);
    const uint32_t at = q;
    // Moves on before any of the skips below, so a missing joint or a failed read can't shift
    // later channels. A rotation takes 12 floats, anything else 4: after one rotation and one
    // translation the next channel lies 64 bytes in.
    q += (flags & kChannelRotation) ? 48 : 16;
    Vec4 bind;
    ModelJoint* joint =
        motion_channel_joint(c, flags, motion_read_u8(c->joint_bytes + i), true, &bind);
    if (joint == nullptr) continue;
    if (flags & kChannelRotation) {
      float rows[12];
      if (!motion_read_floats(at, rows, 12)) continue;
      for (int r = 0; r < 3; ++r)
        joint->local.row[r] = Vec4{rows[4 * r], rows[4 * r + 1], rows[4 * r + 2], rows[4 * r + 3]};
      // The stored matrix has three rows, so the position comes from the bind vector unless a
      // later translation channel replaces it.
      joint->local.row[3] = bind;
    } else if (flags & kChannelRoot) {
      float v[4];
      if (!(c->status & kMotionStatusRootMotion) || !motion_read_floats(at, v, 4)) continue;
      if (root != nullptr) {
        motion_add_root(c, root, v);
        root->w = 1.0f;
      }
    } else if (flags & kChannelTranslation) {
      float v[4];
      if (!motion_read_floats(at, v, 4)) continue;
      joint->local.row[3] = Vec4{v[0], v[1], v[2], 1.0f};
    }
  }
  // Advances last, because the offset above is looked up with the current frame.
  return motion_advance_frame(c);
}

void motion_mtx_blend_step(MotionController* c) { motion_blend_joints(c); }
