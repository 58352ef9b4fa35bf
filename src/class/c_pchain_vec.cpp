/*
 * Makes unit vectors and finds the matrices a joint hangs from or is skinned with, for the chain
 * simulation and the joint rebuild.
 */
#include "class/c_pchain_vec.h"

#include "sdk/vu0_math.h"

namespace pchain {

bool normalise(Vec4& out, const Vec4& v) {
  if (calc_vec_length(v) < kMinLength) return false;
  Vu0NormalizeVector(out, v);
  return true;
}

const Mat4& parent_world(const Model* m, uint32_t joint) {
  const uint8_t parent = model_joint(m, joint)->parent;
  // An index at or past joint_count means no parent.
  if (parent < m->joint_count) return *world_of(m, parent);
  return m->root;
}

Mat4* skinning_of(const Model* m) {
  const uint32_t s = m->skinning != 0 ? m->skinning : m->buffer[0].skinning;
  return emu::to_ptr<Mat4>(s);
}

}  // namespace pchain
