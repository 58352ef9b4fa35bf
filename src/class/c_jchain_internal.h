#pragma once
// What the joint-chain files share: the selector walk, the ground height of a plane, reports.
#include <cstdint>

#include "class/c_jchain.h"
#include "class/c_pchain_vec.h"

namespace jchain {

// Calls f on every link the selector names, in chain order (root, joints, tip); a selector that
// names nothing calls nothing.
template <typename F>
void for_each_link(JointChain* chain, int32_t selector, F&& f) {
  if (chain == nullptr) return;
  if (selector >= 0) {
    if (selector < int32_t(kChainJointSlots)) f(chain->joints[selector]);
    return;
  }
  if (selector == kChainTip) return f(chain->tip);
  if (selector == kChainRoot) return f(chain->root);
  if (selector != kChainJoints && selector != kChainAll) return;
  if (selector == kChainAll) f(chain->root);
  for (uint32_t j = chain->first; j <= chain->last && j < kChainJointSlots; ++j)
    f(chain->joints[j]);
  if (selector == kChainAll) f(chain->tip);
}

// The height of a ground plane (a, b, c, d) at x, z.
inline float plane_height(const Vec4& p, float x, float z) {
  return (-p.x * x - p.z * z - p.w) * p.y;
}

// The matrix with its three axis rows made unit length (scale removed), translation kept.
inline Mat4 unscaled(const Mat4& m) {
  Mat4 out = m;
  for (int r = 0; r < 3; ++r) pchain::normalise(out.row[r], m.row[r]);
  return out;
}

void report_bad_chain();

// Row 2 along d, row 0 square to it and to the up axis, row 1 completing the frame; with stretch,
// row 2 scaled by |d| over the reference length (shorter_only: only when that is below 1). false
// when d or the up axis give no frame: the matrix is left as it was.
bool orient_along(Mat4& m, Vec4 d, const Vec4& up, bool stretch, bool shorter_only,
                  float reference);

}  // namespace jchain
