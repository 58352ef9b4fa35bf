// Stand-in for the joint-record set-up and look-up until the two-bone joint records land; removed
// then.
#include "class/c_model.h"
#include "class/c_motion_joint_record.h"
void motion_joint_record_setup(Model* model, JointRecordTemplate* t, uint32_t j, uint32_t flags) {
  const uint8_t type = emu::to_ptr<uint8_t>(model->types)[j];
  // Types 13 and 14 mark four joints in a row, other types three: type 13 at joint 5 flags joints
  // 5 to 8.
  for (uint32_t k = 0; k < ((type == 13 || type == 14) ? 4u : 3u); ++k)
    model_joint(model, j + k)->flags |= kJointLimb;
  t->flags = flags;
  t->joint_type = type;
  t->root_joint = j;
}
// Templates and the layer's records run in parallel, so the index of the matching template picks
// the record. A template with zero flags counts as empty.
JointRecord* motion_find_joint_record(MotionControllerLayers* c, MotionLayer* l, uint32_t joint) {
  if (c->joint_templates == 0 || l->joint_records == 0) return nullptr;
  auto* t = emu::to_ptr<JointRecordTemplate>(c->joint_templates);
  for (uint32_t k = 0; k < c->record_count; ++k)
    if (t[k].flags != 0 && t[k].root_joint == joint)
      return emu::to_ptr<JointRecord>(l->joint_records) + k;
  return nullptr;
}
