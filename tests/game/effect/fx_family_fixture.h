#pragma once
// What the tests of the appearance effects and of the smoke-and-debris bursts share: the
// program's start-up, a fresh effect pool per test, effect data whose frame lists never end, an
// enemy with a few joints, a flat floor at height 0 (the area's least height, with no collision
// data) and a camera that sees +-1000 around the origin.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/effect_data_builder.h"
#include "game/effect/effect_services.h"
#include "game/flow/heap.h"
#include "game/menu/scroll_layer.h"
#include "game/object/game_object.h"
#include "game/object/object_services.h"
#include "game/stage/area_state.h"
#include "program_startup.h"

namespace fxtest {

inline constexpr uint32_t kFrameLists = 20;
inline constexpr uint32_t kHeapBytes = 4u << 20;

// Every frame list: two records, the second looping back to the first.
inline std::vector<uint8_t> endless_blob() {
  std::vector<std::vector<fixture::EffectFrame>> lists(
      kFrameLists, {fixture::EffectFrame{0, 3}, fixture::EffectFrame{0, 1, true}});
  return fixture::effect_blob(lists);
}

inline uint32_t console_bytes(const std::vector<uint8_t>& bytes) {
  auto* p = static_cast<uint8_t*>(emu::console_static_bytes(bytes.size(), 16));
  std::memcpy(p, bytes.data(), bytes.size());
  return emu::to_addr(p);
}

inline void register_bank(uint8_t bank) {
  if (effect_data_find(effect_key(bank, 0))) return;
  const std::vector<uint8_t> blob = endless_blob();
  effect_register_data(console_bytes(blob), bank, 0, uint32_t(blob.size()));
}

// A camera that keeps world x and y as screen offsets from the centre and sees points within
// 1000 of the origin on x and y.
inline void set_camera() {
  CameraScreenMatrix = Mat4{};
  CameraScreenMatrix.row[0] = Vec4{1, 0, 0, 0};
  CameraScreenMatrix.row[1] = Vec4{0, 1, 0, 0};
  CameraScreenMatrix.row[2] = Vec4{0, 0, 1, 0};
  CameraScreenMatrix.row[3] = Vec4{2048, 2048, 4000, 1};
  CameraClipMatrix = Mat4{};
  CameraClipMatrix.row[0] = Vec4{0.001f, 0, 0, 0};
  CameraClipMatrix.row[1] = Vec4{0, 0.001f, 0, 0};
  CameraClipMatrix.row[2] = Vec4{0, 0, 0.0001f, 0};
  CameraClipMatrix.row[3] = Vec4{0, 0, 0, 1};
  CameraDepthRow = Vec4{0, 0, 0, 0};
}

// The program started once; each test gets a fresh 1024-instance pool (which drops the area
// banks), the persistent banks 0, 2, 3 and 4, and quiet system words.
class FamilyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::program_startup().started);
    // No collision data: the floor is the area's least height. Then the area's work heap and
    // the pool, above what the start-up left resident.
    collision_world_reset();
    static const uint32_t resident = (g_System.resident_top + 15) & ~15u;
    heap_init(game_heap(), emu::to_ptr<uint8_t>(resident), kHeapBytes);
    g_System.resident_top = resident + kHeapBytes;
    g_System.state_b = 0;
    std::memset(g_System.freeze, 0, sizeof g_System.freeze);
    g_System.fast_random[0] = g_System.fast_random[1] = kFastRandStart;
    effect_pool_build(1024);
    for (uint8_t bank : {0, 2, 3, 4}) register_bank(bank);
    g_ScrollLayers = UvRectList{};
    g_AreaState.least_height = 0.0f;
    set_camera();
  }

  static void frame() { effect_update_all(0); }

  // An enemy of that kind at the origin whose joints stand at the given points.
  static GameObject* enemy(uint8_t kind, const std::vector<Vec4>& joints) {
    auto* o = new (emu::console_static_bytes(sizeof(GameObject), 16)) GameObject();
    auto* m = new (emu::console_static_bytes(sizeof(Model), 16)) Model();
    auto* world = static_cast<Mat4*>(
        emu::console_static_bytes(sizeof(Mat4) * (joints.empty() ? 1 : joints.size()), 16));
    for (size_t j = 0; j < joints.size(); ++j) {
      world[j] = Mat4{};
      world[j].row[0] = Vec4{1, 0, 0, 0};
      world[j].row[1] = Vec4{0, 1, 0, 0};
      world[j].row[2] = Vec4{0, 0, 1, 0};
      world[j].row[3] = Vec4{joints[j].x, joints[j].y, joints[j].z, 1};
    }
    m->joint_count = uint16_t(joints.size());
    m->world = emu::to_addr(world);
    o->kind = kind;
    o->class_id = 2;
    o->position = Vec4{0, 0, 0, 1};
    o->model = m;
    return o;
  }

  static std::vector<EffectInstance*> live(uint32_t id) {
    std::vector<EffectInstance*> v;
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      if (e->id == id) v.push_back(e);
    return v;
  }
  static size_t count(uint32_t id) { return live(id).size(); }
  static size_t active() {
    size_t n = 0;
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get()) ++n;
    return n;
  }
  static uint8_t alpha(const EffectInstance* e) { return uint8_t(e->colour >> 24); }
};

}  // namespace fxtest
