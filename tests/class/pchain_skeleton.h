#pragma once
// A small synthetic skeleton for the point chains and trails: joint 0 hangs from the root
// matrix, joint j from joint j - 1, each offset by the same vector from its parent; the world
// matrices are set to the rest pose. Also the scene the chains read, set by the tests.
#include <cstring>

#include "class/c_model.h"
#include "class/c_physics_scene.h"
#include "class/c_system.h"
#include "console_scene.h"
#include "emu/memory/console_memory.h"
#include "fixtures/fixtures.h"
#include "sdk/vu0_math.h"

namespace pchain_test {

inline constexpr uint32_t kChunkAt = 0x00200000;
inline constexpr uint32_t kModelAt = 0x00300000;
inline constexpr uint32_t kModelBufferAt = 0x00310000;
inline constexpr uint32_t kChainAt = 0x00500000;
inline constexpr uint32_t kChainBufferAt = 0x00500100;

[[nodiscard]] inline bool system_reset() { return test::reset_console_frame(); }

inline Mat4& world(Model* m, uint32_t j) { return emu::to_ptr<Mat4>(m->world)[j]; }

// world = local followed by the parent's world (or the root matrix).
inline void pose(Model* m) {
  for (uint32_t j = 0; j < m->joint_count; ++j) {
    const ModelJoint* joint = model_joint(m, j);
    const Mat4& parent = joint->parent < m->joint_count ? world(m, joint->parent) : m->root;
    Vu0MultiplyMatrix(world(m, j), parent, joint->local);
  }
}

inline Model* skeleton(uint32_t joints, Vec4 offset, uint32_t at = kModelAt,
                       uint32_t buffer = kModelBufferAt, uint32_t chunk_at = kChunkAt) {
  fixture::ModelChunkSpec spec;
  for (uint32_t j = 0; j < joints; ++j)
    spec.joints.push_back({uint8_t(j == 0 ? 255 : j - 1), 2, offset.x, offset.y, offset.z});
  Model* m = test::place_model(spec, chunk_at, at, buffer);
  pose(m);
  return m;
}

// The scene's answers, set by each test.
struct Scene {
  uint16_t area = 0;
  uint8_t variant[3] = {};
  EventClock event;
  uint32_t player_model = 0;
  uint32_t object_model = 0;  // the class-2 kind-29 object's
  uint32_t object_status = 0;
  float focal = 0.0f;
  uint16_t character_bytes = 0;
};
inline Scene g_scene;

inline void install_scene() {
  g_scene = Scene{};
  const PhysicsScene s{[] { return g_scene.area; },
                       [](int32_t c) { return c >= 0 && c < 3 ? g_scene.variant[c] : uint8_t(0); },
                       [] { return g_scene.event; },
                       [] { return g_scene.player_model; },
                       [](uint8_t cls, uint8_t kind, uint8_t sub, uint32_t* status) -> uint32_t {
                         if (cls != 2 || kind != 29 || sub != 0 || g_scene.object_model == 0)
                           return 0;
                         if (status) *status = g_scene.object_status;
                         return g_scene.object_model;
                       },
                       [] { return g_scene.focal; },
                       [] { return g_scene.character_bytes; }};
  physics_scene_install(&s);
}

}  // namespace pchain_test
