#pragma once
// What the family tests share over the started program: the draw tests' fresh frame and camera,
// effect data with long frame lists in the given persistent banks, a flat floor at height 0, a
// seeded main random word, and the family's update passes.
#include <gtest/gtest.h>

#include <initializer_list>

#include "effect_draw_support.h"
#include "fixtures/fixtures.h"
#include "game/object/object_services.h"
#include "game/stage/area_state.h"

namespace familytest {

class FamilyFixture : public drawtest::EffectDraw {
 protected:
  void start(std::initializer_list<uint8_t> banks) {
    drawtest::EffectDraw::SetUp();
    // Persistent banks go before any area bank.
    effect_area_data_drop();
    const std::vector<fixture::EffectFrame> list = {{0, 250}, {0, 0}};
    const auto data = fixture::effect_blob(std::vector(14, list));
    for (uint8_t bank : banks) place.reg(bank, 0, data);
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
};

}  // namespace familytest
