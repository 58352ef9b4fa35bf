#pragma once
// Small models in console memory for tests of code that reads joints and parts.
#include "class/c_model.h"
#include "emu/memory/console_memory.h"

namespace test {

// A model of `parts` zeroed parts and `joints` joints whose world matrices stand at
// (10 j, 20 j, 30 j); its root matrix is the identity.
inline Model* test_model(uint32_t parts, uint32_t joints) {
  auto* m = static_cast<Model*>(emu::console_static_bytes(sizeof(Model), 16));
  *m = Model{};
  m->part_count = uint16_t(parts);
  m->joint_count = uint16_t(joints);
  m->parts = emu::to_addr(emu::console_static_bytes((parts ? parts : 1) * sizeof(ModelPart), 16));
  for (uint32_t p = 0; p < parts; ++p) {
    *model_part(m, p) = ModelPart{};
    auto* record =
        static_cast<ModelPartRecord*>(emu::console_static_bytes(sizeof(ModelPartRecord), 16));
    *record = ModelPartRecord{};
    model_part(m, p)->record = emu::to_addr(record);
  }
  m->joints =
      emu::to_addr(emu::console_static_bytes((joints ? joints : 1) * sizeof(ModelJoint), 16));
  m->world = emu::to_addr(emu::console_static_bytes((joints ? joints : 1) * sizeof(Mat4), 16));
  Mat4 identity{};
  for (int r = 0; r < 4; ++r) (&identity.row[r].x)[r] = 1.0f;
  m->root = identity;
  for (uint32_t j = 0; j < joints; ++j) {
    *model_joint(m, j) = ModelJoint{};
    model_joint(m, j)->local = identity;
    Mat4* w = model_world_matrix(m, j);
    *w = identity;
    w->row[3] = Vec4{10.0f * j, 20.0f * j, 30.0f * j, 1.0f};
  }
  return m;
}

// The bone of `owner` that joint j of `model` hangs on; -1 when it hangs on none of them.
inline int joint_hung_on(const Model* model, uint32_t j, const Model* owner) {
  const uint32_t parent = model_joint(model, j)->parent_matrix;
  for (uint32_t b = 0; owner != nullptr && b < owner->joint_count; ++b)
    if (parent == emu::to_addr(model_world_matrix(owner, b))) return int(b);
  return -1;
}

}  // namespace test
