/*
 * Checks obj_floor_height over one small floor at height 20, with a water height supplied through
 * the part world. The result is the higher of floor and water, or whichever of them exists.
 */
#include <gtest/gtest.h>

#include "../object/collision_probe_world.h"
#include "game/part/part.h"

namespace {

using probetest::ProbeWorld;
using probetest::pt;

// Read by the hook, which captures nothing and so needs it at file scope.
float g_water = kNoWater;

class FloorHeight : public ProbeWorld {
 protected:
  void SetUp() override {
    ProbeWorld::SetUp();
    // Saved before the test's own hooks go in, so that TearDown can put the earlier ones back.
    saved_ = part_world();
    part_world_install({nullptr, nullptr, nullptr, [](const Vec4&) { return g_water; }});
  }
  void TearDown() override {
    part_world_install(saved_);
    ProbeWorld::TearDown();
  }

 private:
  PartWorld saved_{};
};

TEST_F(FloorHeight, TheWaterCountsWhereNoFloorIsOrWhereItIsHigher) {
  fixture::CollisionChunkSpec spec;
  probetest::add_floor(spec, 0, 0, 256, 20);
  load(spec);
  ASSERT_EQ(collision_world_get(), world);
  struct Case {
    const char* what;
    Vec4 point;
    float water;
    float height;
    bool normal;
  } cases[] = {
      {"floor, no water", pt(100, 50, 100), kNoWater, 20.0f, true},
      {"floor above the water", pt(100, 50, 100), 10.0f, 20.0f, true},
      {"water above the floor", pt(100, 50, 100), 35.0f, 35.0f, true},
      {"water, no floor", pt(600, 50, 600), -40.0f, -40.0f, true},
      {"nothing", pt(600, 50, 600), kNoWater, -7.0f, false},
  };
  // Water at -40 still beats the fallback of -7, which counts only where there is neither floor
  // nor water.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_water = c.water;
    // The nines show whether the normal was written: with nothing below the point it must stay
    // untouched.
    Vec4 normal{9, 9, 9, 9};
    EXPECT_FLOAT_EQ(obj_floor_height(c.point, &normal, -7.0f), c.height);
    const Vec4 expected = c.normal ? Vec4{0, 1, 0, 1} : Vec4{9, 9, 9, 9};
    EXPECT_EQ(normal, expected);
    EXPECT_FLOAT_EQ(obj_floor_height(c.point, nullptr, -7.0f), c.height);
  }
}

}  // namespace
