#pragma once
// Family 8 over the started program: the draw tests' fresh frame and camera (at the origin,
// looking along +z), the family's effect data in banks 0, 2, 5 and 7 (long frame lists), a flat
// floor at height 0 and a seeded main random word.
#include <gtest/gtest.h>

#include "../effect_draw_support.h"
#include "fixtures/fixtures.h"
#include "game/effect/effect_families.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx08_fields.h"
#include "game/object/object_services.h"

namespace fx08test {

inline uint8_t kind_of(const EffectInstance* e) { return uint8_t(e->id >> 24); }
inline uint8_t family_of(const EffectInstance* e) { return uint8_t(e->id >> 16); }
inline uint8_t bank_of(const EffectInstance* e) { return uint8_t(e->id); }
inline uint8_t alpha_of(const EffectInstance* e) { return uint8_t(e->colour >> 24); }

class Fx08 : public drawtest::EffectDraw {
 protected:
  void SetUp() override {
    drawtest::EffectDraw::SetUp();
    // Persistent banks go before any area bank.
    effect_area_data_drop();
    const std::vector<fixture::EffectFrame> list = {{0, 250}, {0, 0}};
    const auto data = fixture::effect_blob(std::vector(14, list));
    for (uint8_t bank : {0, 2, 5, 7}) place.reg(bank, 0, data);
    g_AreaState.grid_exp = 10;
    g_AreaState.grid_size = 1024;
    floor_at(0.0f);
    g_System.fast_random[0] = 0x12345678;
  }
  void TearDown() override { collision_world_reset(); }

  // One flat floor at height y where x + z < 8000 (tests keep to positive x and z).
  void floor_at(float y) {
    fixture::CollisionChunkSpec s;
    s.vertices = {{0, y, 0}, {0, y, 8000}, {8000, y, 0}};
    s.triangles = {fixture::CollisionTriSpec{}};
    const fixture::Bytes chunk = fixture::collision_chunk(s);
    collision_world_reset();
    collision_data_load(place.put(chunk), uint32_t(chunk.size()));
  }

  static void update(int passes = 1) {
    for (int i = 0; i < passes; ++i) effect_update_all(0);
  }
  static std::vector<EffectInstance*> live() { return active_list(); }
  static bool alive(const EffectInstance* e) {
    for (EffectInstance* a : active_list())
      if (a == e) return true;
    return false;
  }
  // The records of bucket 1022, oldest first.
  static std::vector<drawtest::Record> far_records() {
    std::vector<drawtest::Record> out;
    for (const drawtest::Record& r : drawtest::records())
      if (r.bucket == 1022) out.push_back(r);
    return out;
  }
};

}  // namespace fx08test
