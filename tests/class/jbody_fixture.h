#pragma once
// A small breakable model for the joint-body tests: joint 0 at the origin, joint 1 above it and
// joint 2 beside joint 1. Joint 1 owns a group-7 part (a 40 x 20 x 30 box whose corners come
// twice, the second copy a unit off so that it merges); joints 0 and 2 own none. A flat floor
// at a height the test picks answers the segment tests.
#include <cstring>
#include <vector>

#include "class/c_jbody.h"
#include "class/c_model.h"
#include "class/c_motion_services.h"
#include "class/c_system.h"
#include "console_scene.h"
#include "emu/memory/console_memory.h"
#include "fixtures/fixtures.h"
#include "sdk/vu0_math.h"

namespace jbody_test {

inline constexpr uint32_t kChunkAt = 0x00200000;
inline constexpr uint32_t kModelAt = 0x00300000;
inline constexpr uint32_t kModelBufferAt = 0x00310000;
inline constexpr uint32_t kSetAt = 0x00500000;
inline constexpr uint32_t kBufferAt = 0x00500100;
inline constexpr uint32_t kStride =
    0x01000000;  // a second model's blocks lie this far above the first's

inline const Vec4 kJoint1Rest{0, 50, 0, 1};
inline constexpr float kBox[3] = {20, 10, 15};  // half extents of joint 1's part

// The strip of n corners of the box around joint 1's rest position, then the same corners
// moved by (1, 0, 0), all on joint `joint`.
inline fixture::ModelStripSpec box_strip(uint8_t joint) {
  fixture::ModelStripSpec s;
  for (int copy = 0; copy < 2; ++copy)
    for (int c = 0; c < 8; ++c) {
      s.positions.push_back(kJoint1Rest.x + ((c & 1) ? kBox[0] : -kBox[0]) + float(copy));
      s.positions.push_back(kJoint1Rest.y + ((c & 2) ? kBox[1] : -kBox[1]));
      s.positions.push_back(kJoint1Rest.z + ((c & 4) ? kBox[2] : -kBox[2]));
      s.joint_pairs.push_back(uint8_t(4 * joint));
      s.joint_pairs.push_back(uint8_t(4 * joint));
      s.weights.push_back(31);
    }
  s.vertices = uint16_t(s.weights.size());
  return s;
}

inline fixture::ModelChunkSpec breakable_spec() {
  fixture::ModelChunkSpec spec;
  fixture::ModelPartSpec body;  // the unbreakable rest, on joint 0
  body.groups = 1;
  fixture::ModelPartSpec piece;
  piece.groups = 0x80;
  piece.strips = {box_strip(1)};
  spec.parts = {body, piece};
  spec.joints = {{255, 0, 0, 0, 0}, {0, 0, 0, 50, 0}, {1, 0, 10, 0, 0}};
  return spec;
}

inline Mat4& world(Model* m, uint32_t j) { return emu::to_ptr<Mat4>(m->world)[j]; }
inline Mat4& skin(Model* m, uint32_t j) {
  return emu::to_ptr<Mat4>(m->buffer[g_System.buffer_index & 1].skinning)[j];
}

// world = local followed by the parent's world (or the root matrix).
inline void pose(Model* m) {
  for (uint32_t j = 0; j < m->joint_count; ++j) {
    const ModelJoint* joint = model_joint(m, j);
    const Mat4& parent = joint->parent < m->joint_count ? world(m, joint->parent) : m->root;
    Vu0MultiplyMatrix(world(m, j), parent, joint->local);
  }
}

inline Model* place(const fixture::ModelChunkSpec& spec, uint32_t offset = 0) {
  Model* m = test::place_model(spec, kChunkAt + offset, kModelAt + offset, kModelBufferAt + offset);
  pose(m);
  return m;
}

// The floor the segment tests see: a plane y = height over the whole stage.
struct Floor {
  float height = 0;
  int tests = 0;
  uint32_t last_mask = 0;
};
inline Floor g_floor;

inline int32_t floor_segment_test(CollisionBody* body, CollisionWorld*, Vec4* hit, Vec4* plane,
                                  uint32_t* mask) {
  ++g_floor.tests;
  g_floor.last_mask = *mask;
  const Vec4 a = body->start, b = body->end;
  const float h = g_floor.height;
  if (!(a.y >= h && b.y < h)) return 0;
  const float t = (a.y - h) / (a.y - b.y);
  *hit = Vec4{a.x + (b.x - a.x) * t, h, a.z + (b.z - a.z) * t, 1.0f};
  *plane = Vec4{0, 1, 0, -h};
  return 1;
}

inline void install_floor(float height) {
  g_floor = Floor{};
  g_floor.height = height;
  static const CollisionQueryHooks hooks{nullptr, floor_segment_test};
  collision_set_query_hooks(&hooks);
}

}  // namespace jbody_test
