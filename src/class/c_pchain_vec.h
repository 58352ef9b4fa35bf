#pragma once
// Four-lane vector helpers of the point chains and the trails, and the model data they read.
#include <cstdint>

#include "base/calc.h"
#include "class/c_model.h"
#include "emu/memory/console_memory.h"
#include "sdk/vu0_types.h"

namespace pchain {

// Below this a length has no direction: a correction that would divide by it is skipped.
inline constexpr float kMinLength = 1e-5f;

inline Vec4 add(const Vec4& a, const Vec4& b) {
  return Vec4{a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
inline Vec4 sub(const Vec4& a, const Vec4& b) {
  return Vec4{a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
inline Vec4 scale(const Vec4& a, float s) { return Vec4{a.x * s, a.y * s, a.z * s, a.w * s}; }
inline float dot3(const Vec4& a, const Vec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec4 cross(const Vec4& a, const Vec4& b) {
  return Vec4{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}
// v / |v| with w = 0; false (out untouched) when v is too short to have a direction.
bool normalise(Vec4& out, const Vec4& v);

inline Mat4* world_of(const Model* m, uint32_t joint) {
  return emu::to_ptr<Mat4>(m->world) + joint;
}
// The joint's rest offset from its parent (x, y, z; the bone length in w).
inline Vec4 rest_offset(const Model* m, uint32_t joint) {
  const float* b = emu::to_ptr<float>(m->binds) + 4 * joint;
  return Vec4{b[0], b[1], b[2], 0.0f};
}
// The matrix a joint hangs from: its parent's world matrix, or the model's root matrix for a
// joint without a parent.
const Mat4& parent_world(const Model* m, uint32_t joint);
// The skinning matrices the drawing reads (the selected frame buffer's), or null.
Mat4* skinning_of(const Model* m);

}  // namespace pchain
