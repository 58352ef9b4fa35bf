// Kinds 3 and 4: per channel one delta-coded stream read by a cursor; the first frame after a
// start (or, for kind 3, a wrap) is stored raw.
#include <algorithm>

#include "base/calc.h"
#include "class/c_motion_data.h"
#include "class/c_motion_internal.h"
#include "diag/dbg_output.h"

namespace {

// Channel count, bounded by the 64 cursors.
uint32_t bounded_channels(const MotionController* c) {
  // A record with more channels than there are cursors is reported once and its surplus channels
  // are not played, so no loop here indexes past cursor[].
  if (c->channel_count <= kMotionCursors) return c->channel_count;
  DbgReportOnce(kMotionModule, kLineMotionChannels);
  return kMotionCursors;
}

// Points every cursor at the start of its channel's stream. The offsets are 32-bit words relative
// to the record, so channel 3 reads its own at offsets + 12. From here on only the decoders move
// the cursors.
void set_cursors(MotionControllerDelta* k) {
  const uint32_t n = bounded_channels(k);
  for (uint32_t i = 0; i < n; ++i) k->cursor[i] = k->record + motion_read_u32(k->offsets + 4 * i);
}

// The scales' address is worked out from the offset table and the channel count, so only those two
// fields of r are filled. The rotation scale comes first, the translation scale 4 bytes after it.
void read_scales(MotionControllerDelta* k) {
  MotionRecordInfo r{};
  r.offsets = k->offsets;
  r.channel_count = k->channel_count;
  const uint32_t at = motion_record_scales(r);
  k->rotation_scale = motion_read_f32(at);
  k->translation_scale = motion_read_f32(at + 4);
}

// Rotation from the joint's accumulated angles, row 3 the bind translation.
void rotate_joint(ModelJoint* joint, const float* angles, const Vec4& bind) {
  calc_rot_matrix_xyz_rad(joint->local, Vec4{angles[0], angles[1], angles[2], 0});
  joint->local.row[3] = bind;
}

}  // namespace

// Leaves the cursors alone: first_frame makes the next motion_delta_step set them. When the shared
// start refuses, the scales and first_frame keep their old values.
uint32_t motion_delta_start(MotionController* c, uint32_t bank, uint32_t code, uint32_t flags) {
  MotionBankScope scope(bank);
  if (!motion_single_start(c, bank, code, flags, true)) return 0;
  auto* k = static_cast<MotionControllerDelta*>(c);
  read_scales(k);
  k->first_frame = 1;
  return 1;
}

uint32_t motion_delta_step(MotionController* c, Vec4* root) {
  MotionBankScope scope(c->bank);
  if (!(c->status & kMotionStatusAdvance) || c->record == 0) return 0;
  auto* k = static_cast<MotionControllerDelta*>(c);
  // Rewinding and raw mode go together. The frame at the head of each stream holds full values,
  // which give the later deltas something to add to.
  if (k->first_frame) set_cursors(k);
  const uint32_t raw = k->first_frame ? kDeltaRaw : 0;
  const uint32_t n = bounded_channels(c);
  const ModelJoint* previous = nullptr;
  Vec4 kept_row3;
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t flags = motion_read_u8(c->flag_bytes + i);
    Vec4 bind;
    ModelJoint* joint =
        motion_channel_joint(c, flags, motion_read_u8(c->joint_bytes + i), true, &bind);
    if (joint == nullptr) continue;
    if (flags & kChannelRoot) {
      if (c->status & kMotionStatusRootMotion) {
        float v[3] = {0, 0, 0};
        motion_delta_decode(v, &k->cursor[i], kDeltaAbsolute | raw, k->translation_scale);
        // Decoded even when root is null, so that the cursor still moves past this frame's bytes.
        // The value is absolute from zero, hence already this frame's movement and not a running
        // sum.
        if (root != nullptr) motion_add_root(c, root, v);
      }
    } else if (flags & kChannelRotation) {
      // rotate_joint resets row 3 to the bind translation, but a translation channel for the same
      // joint adds its delta to last frame's value. With a bind x of 10, a last x of 12 and a
      // delta of 1, the result must be 13, not 11.
      kept_row3 = joint->local.row[3];
      float angles[3];
      // The running angles are kept with the joint between frames; the matrix is rebuilt from them
      // each time.
      motion_joint_angles_get(joint, angles);
      motion_delta_decode(angles, &k->cursor[i], kDeltaAngle | raw, k->rotation_scale);
      motion_joint_angles_set(joint, angles);
      rotate_joint(joint, angles, bind);
    } else if (flags & kChannelTranslation) {
      Vec4& row3 = joint->local.row[3];
      if (previous == joint) row3 = kept_row3;
      float v[3] = {row3.x, row3.y, row3.z};
      motion_delta_decode(v, &k->cursor[i], raw, k->translation_scale);
      row3 = Vec4{v[0], v[1], v[2], 1.0f};
    }
    previous = joint;
  }
  k->first_frame = 0;
  const uint32_t state = motion_advance_frame(c);
  // An advance that leaves the frame at 0 has wrapped, so the next step rewinds the cursors and
  // reads raw again.
  if (c->frame == 0) k->first_frame = 1;
  return state;
}

