/*
 * Gives each test a fresh scene and clears the live effects after it. SetUp winds the resident
 * memory back, builds the effect pool and the heap, places the scene in console memory, registers
 * its effect data and then constructs the two objects on it. Tests spawn effects from those
 * objects, step them with update() and look them up with of_kind(). The scene pointer, its
 * generation and the first resident top are globals because they must outlast a single fixture
 * instance.
 */
#pragma once
// The scene family 7's tests share: one carrier, one part with a small posed model and two
// pairs of trail points, started from the program's start-up.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

#include "class/c_model.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/effect_data_builder.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx07_params.h"
#include "game/flow/heap.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "program_startup.h"

namespace fx07_test {

constexpr uint32_t kJoints = 8;

// The objects are raw storage so that SetUp can construct them anew with placement new; nothing
// runs their destructors.
struct Scene {
  alignas(16) uint8_t carrier[sizeof(CharacterObject)];
  alignas(16) uint8_t part[sizeof(PartObject)];
  Model body, weapon;
  Mat4 body_joints[24], weapon_joints[24];
  Vec4 points[4];
  uint8_t blob[2048];
};

inline Scene* g_scene = nullptr;
// A change in this number means the scene pointer is stale and the scene has to be allocated
// again.
inline uint32_t g_generation = 0;
// Zero means not recorded yet; afterwards it keeps the top found by the first test.
inline uint32_t g_resident_top = 0;

// Leaves every joint unrotated at height 10 x j, so joint 3 stands at y 30 and joint 5 at y 50.
// All 24 matrices are written whatever the count, so the array must hold 24.
inline void pose(Model* m, Mat4* joints, uint16_t count) {
  std::memset(static_cast<void*>(m), 0, sizeof(Model));
  for (uint32_t j = 0; j < 24; ++j) {
    joints[j] = Mat4{};
    joints[j].row[0] = Vec4{1, 0, 0, 0};
    joints[j].row[1] = Vec4{0, 1, 0, 0};
    joints[j].row[2] = Vec4{0, 0, 1, 0};
    joints[j].row[3] = Vec4{0, 10.0f * float(j), 0, 1};
  }
  m->joint_count = count;
  m->world = emu::to_addr(joints);
}

class Fx07Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::program_startup().started);
    saved_player = obj_player();
    if (!g_resident_top) g_resident_top = g_System.resident_top;
    // Has to come before the allocations below, or each test would start from where the last one
    // left the top.
    g_System.resident_top = g_resident_top;
    effect_pool_build(256);
    heap_init(game_heap(), static_cast<uint8_t*>(sys_resident_alloc(1u << 20)), 1u << 20);
    if (!g_scene || g_generation != emu::console_static_generation()) {
      g_scene = emu::console_static<Scene>(1);
      g_generation = emu::console_static_generation();
    }
    Scene* s = g_scene;
    std::vector<std::vector<fixture::EffectFrame>> lists(32, {{0, 2, false}, {0, 1, true}});
    const std::vector<uint8_t> blob = fixture::effect_blob(lists);
    // A failed check returns from SetUp before the copy can run past the blob.
    ASSERT_LE(blob.size(), sizeof s->blob);
    std::memcpy(s->blob, blob.data(), blob.size());
    for (uint8_t bank : {0, 2, 3, 5, 6, 7, 8})
      effect_register_data(emu::to_addr(s->blob), bank, 0, uint32_t(blob.size()));
    // The banks of the last row of each table.
    effect_register_data(emu::to_addr(s->blob), 26, 3, uint32_t(blob.size()));
    effect_register_data(emu::to_addr(s->blob), 27, 0, uint32_t(blob.size()));
    pose(&s->body, s->body_joints, 24);
    pose(&s->weapon, s->weapon_joints, kJoints);
    s->points[0] = Vec4{0, 0, 0, 1};
    s->points[1] = Vec4{0, 0, 20, 0};
    s->points[2] = Vec4{1, 0, 0, 1};
    s->points[3] = Vec4{1, 0, 20, 0};
    carrier = new (s->carrier) CharacterObject();
    carrier->alive = 1;
    carrier->class_id = 2;
    carrier->flags = kObjActive | kObjVisible;
    carrier->model = &s->body;
    part = new (s->part) PartObject();
    part->alive = 1;
    part->class_id = 4;
    part->kind = 5;
    part->flags = kObjActive | kObjVisible;
    part->model = &s->weapon;
    part->owner = carrier;
    part->trail_points = s->points;
  }
  void TearDown() override {
    effect_kill_mask(0xffffffff);
    obj_player_set(saved_player);
  }

  // The family is bits 16 to 23 of the id and the kind the top byte, so 0x15070002 is family 7,
  // kind 21.
  static std::vector<EffectInstance*> of_kind(uint8_t kind) {
    std::vector<EffectInstance*> v;
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      if (uint8_t(e->id >> 16) == 7 && uint8_t(e->id >> 24) == kind) v.push_back(e);
    return v;
  }
  static void update() {
    g_EffectManager.killed_categories = 0;
    effect_update_all(0);
  }

  CharacterObject* carrier = nullptr;
  PartObject* part = nullptr;
  GameObject* saved_player = nullptr;
};

}  // namespace fx07_test
