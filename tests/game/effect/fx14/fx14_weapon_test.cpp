#include <set>
#include <vector>

#include "class/c_model.h"
#include "fx14_fixture.h"

namespace fx14test {
namespace {

using namespace fx14;

TEST_F(Fx14Test, AWeaponGlowWhoseLevelDropsToZeroEndsWithoutASuccessor) {
  arm(1);
  set_level(2);
  fx14_spawn_weapon_glow(part, character, 0, 2, 12, 0);
  update(3);
  ASSERT_EQ(count_kind(4), 1);
  EffectInstance* e = of_kind(4)[0];
  ASSERT_GT(particles(e), 0);
  set_level(0);
  update();
  EXPECT_TRUE(ending(e));
  EXPECT_EQ(count_kind(4), 1);
  update(60);
  EXPECT_EQ(count_kind(4), 0);
}

// A weapon glow lays its sprites along the row's segments on the row's joint of the part (the
// scene's weapon joints stand 10 apart up y).
TEST_F(Fx14Test, AWeaponGlowSitsOnItsRowsJointOfThePart) {
  struct Case {
    uint32_t row, joint;
  };
  for (const Case c : {Case{12, 0}, Case{3, 1}, Case{26, 4}, Case{29, 14}, Case{35, 11}}) {
    SCOPED_TRACE(c.row);
    effect_kill_mask(0xffffffff);
    arm(1);
    set_level(2);
    fx14_spawn_weapon_glow(part, character, 0, 2, c.row, 0);
    update();
    ASSERT_EQ(count_kind(4), 1);
    EffectInstance* e = of_kind(4)[0];
    ASSERT_GT(particles(e), 0);
    ParticlePool* pool = emu::to_ptr<ParticlePool>(e->buffer);
    for (uint16_t i = pool->active_head; i != kParticleNone; i = particle_entry(pool, i)->next) {
      const auto* p = reinterpret_cast<const Particle*>(particle_entry(pool, i));
      EXPECT_FLOAT_EQ(p->position.y - p->local.y, 10.0f * float(c.joint));
      EXPECT_FLOAT_EQ(p->position.x - p->local.x, 50.0f);
    }
  }
}

// The level-up burst's two glows are sprites, one in each half turn, drawn in front of the blade;
// from alpha 96 and a scale of 0x100-0x11f each fades by 6 and grows by 16 an update, and is
// gone after 16. Its two rings are drawn as rings.
TEST_F(Fx14Test, ALevelUpBurstsGlowsAreSpritesThatFadeAndGrowAndItsRingsAreRings) {
  arm(1);
  set_level(1);
  fx14_spawn_weapon_glow(part, character, 0xC0, 1, 12, 0);
  update();
  std::vector<EffectInstance*> glows;
  std::set<uint32_t> halves;
  uint32_t rings = 0;
  for (EffectInstance* e : of_kind(3)) {
    if ((e->id & 0xff) != 0x02) {
      ++rings;
      EXPECT_EQ(e->draw_kind, 12) << "a ring";
      continue;
    }
    glows.push_back(e);
    EXPECT_EQ(e->draw_kind, 1) << "a sprite";
    EXPECT_EQ(e->depth_bias, -40);
    EXPECT_EQ(e->colour >> 24, 96u);
    EXPECT_GE(e->scale, 0x100);
    EXPECT_LE(e->scale, 0x11f);
    halves.insert(e->rotation >> 11);
  }
  ASSERT_EQ(glows.size(), 2u);
  EXPECT_EQ(rings, 2u);
  auto glows_left = [&] {
    int n = 0;
    for (EffectInstance* e : of_kind(3)) n += (e->id & 0xff) == 0x02;
    return n;
  };
  EXPECT_EQ(halves, (std::set<uint32_t>{0, 1}));
  const uint16_t scale0 = glows[0]->scale;
  for (uint32_t n = 1; n < 16; ++n) {
    update();
    ASSERT_EQ(glows_left(), 2) << "update " << n;
    EXPECT_EQ(glows[0]->colour >> 24, 96u - 6 * n) << "update " << n;
    EXPECT_EQ(glows[0]->scale, scale0 + 16 * n) << "update " << n;
  }
  update();
  EXPECT_EQ(glows_left(), 0);
}

TEST_F(Fx14Test, AWeaponGlowFollowsARiseWithTheBurstOfItsSuccessor) {
  arm(1);
  set_level(1);
  fx14_spawn_weapon_glow(part, character, 0xC0, 1, 12, 0);
  update();
  const size_t flashes = of_kind(3).size();
  EXPECT_EQ(flashes, 4u);
  ASSERT_EQ(sounds().size(), 1u);
  EXPECT_EQ(sounds()[0].id, 0x27000004u | 13u << 8);
  set_level(2);
  update();
  int successors = 0;
  for (EffectInstance* e : of_kind(4))
    if (params(e).level == 2) {
      ++successors;
      EXPECT_EQ(params(e).options, kOptionBlade | kOptionBurst);
    }
  EXPECT_EQ(successors, 1);
}

TEST_F(Fx14Test, AWeaponPartHiddenByItsModelPartFlagStaysAliveUndrawn) {
  arm(1);
  fx14_spawn_weapon_glow(part, character, 0, 0, 12, 0);
  EffectInstance* e = of_kind(4)[0];
  params(e).end_mode = 3;  // held: nothing ends it
  update();
  EXPECT_TRUE(e->flags & kEffectVisible);
  model_part(weapon, 0)->flags |= kPartHidden;
  update(5);
  ASSERT_EQ(count_kind(4), 1);
  EXPECT_FALSE(e->flags & kEffectVisible);
  EXPECT_FALSE(e->drawn);
  EXPECT_GT(particles(e), 0);
  model_part(weapon, 0)->flags &= ~kPartHidden;
  update();
  EXPECT_TRUE(e->flags & kEffectVisible);
}

TEST_F(Fx14Test, TheWeaponBurstMakesItsRingsWhenItsWaitEndsAndFiveAndTenUpdatesLater) {
  arm(10);  // part kind 4
  ASSERT_EQ(fx14_spawn_player_weapon_set(character, 1).status, 1);
  ASSERT_EQ(count_kind(22), 1);
  std::vector<int> rings_at;
  size_t rings = 0;
  for (int u = 1; u <= 30; ++u) {
    update();
    if (of_kind(3).size() + 0 > rings) {
      for (size_t n = rings; n < of_kind(3).size(); ++n) rings_at.push_back(u);
      rings = of_kind(3).size();
    }
  }
  // The wait of 9 ends on the ninth update.
  EXPECT_EQ(rings_at, (std::vector<int>{9, 14, 19}));
}

TEST_F(Fx14Test, AWeaponGlowForPartKind57WithOptionsOneIsKind18AndDiesAtOnce) {
  arm(12);
  ASSERT_EQ(part->kind, 57);
  fx14_spawn_weapon_glow(part, character, 1, 1, 40, 0);
  ASSERT_EQ(count_kind(18), 1);
  EXPECT_EQ(uint8_t(of_kind(18)[0]->id), 5);  // bank 5
  update();
  EXPECT_EQ(count_kind(18), 0);
}

// Part kind 58's set: a dark blue weapon glow of bank 2 that keeps its own colour whatever the
// glow colour of the frame, and swing sparks of bank 7 that spark additively without a swing.
TEST_F(Fx14Test, PartKind58sSetIsADarkBlueGlowAndSparksThatNeedNoSwing) {
  arm(13);
  ASSERT_EQ(part->kind, 58);
  const Fx14WeaponSpawn made = fx14_spawn_player_weapon_set(character, 0);
  ASSERT_EQ(made.status, 1);
  ASSERT_EQ(count_kind(4), 1);
  ASSERT_EQ(count_kind(20), 1);
  EffectInstance* glow = of_kind(4)[0];
  EffectInstance* sparks = of_kind(20)[0];
  EXPECT_EQ(made.last, sparks);
  EXPECT_EQ(glow->id, 0x040E0002u);
  EXPECT_EQ(glow->colour, 0x000018u);
  EXPECT_EQ(sparks->id, 0x140E0007u);
  EXPECT_EQ(sparks->colour, 0u);
  EXPECT_EQ(glow->category, sparks->category);
  const uint32_t glow_colour = g_EffectManager.work.glow_colour;
  g_EffectManager.work.glow_colour = 0x00406080;
  block()->player_flags &= ~kFx14SwingActive;
  update();
  g_EffectManager.work.glow_colour = glow_colour;
  EXPECT_EQ(glow->colour & 0xffffff, 0x000018u);
  EXPECT_EQ(sparks->blend, 1);
  EXPECT_GT(particles(sparks), 0);
}

TEST_F(Fx14Test, BladeKindsNeedAChainOfAtLeastOneLink) {
  struct Case {
    uint8_t type;
    uint32_t row;
    int blades;  // kind-6 instances made
  };
  // Rows 26 and 40 have no chain; row 18 runs 1-4 and, for part kind 21, row 32 runs 11-14.
  for (const Case c : {Case{8, 26, 0}, Case{8, 18, 2}}) {
    SCOPED_TRACE(c.row);
    effect_kill_mask(0xffffffff);
    arm(c.type);
    fx14_spawn_weapon_glow(part, character, 0x80, 1, c.row, 0);
    EXPECT_EQ(count_kind(6), c.blades);
    EXPECT_EQ(count_kind(7), c.blades);
  }
}

TEST_F(Fx14Test, BladePointsAreMarkedAtTheRowsMinimumSpacing) {
  arm(8);  // part kind 21, row 18: chain joints 1-4, squared spacing 5
  const Fx14WeaponSpawn made = fx14_spawn_part_pair(character, 0x10, 0, 100);  // kind 6, timed
  ASSERT_EQ(made.status, 1);
  ASSERT_NE(made.last, nullptr);
  update(12);
  EffectInstance* e = made.last;
  EXPECT_EQ(params(e).point_count, 13);
  ASSERT_EQ(particles(e), 13);
  EXPECT_EQ(e->colour >> 24, 48u);
  // Joints lie 10 apart, points 2.5 apart: each one is more than sqrt(5) from the last.
  ParticlePool* p = pool(e);
  for (uint16_t i = 0; i < 13; ++i) {
    auto* q = reinterpret_cast<Particle*>(particle_entry(p, i));
    EXPECT_EQ(q->first, 1) << i;
    EXPECT_NEAR(q->position.y, 10.0f + 2.5f * float(i), 1e-4f);
    EXPECT_EQ(q->alpha(), 48u);
  }
}

TEST_F(Fx14Test, SwingSparksMakeOneImpactWhenTheSwingStarts) {
  arm(12);  // part kind 57: kinds 4 and 20
  ASSERT_EQ(fx14_spawn_player_weapon_set(character, 0).status, 1);
  ASSERT_EQ(count_kind(20), 1);
  update(3);
  EXPECT_TRUE(impacts().empty());
  EXPECT_EQ(particles(of_kind(20)[0]), 0);
  block()->player_flags |= kFx14SwingActive;
  update(4);
  ASSERT_EQ(impacts().size(), 1u);
  EXPECT_EQ(impacts()[0].category, of_kind(20)[0]->category);
  EXPECT_EQ(impacts()[0].half, 1);
  EXPECT_EQ(impacts()[0].hold, 6);
  EXPECT_NEAR(impacts()[0].at.y, 100.0f + 9.0f, 1e-4f);
  EXPECT_GT(particles(of_kind(20)[0]), 0);
}

// A swing spark drifts as it was thrown and rises 0.03 faster on each update.
TEST_F(Fx14Test, ASwingSparkRisesThreeHundredthsFasterOnEachUpdate) {
  arm(12);  // part kind 57: kinds 4 and 20
  ASSERT_EQ(fx14_spawn_player_weapon_set(character, 0).status, 1);
  EffectInstance* e = of_kind(20)[0];
  block()->player_flags |= kFx14SwingActive;
  update(4);
  block()->player_flags &= ~kFx14SwingActive;  // no more sparks
  Particle* p = first_particle(e);
  ASSERT_NE(p, nullptr);
  std::vector<Vec4> at{p->position};
  for (int n = 0; n < 4; ++n) {
    update();
    ASSERT_EQ(first_particle(e), p) << "still lit after update " << n;
    at.push_back(p->position);
  }
  for (size_t n = 2; n < at.size(); ++n) {
    const float rise = (at[n].y - at[n - 1].y) - (at[n - 1].y - at[n - 2].y);
    EXPECT_NEAR(rise, 0.03f, 1e-4f) << "update " << n;
    EXPECT_NEAR(at[n].x - at[n - 1].x, at[n - 1].x - at[n - 2].x, 1e-4f) << "update " << n;
  }
}

}  // namespace
}  // namespace fx14test
