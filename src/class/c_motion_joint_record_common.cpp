// The limb passes' shared helpers.
#include "base/calc.h"
#include "class/c_motion_data.h"
#include "class/c_motion_joint_record_internal.h"
#include "diag/dbg_output.h"

namespace limb {

// The mask keeps n within the four track entries. An entry with bit 0x80 set, or one past
// layer_count, gives null. The result points into the controller's own layers.
MotionLayer* track_layer(const MotionControllerLayers* c, uint32_t n) {
  const uint8_t i = c->track[n & 3];
  if ((i & 0x80) || i >= c->layer_count || !c->layers) return nullptr;
  return c->layers.get() + i;
}

// Lets the blend pass skip tracks whose layer did not run this frame.
MotionLayer* advancing_layer(const MotionControllerLayers* c, uint32_t n) {
  MotionLayer* l = track_layer(c, n);
  return l != nullptr && (l->flags & kLayerAdvancing) ? l : nullptr;
}

// The field is a console address, with 0 meaning there are no templates.
const JointRecordTemplate* templates(const MotionControllerLayers* c) {
  return c->joint_templates ? emu::to_ptr<JointRecordTemplate>(c->joint_templates) : nullptr;
}

JointRecord* records(const MotionLayer* l) {
  return l->joint_records ? emu::to_ptr<JointRecord>(l->joint_records) : nullptr;
}

bool pose_index_ok(uint32_t j) {
  if (j < kPoseBufferJoints) return true;
  DbgReportOnce(kMotionModule, kLineMotionPoseIndex);
  return false;
}

Mat4 rot(const float* angles) {
  Mat4 m;
  calc_rot_matrix_xyz_rad(m, Vec4{angles[0], angles[1], angles[2], 0});
  return m;
}

}  // namespace limb
