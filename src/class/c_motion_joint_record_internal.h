#pragma once
// What the limb passes share: the record fields as vectors, the track's layer and the bounds of
// the pose buffers.
#include <cstdint>

#include "class/c_motion.h"
#include "class/c_motion_joint_record.h"

namespace limb {

// Layer flag: kept (or started) this frame.
inline constexpr uint32_t kLayerAdvancing = 0x8;

inline Vec4 vec(const float* f) { return Vec4{f[0], f[1], f[2], f[3]}; }
inline void store(float* f, const Vec4& v) {
  f[0] = v.x;
  f[1] = v.y;
  f[2] = v.z;
  f[3] = v.w;
}
inline Vec4 sub3(const Vec4& a, const Vec4& b) { return Vec4{a.x - b.x, a.y - b.y, a.z - b.z, 0}; }
inline Vec4 cross3(const Vec4& a, const Vec4& b) {
  return Vec4{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}
inline float dot3(const Vec4& a, const Vec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The advancing layer of track n, or null (no layer, or not kept this frame).
MotionLayer* advancing_layer(const MotionControllerLayers* c, uint32_t n);
// The layer of track n, or null.
MotionLayer* track_layer(const MotionControllerLayers* c, uint32_t n);
const JointRecordTemplate* templates(const MotionControllerLayers* c);
JointRecord* records(const MotionLayer* l);
// True for a pose index inside the pose buffers; an index past them is reported once.
bool pose_index_ok(uint32_t j);
// rot(v): the rotation by the radians v.x, v.y, v.z.
Mat4 rot(const float* angles);

}  // namespace limb
