// The start, frame advance and blend shared by the single-motion kinds.
#include <algorithm>

#include "class/c_motion_data.h"
#include "class/c_motion_internal.h"
#include "sdk/vu0_math.h"

// Carved on first use; carved again when console memory was cleared since (the block lost
// its mark), as tests do between cases.
MotionScratch* motion_scratch() {
  // A block whose mark is intact is reused. When console_static returns null, so does this, and
  // the next call tries again.
  static MotionScratch* scratch = nullptr;
  if (scratch == nullptr || scratch->magic != kMotionScratchMagic) {
    scratch = emu::console_static<MotionScratch>(1);
    if (scratch != nullptr) scratch->magic = kMotionScratchMagic;
  }
  return scratch;
}

// The joint comes from the attached or the main model, but the bind position comes from the main
// one: with joint_offset 40, attached joint 2 reads bind entry 42. An index past the main model's
// joints gives 0, 0, 0, 1. On a null return *bind is not written.
ModelJoint* motion_channel_joint(const MotionController* c, uint8_t flags, uint32_t j,
                                 bool check_lock, Vec4* bind) {
  const Model* m = (flags & kChannelAttached) ? c->attached.get() : c->model.get();
  if (m == nullptr || m->joints == 0 || j >= m->joint_count) return nullptr;
  ModelJoint* joint = model_joint(m, j);
  if (check_lock && (joint->flags & kJointLocked)) return nullptr;
  const Model* owner = c->model.get();
  const uint32_t bj = (flags & kChannelAttached) ? j + c->joint_offset : j;
  float b[3] = {0, 0, 0};
  if (owner != nullptr && bj < owner->joint_count)
    motion_read_model_floats(owner->binds + 16 * bj, b, 3);
  *bind = Vec4{b[0], b[1], b[2], 1.0f};
  return joint;
}

// Unpacks code as motion number (bits 0-7), blend frames (bits 8-15) and start frame (from bit
// 16): 0x00050A03 starts motion 3 at frame 5 with a 10-frame blend. Without a usable record it
// clears c->record, leaves the other fields alone and returns 0.
uint32_t motion_single_start(MotionController* c, uint32_t bank, uint32_t code, uint32_t flags,
                             bool from_frame_0) {
  MotionBankScope scope(bank);
  const uint32_t n = code & 0xff;
  MotionRecordInfo r;
  const uint32_t record = motion_bank_record(bank, n);
  if (record == 0 || !motion_record_info(record, &r)) {
    c->record = 0;
    return 0;
  }
  c->bank = bank;
  c->record = record;
  c->last_frame = uint16_t(r.frame_count - 1);
  c->frame = from_frame_0 ? 0 : int32_t(std::min<uint32_t>(code >> 16, c->last_frame));
  c->channel_count = r.channel_count;
  c->flag_bytes = r.flag_bytes;
  c->joint_bytes = r.joint_bytes;
  c->offsets = r.offsets;
  c->events = r.events;
  c->prev_motion = c->motion;
  c->motion = uint8_t(n);
  c->status = flags | kMotionStatusAdvance;
  c->event = motion_event_at(c->events, c->frame);
  c->prev_event = 0;
  c->blend_total = c->blend_remaining = 0;
  const uint32_t f = (code >> 8) & 0xff;
  // The flag works once: this start uses it up, even when the code asks for no blend.
  if (c->flags & kMotionSkipBlend) {
    c->flags &= ~kMotionSkipBlend;
  } else if (f != 0) {
    c->blend_total = float(f);
    // Starting one below the total makes t in motion_blend_joints run from 0.9 to 0.1 for 10
    // frames; a 1-frame blend does nothing.
    c->blend_remaining = float(f - 1);
    if (Model* m = c->model.get(); m != nullptr && m->joints != 0)
      for (uint32_t j = 0; j < m->joint_count; ++j) {
        ModelJoint* joint = model_joint(m, j);
        joint->blend_source = joint->local;
      }
  }
  return 1;
}

// With last_frame 9, state is 1 on frame 9 and again on the next call, which wraps to frame 0. The
// event is looked up after the wrap.
uint32_t motion_advance_frame(MotionController* c) {
  c->frame += 1;
  c->state = 0;
  if (c->frame == c->last_frame) {
    c->state = 1;
  } else if (c->frame > c->last_frame) {
    c->frame = 0;
    c->state = 1;
  }
  c->prev_event = c->event;
  c->event = motion_event_at(c->events, c->frame);
  return c->state;
}

void motion_blend_joints(MotionController* c) {
  if (!(c->status & kMotionStatusAdvance) || c->blend_remaining == 0) return;
  Model* m = c->model.get();
  if (m == nullptr || m->joints == 0) return;
  const float t = c->blend_remaining / c->blend_total;
  for (uint32_t j = 0; j < m->joint_count; ++j) {
    ModelJoint* joint = model_joint(m, j);
    if (joint->flags & kJointNotBlended) continue;
    motion_matrix_blend(&joint->local, joint->blend_source, joint->local, t, 0, 1);
  }
  // Counted down after the loop, so all joints of one call share the same t.
  c->blend_remaining -= 1;
}

void motion_add_root(const MotionController* c, Vec4* root, const float* v) {
  const Model* m = c->model.get();
  if (m == nullptr) return;
  Vec4 turned;
  // With w at 0 the root matrix turns the offset without adding its own translation.
  Vu0ApplyMatrix(turned, m->root, Vec4{v[0], v[1], v[2], 0});
  root->x += turned.x;
  root->y += turned.y;
  root->z += turned.z;
}