void motion_delta_blend_step(MotionController* c) { motion_blend_joints(c); }

uint32_t motion_sub_start(MotionController* c, uint32_t bank, uint32_t code, uint32_t) {
  MotionBankScope scope(bank);
  auto* k = static_cast<MotionControllerDelta*>(c);
  const uint32_t saved_flags = c->flags;
  c->flags |= kMotionSkipBlend;  // the secondary controller never blends
  const uint32_t started = motion_single_start(c, bank, code & 0xff, 0, true);
  // Restored before the result is tested, so a refused start leaves the flags as they were too.
  c->flags = saved_flags;
  if (!started) return 0;
  c->state = 0;
  read_scales(k);
  // motion_sub_step never sets the cursors itself, so they have to be ready here.
  set_cursors(k);
  k->first_frame = 1;
  return 1;
}

// Plays the motion once, without wrapping. With last_frame 9, the tenth call from frame 0 decodes
// frame 9, sets state to 1 and returns 1; later calls return 1 without decoding.
uint32_t motion_sub_step(MotionController* c, Vec4* root) {
  MotionBankScope scope(c->bank);
  if (c->record == 0) return 0;
  if (c->frame > c->last_frame) return 1;
  auto* k = static_cast<MotionControllerDelta*>(c);
  const uint32_t raw = k->first_frame ? kSubRaw : 0;
  const uint32_t n = bounded_channels(c);
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t flags = motion_read_u8(c->flag_bytes + i);
    Vec4 bind;
    // The lock is not checked here, so locked joints are driven as well.
    ModelJoint* joint =
        motion_channel_joint(c, flags, motion_read_u8(c->joint_bytes + i), false, &bind);
    if (joint == nullptr) continue;
    if (flags & kChannelRoot) {
      float v[3] = {0, 0, 0};
      // The caller's root is the running value: deltas add to it and a raw frame replaces it.
      if (root != nullptr) v[0] = root->x, v[1] = root->y, v[2] = root->z;
      motion_sub_decode(v, &k->cursor[i], raw, k->translation_scale);
      if (root != nullptr) root->x = v[0], root->y = v[1], root->z = v[2];
    } else if (flags & kChannelRotation) {
      float angles[3];
      motion_joint_angles_get(joint, angles);
      motion_sub_decode(angles, &k->cursor[i], kSubAngle | raw, k->rotation_scale);
      motion_joint_angles_set(joint, angles);
      rotate_joint(joint, angles, bind);
    } else if (flags & kChannelTranslation) {
      Vec4& row3 = joint->local.row[3];
      float v[3] = {row3.x, row3.y, row3.z};
      motion_sub_decode(v, &k->cursor[i], raw, k->translation_scale);
      row3 = Vec4{v[0], v[1], v[2], 1.0f};
    }
  }
  k->first_frame = 0;
  c->frame += 1;
  if (c->frame <= c->last_frame) return 0;
  c->state = 1;
  return 1;
}
