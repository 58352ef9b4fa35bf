// The layered controller's callbacks: the object code's functions, named by the controller's
// callback words through the table it installs.
#include "class/c_motion_data.h"
#include "class/c_motion_joint_record.h"
#include "class/c_motion_layers_internal.h"
#include "diag/dbg_output.h"

namespace {
// Dispatches callbacks by number through one table that all controllers share, so it must be
// installed before a controller's nonzero word can call anything.
const MotionLayerCallback* g_Table = nullptr;
uint32_t g_Count = 0;
}  // namespace

void motion_layers_set_callbacks(const MotionLayerCallback* table, uint32_t count) {
  g_Table = table;
  // A null table gets count 0, so the range check refuses every word before the table is read.
  g_Count = table ? count : 0;
}

void motion_layers_callback(MotionControllerLayers* c, uint32_t which, Mat4* pose, float t) {
  const uint32_t word = c->callback[which];
  if (word == 0) return;
  // Word 0 already returned as no callback, so entry 0 of the table is never called.
  if (word >= g_Count || g_Table[word] == nullptr) {
    DbgReportOnce(kMotionModule, kLineLayerCallback);
    return;
  }
  g_Table[word](c, pose, c->callback_user[which], t);
}

bool motion_pose_index_ok(uint32_t index) {
  if (index < kPoseBufferJoints) return true;
  DbgReportOnce(kMotionModule, kLineMotionPoseIndex);
  return false;
}

uint8_t motion_joint_type(const Model* m, uint32_t j) {
  if (m == nullptr || m->types == 0 || j >= m->joint_count) return 0;
  return motion_read_model_u8(m->types + j);
}
