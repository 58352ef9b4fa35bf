#pragma once
// Families 0 and 5 in the program's effect system after its start-up: a fresh pool, effect data
// in banks 0, 2, 5 and 25 (every frame list long), a floor at height 0 and a struck object whose
// model has a few joints.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/heap.h"
#include "class/c_model.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "fixtures/effect_data_builder.h"
#include "fixtures/fixtures.h"
#include "game/effect/effect_services.h"
#include "game/effect/particle_pool.h"
#include "game/flow/heap.h"
#include "game/object/game_object.h"
#include "game/object/object_services.h"
#include "game/stage/area_state.h"
#include "program_startup.h"

namespace hittest {

inline constexpr uint32_t kResidentBase = 0x1000000;
inline constexpr uint32_t kChunkBase = 0x100000;
inline constexpr uint32_t kHeapBytes = 0x100000;
inline constexpr uint32_t kFrameLists = 24;

inline uint8_t kind_of(const EffectInstance* e) { return uint8_t(e->id >> 24); }
inline uint8_t family_of(const EffectInstance* e) { return uint8_t(e->id >> 16); }
inline uint8_t alpha_of(const EffectInstance* e) { return uint8_t(e->colour >> 24); }

class HitFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::program_startup().started);
    uint32_t families[kEffectFamilies];
    std::memcpy(families, g_EffectManager.families, sizeof families);
    emu::mem_clear_all();
    g_System = SystemObject{};
    g_System.resident_top = kResidentBase;
    g_AreaState = AreaState{};
    g_AreaState.area = 0x100;
    g_AreaState.grid_exp = 10;
    g_AreaState.grid_size = 1024;
    g_EffectManager = EffectManager{};
    effect_tables_reset();
    std::memcpy(g_EffectManager.families, families, sizeof families);
    DbgReportOnceForgetAll();
    void* heap = emu::console_static_bytes(kHeapBytes, 16);
    ASSERT_NE(heap, nullptr);
    heap_init(game_heap(), heap, kHeapBytes);
    const std::vector<fixture::EffectFrame> list = {{0, 250}, {0, 0}};
    const auto blob = fixture::effect_blob(std::vector(kFrameLists, list));
    effect_area_start();  // drops banks 8 and up: bank 25 comes after it
    for (uint8_t bank : {0, 2, 5, 25}) {
      const uint32_t at = put(blob);
      effect_register_data(at, bank, 0, uint32_t(blob.size()));
    }
    floor_at(0.0f);
    g_System.fast_random[0] = 0x12345678;
    g_System.fast_random[1] = 0x9abcdef0;
  }
  void TearDown() override { collision_world_reset(); }

  uint32_t put(const std::vector<uint8_t>& bytes) {
    const uint32_t at = next_;
    std::memcpy(emu::to_ptr<uint8_t>(at), bytes.data(), bytes.size());
    next_ += (uint32_t(bytes.size()) + 15) & ~15u;
    return at;
  }

  // One flat floor at height y where x + z < 8000 (tests keep to positive x and z).
  void floor_at(float y) {
    fixture::CollisionChunkSpec s;
    s.vertices = {{0, y, 0}, {0, y, 8000}, {8000, y, 0}};
    s.triangles = {fixture::CollisionTriSpec{}};
    const fixture::Bytes chunk = fixture::collision_chunk(s);
    collision_world_reset();
    collision_data_load(put(chunk), uint32_t(chunk.size()));
  }
  void no_floor() { collision_world_reset(); }

  // An actor of class and kind at position whose model's joints lie at the given points (joint j
  // at position + (0, 100 + 10 j, 0) when none are given).
  ActorObject* make_object(uint8_t cls, uint8_t kind, const Vec4& position, uint32_t joints) {
    ActorObject* o = emu::console_static<ActorObject>(1);
    o->alive = 1;
    o->class_id = cls;
    o->kind = kind;
    o->position = position;
    o->prev_position = position;
    Model* m = emu::console_static<Model>(1);
    Mat4* world = emu::console_static<Mat4>(joints ? joints : 1);
    for (uint32_t j = 0; j < joints; ++j) {
      world[j].row[0] = Vec4{1, 0, 0, 0};
      world[j].row[1] = Vec4{0, 1, 0, 0};
      world[j].row[2] = Vec4{0, 0, 1, 0};
      world[j].row[3] = Vec4{position.x, position.y + 100 + 10.0f * j, position.z, 1};
    }
    m->root.row[0] = Vec4{1, 0, 0, 0};
    m->root.row[1] = Vec4{0, 1, 0, 0};
    m->root.row[2] = Vec4{0, 0, 1, 0};
    m->root.row[3] = Vec4{position.x, position.y, position.z, 1};
    m->joint_count = uint16_t(joints);
    m->world = emu::to_addr(world);
    o->model = m;
    return o;
  }

  static void update(int passes = 1) {
    for (int i = 0; i < passes; ++i) effect_update_all(0);
  }
  // Live instances of that family and kind (any kind for -1), in list order.
  static std::vector<EffectInstance*> live(int family, int kind = -1) {
    std::vector<EffectInstance*> v;
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      if (family_of(e) == family && (kind < 0 || kind_of(e) == kind)) v.push_back(e);
    return v;
  }
  static bool alive(const EffectInstance* e) {
    for (EffectInstance* a = g_EffectManager.active_head.get(); a; a = a->next.get())
      if (a == e) return true;
    return false;
  }
  static ParticlePool* pool_of(const EffectInstance* e) {
    return emu::to_ptr<ParticlePool>(e->buffer);
  }
  static uint32_t live_particles(const EffectInstance* e) {
    const ParticlePool* p = pool_of(e);
    uint32_t n = 0;
    for (uint16_t i = p->active_head; i != kParticleNone;
         i = particle_entry(const_cast<ParticlePool*>(p), i)->next)
      ++n;
    return n;
  }

 private:
  uint32_t next_ = kChunkBase;
};

}  // namespace hittest
