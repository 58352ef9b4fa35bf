#pragma once
// Three-lane vector helpers of the joint bodies; results carry w = 0 unless said otherwise.
#include "sdk/vu0_math.h"
#include "sdk/vu0_types.h"

namespace jbody {

inline Vec4 add3(const Vec4& a, const Vec4& b) { return Vec4{a.x + b.x, a.y + b.y, a.z + b.z, 0}; }
inline Vec4 sub3(const Vec4& a, const Vec4& b) { return Vec4{a.x - b.x, a.y - b.y, a.z - b.z, 0}; }
inline Vec4 scale3(const Vec4& a, float s) { return Vec4{a.x * s, a.y * s, a.z * s, 0}; }
inline float dot3(const Vec4& a, const Vec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec4 cross3(const Vec4& a, const Vec4& b) {
  return Vec4{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}
inline float length3(const Vec4& v) { return Vu0SqrtAbs(dot3(v, v)); }

// World vector into the axes of the orientation rows 0-2, and back.
inline Vec4 to_body(const Mat4& o, const Vec4& v) {
  return Vec4{dot3(o.row[0], v), dot3(o.row[1], v), dot3(o.row[2], v), 0};
}
inline Vec4 to_world(const Mat4& o, const Vec4& v) {
  return add3(add3(scale3(o.row[0], v.x), scale3(o.row[1], v.y)), scale3(o.row[2], v.z));
}

}  // namespace jbody
