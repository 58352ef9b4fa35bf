#include <gtest/gtest.h>

#include <cmath>

#include "class/c_pause.h"
#include "expect_near.h"
#include "game/stage/lighting.h"
#include "light_test_fixture.h"

namespace {

using light_test::ambient;
using light_test::LightSetSpec;
using light_test::point;
using light_test::zone;
using Lighting = light_test::LightTest;

// Equal strengths keep the earlier light in front; a light no stronger than the fourth drops.
TEST(LightRanking, FallingStrengthsAndEqualOnesKeepTheirOrder) {
  g_LightManager = LightManager{};
  LightRecord l[6]{};
  light_rank_reset(7.0f);
  EXPECT_FLOAT_EQ(g_LightManager.rank[3].key, 7.0f);
  const float strengths[] = {5, 9, 5, 1, 0.5f, 5};
  for (int i = 0; i < 6; ++i) light_rank_insert(&l[i], float(i), strengths[i]);
  const LightRecord* want[] = {&l[1], &l[0], &l[2], &l[5]};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(g_LightManager.ranked[i], want[i]) << i;
  }
  EXPECT_FLOAT_EQ(g_LightManager.rank[3].key, 5.0f);
  light_rank_insert(&l[3], 3, 5);  // equal to the fourth: nothing
  EXPECT_EQ(g_LightManager.ranked[3], &l[5]);
  g_LightManager = LightManager{};
}

LightSetSpec one_point_set(float distance) {
  LightSetSpec s;
  s.ambients = {ambient(10, 20, 30)};
  s.zones = {zone(0, 0, 100, 1.0f, 0)};
  s.points = {point(distance, 0, 0, 50, 100)};
  return s;
}

// A point light fades between 0.95 and 1.05 of its range (not while an event runs) and is not
// ranked at its range; the direction matrix holds the negated directions as columns.
TEST_F(Lighting, PointLightFadesNearItsRangeAndDropsOutAtIt) {
  struct Case {
    float distance;
    uint32_t state_a;
    float strength;  // intensity / d * range, faded
  };
  const Case cases[] = {
      {50, 0, 100.0f},
      {99, 0, 50.0f / 99 * 100 * 0.6f},
      {99, kLightStateAEvent, 50.0f / 99 * 100},
      {100, 0, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    load(one_point_set(c.distance));
    state_word_a() = c.state_a;
    place(0, 0, 0);
    light_apply_to_object(&model);
    const Mat4& d = directions();
    // Slot 0: the light is at +x, so the direction toward the object is -x, negated to +x.
    EXPECT_NEAR(d.row[0].x, c.strength, 1e-3f);
    EXPECT_NEAR(colours().row[0].x, c.strength, 1e-3f);  // 255 * s / 255
    // Slot 2: the zone's light along -y; row 3 of the transposed matrix is (0, 0, 0, 1).
    EXPECT_FLOAT_EQ(d.row[1].z, 1.0f);
    test::expect_vec_near(d.row[3], Vec4{0, 0, 0, 1}, 0);
    test::expect_vec_near(colours().row[2], Vec4{1, 1, 1, 1}, 0);
    test::expect_vec_near(colours().row[3], Vec4{10, 20, 30, 1}, 0);
  }
}

// An unlit model (or no set) gets black lights and a grey ambient; its directions are kept.
TEST_F(Lighting, UnlitModelGetsGreyAmbientWhateverTheSet) {
  load(one_point_set(10));
  place(0, 0, 0);
  Mat4 marker{};
  marker.row[2].y = 42.0f;
  *emu::to_ptr<Mat4>(model.buffer[0].light_direction) = marker;
  model.flags = kModelFlagUnlit;
  light_apply_to_object(&model);
  EXPECT_EQ(directions(), marker);
  for (int r = 0; r < 3; ++r) test::expect_vec_near(colours().row[r], Vec4{}, 0);
  test::expect_vec_near(colours().row[3], Vec4{0.9f, 0.9f, 0.9f, 0.9f}, 0);
}

// A light exactly at the lit position has no direction: it adds nothing (no division by 0).
TEST_F(Lighting, LightAtTheLitPositionAddsNothing) {
  load(one_point_set(0));
  place(0, 0, 0);
  light_apply_to_object(&model);
  EXPECT_EQ(g_LightManager.slot[0].light.kind, kLightKindPoint);
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(directions().row[r].x, 0.0f) << r;
    EXPECT_FALSE(std::isnan(directions().row[r].y)) << r;
  }
  test::expect_vec_near(colours().row[0], Vec4{}, 0);
}

