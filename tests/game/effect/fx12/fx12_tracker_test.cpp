/*
 * Runs spark trackers and point bursts update by update and checks when they fire and when they
 * end. A tracker follows one joint of its owner; when the joint is in reach it makes an impact,
 * which turns into particles in the same pass, so the tests detect impacts by counting particles.
 * The setup puts dust on the ground, and tests that need water or another material change it
 * before spawning. Joints have to be moved before the update that is meant to see them.
 */
#include <tuple>

#include "fx12_fixture.h"

namespace fx12test {
namespace {

// Style-1 impacts on material 33 make five kind-50 particles each.
constexpr uint8_t kDust = 33;
// A pass that makes exactly this many particles had one impact.
constexpr size_t kDustPerImpact = 5;

class Trackers : public Fx12Fixture {
 protected:
  void SetUp() override {
    Fx12Fixture::SetUp();
    set_material(kDust);
  }
  // The particles (kinds 50-62) made by the next pass.
  size_t made_by_pass() {
    // This is the net change over the pass, so it equals the number made as long as no earlier
    // particle ends in it.
    const size_t before = particles();
    update();
    return particles() - before;
  }
  static size_t particles() {
    size_t n = 0;
    for (EffectInstance* e : live())
      if (kind_of(e) >= 50 && kind_of(e) <= 62) ++n;
    return n;
  }
  // An object at base height 0 whose joint 1 is the tracked one.
  ActorObject* stepper(uint8_t cls, uint8_t kind, const Vec4& foot) {
    return make_object(cls, kind, Vec4{foot.x, 0, foot.z, 1}, {{foot.x, 0, foot.z}, foot});
  }
};

TEST_F(Trackers, ASingleShotNeverInReachMakesNothingAndDiesAfterItsLife) {
  ActorObject* o = stepper(2, 0x27, {300, 100, 300});
  fx12_spawn_hit_sparks(o, spark_table({1}, 30.0f), 0x10101);
  EffectInstance* t = live(48).at(0);
  // The joint stays 100 up with a reach of 30. The tracker lasts through 96 updates and ends in
  // the 97th.
  for (int i = 0; i < 96; ++i) ASSERT_EQ(made_by_pass(), 0u) << i;
  EXPECT_TRUE(alive(t));
  update();
  EXPECT_FALSE(alive(t));
}

TEST_F(Trackers, ASingleHitInReachMakesOneImpactOnTheFloorAndEnds) {
  // A height of 20 is within the reach of 30, so the first update fires.
  ActorObject* o = stepper(2, 0x27, {300, 20, 300});
  fx12_spawn_hit_sparks(o, spark_table({1}, 30.0f), 0x10101);
  EXPECT_EQ(made_by_pass(), kDustPerImpact);
  // Turned to the floor's normal, they fly up.
  for (EffectInstance* p : live(50)) EXPECT_GT(p->velocity.y, 0.0f);
  EXPECT_EQ(made_by_pass(), 0u);
  EXPECT_EQ(count(48), 0u);  // its one impact spent its strength
}

TEST_F(Trackers, MaterialsTwentyTwoAndTwentyEightMakeNoBurst) {
  for (uint8_t m : {22, 28}) {
    set_material(m);
    ActorObject* o = stepper(2, 0x27, {300, 20, 300});
    fx12_spawn_hit_sparks(o, spark_table({1}, 30.0f), 0x10101);
    EXPECT_EQ(made_by_pass(), 0u) << int(m);
    effect_kill_mask(0xffffffff);
  }
}

TEST_F(Trackers, StyleTwoReadsTheSurfaceAtTheModelsBaseHeight) {
  // Material 28 (no burst) from 50 up, dust below.
  fixture::ZoneSpec z0, high;
  z0.index = 0;
  z0.enabled = 0;
  z0.material = kDust;
  high.material = 28;
  high.height0 = 50;
  high.height1 = 500;
  fixture::zone_rect(high, 0, 0, 1000, 1000);
  area_zone_table_set(put(fixture::zone_table({z0, high})));
  // The joint is at 60 and the base at 0, both within the radius of 100. Style 1 reads material 28
  // at the joint and makes nothing; style 2 reads dust at the base and makes 40 particles of kind
  // 54.
  for (auto [packed, kind, made] : {std::tuple{0x10101u, 50, 0u}, {0x10102u, 54, 40u}}) {
    effect_kill_mask(0xffffffff);
    ActorObject* o = stepper(2, 0x27, {300, 60, 300});
    fx12_spawn_hit_sparks(o, spark_table({1}, 100.0f, {1}), packed);
    update();
    EXPECT_EQ(count(kind), made) << std::hex << packed;
  }
}

TEST_F(Trackers, AnImpactWithoutFloorDiesBeforeItRuns) {
  no_floor();
  ActorObject* o = stepper(2, 0x27, {300, 20, 300});
  fx12_spawn_hit_sparks(o, spark_table({1}, 30.0f), 0x10101);
  EXPECT_EQ(made_by_pass(), 0u);
  // No impact is left after the pass, but the tracker has paid for it and is itself still in the
  // list.
  EXPECT_EQ(count(0), 0u);
  EXPECT_EQ(spark(live(48).at(0)).strength(), 0);  // the impact was spent all the same
}

TEST_F(Trackers, AFootstepFiresPastSixtyAndThenOncePerContactSixtyApart) {
  ActorObject* o = stepper(2, 0x27, {300, 5, 300});
  fx12_spawn_hit_sparks(o, spark_table({1}, 30.0f), 0x401);
  std::vector<int> fired;
  for (int u = 1; u <= 16; ++u) {
    // 20 a frame; lifted out of reach in updates 9-12.
    const float y = (u >= 9 && u <= 12) ? 50.0f : 5.0f;
    // After update 3 the joint has gone 60, which is not enough; 80 in update 4 fires, and 80 more
    // in update 8. In update 12 it is again 80 further but lifted to 50, above the reach of 30, so
    // the next impact waits for update 13.
    move_joint(o, 1, Vec4{300.0f + 20 * u, y, 300});
    const size_t n = made_by_pass();
    if (n) {
      EXPECT_EQ(n, kDustPerImpact);
      fired.push_back(u);
      // At the owner's base height, jittered by at most 1.
      const auto dust = live(50);
      for (size_t i = dust.size() - n; i < dust.size(); ++i)
        EXPECT_NEAR(dust[i]->position.y, 0.0f, 1.0f);
    }
  }
  EXPECT_EQ(fired, (std::vector<int>{4, 8, 13}));
}

TEST_F(Trackers, WadingEnemiesSplashEveryFifthUpdateWhileNearlyStill) {
  set_water(20.0f);
  struct Case {
    uint8_t kind;
    uint8_t material;
    float step;  // per-frame move of the owner
    std::vector<int> splashes;
  };
  // A step of 10 per frame still counts as nearly still and 10.5 does not. Kinds 8 and 9 splash at
  // once and then every five updates: 1, 6, 11.
  const Case cases[] = {
      {8, 8, 0.0f, {1, 6, 11}},
      {9, 26, 10.0f, {1, 6, 11}},
      {8, 8, 10.5f, {}},
      {8, 0, 0.0f, {}},  // on other ground their footsteps make nothing
  };
  for (const Case& c : cases) {
    effect_kill_mask(0xffffffff);
    set_material(c.material);
    ActorObject* o = stepper(2, c.kind, {300, 5, 300});
    fx12_spawn_hit_sparks(o, spark_table({1}, 30.0f), 0x401);
    std::vector<int> got;
    for (int u = 1; u <= 12; ++u) {
      // The tracker sees the owner's step as position minus prev_position, so the old position
      // must be stored before the move.
      o->prev_position = o->position;
      o->position.x += c.step;
      move_joint(o, 1, Vec4{o->position.x, 5, 300});
      const size_t before = count(56);
      update();
      const auto splash = live(56);
      if (splash.size() == before) continue;
      got.push_back(u);
      // Ten above the water, spread by at most 6.
      for (size_t i = before; i < splash.size(); ++i)
        EXPECT_NEAR(splash[i]->position.y, 30.0f, 6.0f);
    }
    EXPECT_EQ(got, c.splashes) << int(c.kind) << " " << int(c.material) << " " << c.step;
  }
}

TEST_F(Trackers, WaterWithoutASurfaceKillsTheTracker) {
  // No water height is set here, so the tracker finds a water material without a surface and ends
  // in its first update.
  set_material(8);
  ActorObject* o = stepper(2, 8, {300, 5, 300});
  fx12_spawn_hit_sparks(o, spark_table({1}, 30.0f), 0x401);
  update();
  EXPECT_EQ(count(48), 0u);
}

TEST_F(Trackers, EventTrackersSpaceTheirImpactsByEightyFive) {
  state_word_a() |= 0x40000000;
  ActorObject* o = stepper(0, 0, {300, 5, 300});
  fx12_spawn_hit_sparks(o, spark_table({1}, 30.0f), 0x401);
  ASSERT_EQ(count(47), 1u);
  std::vector<int> fired;
  for (int u = 1; u <= 12; ++u) {
    // At 22 per update, three updates give 66, which would be enough for an ordinary tracker's 60
    // but not for 85. The fourth gives 88 and fires.
    move_joint(o, 1, Vec4{300.0f + 22 * u, 5, 300});
    if (made_by_pass()) fired.push_back(u);
  }
  EXPECT_EQ(fired, (std::vector<int>{4, 8, 12}));
  for (EffectInstance* p : live(50)) EXPECT_EQ(p->category, 2u);
  EXPECT_EQ(count(47), 1u);  // it outlives its life and strength
}

TEST_F(Trackers, TrackersEndWithTheirOwner) {
  ActorObject* o = stepper(2, 0x27, {300, 5, 300});
  fx12_spawn_hit_sparks(o, spark_table({1}, 30.0f), 0x401);
  EffectInstance* t = live(48).at(0);
  update();
  // The flag is set between updates, and the tracker reads it in the next one and ends.
  o->flags |= 0x10;
  update();
  EXPECT_FALSE(alive(t));
}

TEST_F(Trackers, AJointThatLeavesTheModelEndsItsTracker) {
  ActorObject* o = stepper(2, 0x27, {300, 5, 300});
  fx12_spawn_hit_sparks(o, spark_table({1}, 30.0f), 0x401);
  EffectInstance* t = live(48).at(0);
  // Only joint 0 is left, so the tracker's joint 1 is now out of range. The joint is checked again
  // during updates, not just at the spawn.
  o->model->joint_count = 1;  // a model swapped for a smaller one
  update();
  EXPECT_FALSE(alive(t));
}

TEST_F(Trackers, PointBurstsFireAfterTheirDelayOncePerStrength) {
  struct Case {
    uint32_t packed;
    uint8_t delay;
    std::vector<int> fired;
    int dies;
  };
  // With a delay of 2 and strength 3 it fires in updates 3, 4 and 5 and is gone in 6. A strength
  // byte of 0 counts as 1, so the second case fires once and dies in the next update.
  const Case cases[] = {{0x30001, 2, {3, 4, 5}, 6}, {0x1, 0, {1}, 2}};
  const Vec4 at{300, 0, 300, 1};
  for (const Case& c : cases) {
    effect_kill_mask(0xffffffff);
    fx12_spawn_spark(&at, c.packed, c.delay);
    EffectInstance* p = live(49).at(0);
    std::vector<int> fired;
    int died = 0;
    for (int u = 1; u <= 8 && !died; ++u) {
      if (made_by_pass()) fired.push_back(u);
      if (!alive(p)) died = u;
    }
    EXPECT_EQ(fired, c.fired) << std::hex << c.packed;
    EXPECT_EQ(died, c.dies);
  }
}

TEST_F(Trackers, APointBurstLivesNinetySixUpdatesAtMost) {
  const Vec4 at{300, 0, 300, 1};
  // A delay of 200 is longer than the life, so the burst ends while still waiting. It goes in
  // update 96, one sooner than the tracker above.
  fx12_spawn_spark(&at, 0x1, 200);
  EffectInstance* p = live(49).at(0);
  update(95);
  EXPECT_TRUE(alive(p));
  update();
  EXPECT_FALSE(alive(p));
}

TEST_F(Trackers, APointBurstOverWaterRisesAboveTheSurface) {
  set_material(25);
  set_water(40.0f);
  const Vec4 at{300, 0, 300, 1};
  fx12_spawn_spark(&at, 0x1, 0);
  update();
  const auto drops = live(52);
  ASSERT_EQ(drops.size(), 12u);
  // The drops start 10 above the water, 40 + 10 = 50, although the burst was asked for at height
  // 0.
  for (EffectInstance* d : drops) EXPECT_NEAR(d->position.y, 50.0f, 4.5f);
}

}  // namespace
}  // namespace fx12test
