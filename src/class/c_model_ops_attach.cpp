// Joint attachment: a joint of one model follows a bone of another, whose matrices must be
// computed first in the frame.
#include "base/calc.h"
#include "class/c_model_ops_words.h"
#include "diag/dbg_output.h"

using namespace model_ops;

namespace {

// The other model's matrix the joint follows, or 0 (reported) when the joint or bone is not
// there.
uint32_t parent_of(const Model* model, uint32_t j, const Model* other, uint8_t bone) {
  const bool joint_ok = model != nullptr && model->joints != 0 && j < model->joint_count;
  const Mat4* matrix =
      other != nullptr && bone == kModelBoneRoot ? &other->root : model_world_matrix(other, bone);
  if (!joint_ok || matrix == nullptr) {
    DbgReportOnce(kModule, kLineBadJoint);
    return 0;
  }
  return emu::to_addr(matrix);
}

}  // namespace

void model_joint_attach(Model* model, uint32_t j, const Model* other, uint8_t bone, float x,
                        float y, float z) {
  const uint32_t parent = parent_of(model, j, other, bone);
  if (parent == 0) return;
  ModelJoint* joint = model_joint(model, j);
  joint->parent_matrix = parent;
  joint->local.row[3] = Vec4{x, y, z, 1.0f};
}

void model_joint_attach_rotated(Model* model, uint32_t j, const Model* other, uint8_t bone, float x,
                                float y, float z, int16_t ax, int16_t ay, int16_t az) {
  const uint32_t parent = parent_of(model, j, other, bone);
  if (parent == 0) return;
  ModelJoint* joint = model_joint(model, j);
  joint->parent_matrix = parent;
  joint->angles[0] = ax;
  joint->angles[1] = ay;
  joint->angles[2] = az;
  calc_rot_matrix_xyz(joint->local, AngleVec{ax, ay, az});
  joint->local.row[3] = Vec4{x, y, z, 1.0f};
}
