#pragma once
// Family 12 in the program's effect system after its start-up: a fresh pool in area 0x100, the
// family's effect data in banks 0, 2 and 6 (every frame list long), four colour slots, a floor
// at height 0, a zone table whose zone 0 gives every point one material, an optional water
// surface, and objects whose models have a few joints at given points.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/heap.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "fixtures/effect_data_builder.h"
#include "fixtures/fixtures.h"
#include "fixtures/zone_table_builder.h"
#include "game/effect/effect_families.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx12_fields.h"
#include "game/effect/fx12_spark_points.h"
#include "game/flow/heap.h"
#include "game/object/game_object.h"
#include "game/object/object_services.h"
#include "game/stage/area_state.h"
#include "game/stage/water.h"
#include "program_startup.h"

namespace fx12test {

struct SoundCall {
  uint32_t id;
  int32_t param;
  const void* source;
};
extern std::vector<SoundCall> g_sounds;

inline constexpr uint32_t kResidentBase = 0x1000000;
inline constexpr uint32_t kChunkBase = 0x100000;
inline constexpr uint32_t kHeapBytes = 0x80000;
// The colour slots: alpha bytes 0x40, 0x50, 0x60 and 0x70.
inline constexpr uint32_t kSlots[4] = {0x40102030, 0x50405060, 0x60708090, 0x70a0b0c0};
inline constexpr uint32_t kLongFrames = 250;
inline constexpr uint32_t kFrameLists = 18;

inline uint8_t kind_of(const EffectInstance* e) { return uint8_t(e->id >> 24); }
inline uint8_t family_of(const EffectInstance* e) { return uint8_t(e->id >> 16); }
inline uint8_t alpha_of(const EffectInstance* e) { return uint8_t(e->colour >> 24); }
inline fx12::SparkFields spark(EffectInstance* e) { return fx12::SparkFields{e}; }

class Fx12Fixture : public ::testing::Test {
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
    // The family table as the start-up filled it.
    std::memcpy(g_EffectManager.families, families, sizeof families);
    DbgReportOnceForgetAll();
    g_sounds.clear();
    void* heap = emu::console_static_bytes(kHeapBytes, 16);
    ASSERT_NE(heap, nullptr);
    heap_init(game_heap(), heap, kHeapBytes);
    const std::vector<fixture::EffectFrame> list = {{0, uint8_t(kLongFrames)}, {0, 0}};
    const auto blob = fixture::effect_blob(std::vector(kFrameLists, list));
    for (uint8_t bank : {0, 2, 6}) {
      const uint32_t at = put(blob);
      effect_register_data(at, bank, 0, uint32_t(blob.size()));
    }
    effect_area_start();
    std::memcpy(g_EffectManager.area_colours, kSlots, sizeof kSlots);
    floor_at(0.0f);
    set_material(0);
    water_surface_list_set(nullptr);
    g_System.fast_random[0] = 0x12345678;
  }
  void TearDown() override {
    water_surface_list_set(nullptr);
    area_zone_table_set(0);
    collision_world_reset();
  }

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

  // Zone 0 gives every point this material.
  void set_material(uint8_t material) {
    fixture::ZoneSpec z0;
    z0.index = 0;
    z0.enabled = 0;
    z0.material = material;
    area_zone_table_set(put(fixture::zone_table({z0})));
  }

  // One water surface at `level` over x, z in [-5000, 5000].
  void set_water(float level) {
    WaterSurface* s = emu::console_static<WaterSurface>(2);
    s->kind = 2;
    s->draw_mode = 1;
    s->min[0] = -5000, s->min[1] = level, s->min[2] = -5000;
    s->max[0] = 5000, s->max[1] = level, s->max[2] = 5000;
    water_surface_list_set(s);
  }

  // An actor of class and kind at position whose model's joints lie at the given points.
  ActorObject* make_object(uint8_t cls, uint8_t kind, const Vec4& position,
                           const std::vector<Vec4>& joints) {
    ActorObject* o = emu::console_static<ActorObject>(1);
    o->alive = 1;
    o->class_id = cls;
    o->kind = kind;
    o->position = position;
    o->prev_position = position;
    Model* m = emu::console_static<Model>(1);
    Mat4* world = emu::console_static<Mat4>(uint32_t(joints.size()));
    for (size_t j = 0; j < joints.size(); ++j) {
      world[j].row[0] = Vec4{1, 0, 0, 0};
      world[j].row[1] = Vec4{0, 1, 0, 0};
      world[j].row[2] = Vec4{0, 0, 1, 0};
      world[j].row[3] = joints[j];
      world[j].row[3].w = 1;
    }
    m->joint_count = uint16_t(joints.size());
    m->world = emu::to_addr(world);
    o->model = m;
    return o;
  }
  static Mat4* joint(GameObject* o, uint32_t j) { return model_world_matrix(o->model.get(), j); }
  static void move_joint(GameObject* o, uint32_t j, const Vec4& p) {
    joint(o, j)->row[3] = Vec4{p.x, p.y, p.z, 1};
  }

  // A spark-point table with set 1 (and set 2 when given); returns its bytes' address.
  const uint8_t* spark_table(const std::vector<uint8_t>& set1, float radius,
                             const std::vector<uint8_t>& set2 = {}) {
    uint32_t* table = emu::console_static<uint32_t>(4);
    SparkPointSet* sets = emu::console_static<SparkPointSet>(2);
    const std::vector<uint8_t>* lists[2] = {&set1, &set2};
    for (int k = 0; k < 2; ++k) {
      if (lists[k]->empty()) continue;
      sets[k].count = uint32_t(lists[k]->size());
      std::memcpy(sets[k].joints, lists[k]->data(), lists[k]->size());
      sets[k].contact_radius = radius;
      table[1 + k] = emu::to_addr(sets + k);
    }
    return reinterpret_cast<const uint8_t*>(table);
  }

  // An impact as a tracker makes it, run by the next update pass.
  EffectInstance* make_impact(uint8_t style, uint8_t material, const Vec4& at,
                              GameObject* owner = nullptr, uint8_t multiplier = 0) {
    EffectInstance* e = effect_create(0x000C0000, 0x4000);
    EXPECT_NE(e, nullptr);
    e->position = at;
    e->prev_position = Vec4{0, 1, 0, 0};
    e->owner = owner;
    spark(e).style() = style;
    spark(e).row() = material;
    spark(e).multiplier() = multiplier;
    spark(e).set_surface_height(at.y);
    return e;
  }

  static void update(int passes = 1) {
    for (int i = 0; i < passes; ++i) effect_update_all(0);
  }
  // Live family-12 instances of that kind (any kind for -1), in list order.
  static std::vector<EffectInstance*> live(int kind = -1) {
    std::vector<EffectInstance*> v;
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      if (family_of(e) == 12 && (kind < 0 || kind_of(e) == kind)) v.push_back(e);
    return v;
  }
  static size_t count(int kind) { return live(kind).size(); }
  static bool alive(const EffectInstance* e) {
    for (EffectInstance* a = g_EffectManager.active_head.get(); a; a = a->next.get())
      if (a == e) return true;
    return false;
  }

 private:
  uint32_t next_ = kChunkBase;
};

}  // namespace fx12test