// The zone in reach blends toward the default zone over its last 50 units, only when it is the
// only one in reach; of several the most intense (the earlier on a tie) lights in full.
TEST_F(Lighting, ZoneChoiceAndItsBlendTowardTheDefaultZone) {
  struct Case {
    const char* what;
    float x, radius;
    float zone2_intensity;  // 0: no second zone; negative: inactive
    float ambient, intensity;
  };
  const Case cases[] = {
      {"deep inside", 1025, 0, 0, 100, 2},
      {"25 from the reach", 1100, 0, 0, 50, 1.5f},
      {"at the reach", 1125, 0, 0, 0, 1},
      {"beyond the reach", 1130, 0, 0, 0, 1},
      {"the model's radius widens the reach", 1110, 10, 0, 50, 1.5f},
      {"two zones: the stronger in full", 1100, 0, 3, 200, 3},
      {"two zones, a tie: the earlier in full", 1100, 0, 2, 100, 2},
      {"an inactive zone is passed over", 1100, 0, -3, 50, 1.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LightSetSpec s;
    s.ambients = {ambient(0, 0, 0), ambient(100, 100, 100), ambient(200, 200, 200)};
    s.zones = {zone(0, 0, 100, 1, 0), zone(1000, 0, 100, 2, 1)};
    if (c.zone2_intensity != 0) {
      s.zones.push_back(zone(1050, 0, 100, std::fabs(c.zone2_intensity), 2));
      s.zones.back().active = c.zone2_intensity > 0;
    }
    load(s);
    place(c.x, 0, 0, c.radius);
    light_apply_to_object(&model);
    EXPECT_NEAR(colours().row[3].x, c.ambient, 1e-3f);
    EXPECT_NEAR(directions().row[1].z, c.intensity, 1e-5f);  // zone light along -y
  }
}

// With one zone only zone 0 lights, wherever the model is.
TEST_F(Lighting, ASingleZoneLightsEverywhere) {
  LightSetSpec s;
  s.ambients = {ambient(5, 6, 7)};
  s.zones = {zone(0, 0, 10, 1, 0)};
  load(s);
  place(5000, 0, 0);
  light_apply_to_object(&model);
  test::expect_vec_near(colours().row[3], Vec4{5, 6, 7, 1}, 0);
}

// Slot 1 blends the second and third lights by how far each is inside its range.
TEST_F(Lighting, SecondSlotBlendsTheSecondAndThirdLights) {
  LightSetSpec s;
  s.ambients = {ambient(0, 0, 0)};
  s.zones = {zone(0, 0, 10, 1, 0)};
  s.points = {point(0, 0, 100, 40, 200, 200, 0, 0),   // strength 20, f 0.5
              point(10, 0, 0, 100, 1000, 1, 1, 1),    // strength 99: the strongest
              point(0, 0, -50, 20, 200, 0, 100, 0)};  // strength 15, g 0.75
  s.points[0].byte2 = 9;
  load(s);
  light_select_for_point(Vec4{0, 0, 0, 1}, 5.0f);
  const LightRecord& s0 = g_LightManager.slot[0].light;
  const LightRecord& s1 = g_LightManager.slot[1].light;
  EXPECT_FLOAT_EQ(s0.x, 10.0f);
  EXPECT_EQ(s1.byte2, 9);
  EXPECT_NEAR(s1.z, 10.0f, 1e-4f);  // t = 0.4: 0.6 * -50 + 0.4 * 100
  EXPECT_NEAR(s1.r, 100.0f, 1e-4f);
  EXPECT_NEAR(s1.g, 75.0f, 1e-4f);
  EXPECT_FLOAT_EQ(s1.intensity, 60.0f);
  EXPECT_NEAR(s1.range, 15.0f, 1e-4f);  // distance to the blend plus the radius

  emu::to_ptr<LightPointRecord>(g_LightManager.points)[2].flags = 0;  // only two lights left
  light_select_for_point(Vec4{0, 0, 0, 1}, 5.0f);
  EXPECT_FLOAT_EQ(g_LightManager.slot[1].light.z, 100.0f);
  EXPECT_FLOAT_EQ(g_LightManager.slot[1].light.range, 200.0f);
}

// Stage models take the dynamic lights flagged 0x80, strongest (intensity + range) first, as
// positions in columns and colours in rows.
TEST_F(Lighting, StageModelsTakeFlaggedDynamicLightsAsPositions) {
  load(one_point_set(10));
  Mat4 junk{};
  for (Vec4& r : junk.row) r = Vec4{7, 7, 7, 7};
  *emu::to_ptr<Mat4>(model.buffer[0].light_colour) = junk;
  *emu::to_ptr<Mat4>(model.buffer[0].light_direction) = junk;
  light_dynamic_add(1, 2, 3, 0xff, 10, 100, 5, 0);  // not for stage models
  EXPECT_EQ(light_apply_to_model(&model), 0u);
  EXPECT_EQ(colours(), Mat4{});
  EXPECT_EQ(directions(), Mat4{});

  light_dynamic_add(4, 5, 6, 0x0000ff, 10, 51, 5, kDynamicLightsStage);
  light_dynamic_add(7, 8, 9, 0x00ff00, 20, 102, 5, kDynamicLightsStage);
  light_dynamic_add(0, 0, 0, 0xffffff, 99, 99, 0, kDynamicLightsStage);  // no frames left
  EXPECT_EQ(light_apply_to_model(&model), 2u);
  EXPECT_EQ(g_LightManager.stage_light_count, 2);
  const Mat4& p = directions();
  test::expect_vec_near(Vec4{p.row[0].x, p.row[1].x, p.row[2].x, p.row[3].x},
                        Vec4{7, 8, 9, 1.0f / 400}, 1e-7f);
  test::expect_vec_near(Vec4{p.row[0].y, p.row[1].y, p.row[2].y, p.row[3].y},
                        Vec4{4, 5, 6, 1.0f / 100}, 1e-7f);
  test::expect_vec_near(colours().row[0], Vec4{0, 102, 0, 20}, 1e-4f);
  test::expect_vec_near(colours().row[1], Vec4{51, 0, 0, 10}, 1e-4f);
  test::expect_vec_near(colours().row[2], Vec4{}, 0);
}

}  // namespace
