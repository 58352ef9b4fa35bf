/*
 * Steps glows and sparks of effect family 14 that hang on a character or its weapon and checks
 * which kinds exist after each step. A test arms the character, sets the charge level, spawns a
 * pair or a set, then calls update() and counts the live instances of a kind. Spawning fills in an
 * instance's id, colour and parameters, so those can be read at once, while particles are read
 * only after an update.
 */
#include "fx14_fixture.h"

namespace fx14test {
namespace {

using namespace fx14;

TEST_F(Fx14Test, AChargeReachingLevelOneOnTheDriftGlowStartsTheLevelOneHandAndWeaponGlows) {
  arm(1);  // part kind 13, row 12
  block()->charge_flags = kFx14Charging;
  ASSERT_NE(fx14_spawn_player_pair_2(character), nullptr);
  update();
  EXPECT_EQ(count_kind(0), 0);
  set_level(1);
  update();
  ASSERT_EQ(count_kind(0), 1);
  ASSERT_EQ(count_kind(1), 1);
  // The new glow carries the level that was reached, and the colour checks mask off the top byte
  // because that byte holds alpha.
  EXPECT_EQ(params(of_kind(0)[0]).level, 1);
  EXPECT_EQ(of_kind(1)[0]->colour & 0xffffff, kFx14LevelColours[1]);
  // The weapon glows: kind 4 with the burst and kind 5, on the weapon part.
  ASSERT_EQ(count_kind(4), 1);
  ASSERT_EQ(count_kind(5), 1);
  EXPECT_EQ(of_kind(4)[0]->owner2.addr, emu::to_addr(part));
  EXPECT_EQ(params(of_kind(4)[0]).options, kOptionBurst | kOptionBlade);
  EXPECT_EQ(of_kind(2)[0]->colour & 0xffffff, kFx14LevelColours[1]);
  // Only the rise from 0 starts them: staying at level 1 makes no more.
  update(3);
  EXPECT_EQ(count_kind(0), 1);
  EXPECT_EQ(count_kind(4), 1);
}

TEST_F(Fx14Test, FromLevelTwoToThreeOnlyTheFollowersReplaceThemselves) {
  arm(1);
  block()->charge_flags = kFx14Charging;
  set_level(2);
  fx14_spawn_player_pair_2(character);
  fx14_spawn_on_character(0, character, 2);
  fx14_spawn_on_character(1, character, 2);
  update(2);
  ASSERT_EQ(count_kind(0), 1);
  set_level(3);
  update();
  // The old glows end and fade; each made one successor of level 3; kind 2 made none.
  int level3 = 0;
  // An ending glow is still listed while it fades, so a plain count would include the old level 2
  // glow. Only glows of level 3 that are not ending are successors.
  for (EffectInstance* e : of_kind(0)) level3 += params(e).level == 3 && !ending(e);
  EXPECT_EQ(level3, 1);
  level3 = 0;
  for (EffectInstance* e : of_kind(1)) level3 += params(e).level == 3 && !ending(e);
  EXPECT_EQ(level3, 1);
  EXPECT_EQ(count_kind(2), 1);
  // Level 2 to 3 is not a rise from 0, so no weapon glows start here.
  EXPECT_EQ(count_kind(4), 0);
  EXPECT_EQ(count_kind(5), 0);
}

TEST_F(Fx14Test, TheSetOf0x49MakesOnlyTheRowNineDriftGlowWithItsScaleStep) {
  EffectInstance* e = fx14_spawn_player_set(character, 0x49, 30);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(active_count(), 1);
  // The id's top byte is the kind, so this is a kind 2 glow.
  EXPECT_EQ(uint8_t(e->id >> 24), 2);
  EXPECT_EQ(e->colour & 0xffffff, 0x402633u);
  EXPECT_EQ(params(e).counter, 30);
  update();
  Particle* p = first_particle(e);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->scale_step(), 48);
}

TEST_F(Fx14Test, TheSetOf0x33MakesRowThreeGlowAndSparksWithTheRowThreeRamp) {
  EffectInstance* last = fx14_spawn_player_set(character, 0x33, 180);
  ASSERT_NE(last, nullptr);
  ASSERT_EQ(count_kind(0), 1);
  ASSERT_EQ(count_kind(1), 1);
  EXPECT_EQ(count_kind(2), 0);
  EffectInstance* sparks = of_kind(1)[0];
  // The set makes two instances and returns only the one made last, which is the sparks.
  EXPECT_EQ(last, sparks);
  EXPECT_EQ(of_kind(0)[0]->colour & 0xffffff, 0x344C4Cu);
  EXPECT_EQ(sparks->colour & 0xffffff, 0x4E7272u);
  EXPECT_EQ(params(sparks).ramp, fx14_set_ramp(3));
  EXPECT_EQ(fx14_ramp_entry(params(sparks).ramp, 0), 0x1A2626u);
  EXPECT_EQ(fx14_ramp_entry(params(sparks).ramp, 31), 0x0F1E1Du);
  EXPECT_EQ(params(of_kind(0)[0]).ramp, 0u);
}

TEST_F(Fx14Test, ANegativeSetTypeAddsItsCategoryAndDepthBias) {
  // As a signed byte 0xC9 is -55, which is the negative type meant here; its low seven bits are
  // those of 0x49.
  EffectInstance* e = fx14_spawn_player_set(character, int8_t(0xC9), 150);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(active_count(), 1);
  EXPECT_EQ(e->category, 0x1000000u | 0x4000004u);
  EXPECT_EQ(e->depth_bias, -60);
  update();
  // Checked again after a step because the bias has to survive the update, not just the spawn.
  EXPECT_EQ(e->depth_bias, -60);
}

TEST_F(Fx14Test, SetRowsWithoutColoursMakeNothing) {
  EXPECT_EQ(fx14_spawn_player_set(character, 0x0B, 30), nullptr);
  EXPECT_EQ(active_count(), 0);
}

TEST_F(Fx14Test, HandSparksRiseFromTheHandJointAndFadeWhenTheCounterEnds) {
  EffectInstance* e = fx14_spawn_player_set(character, 0x20, 5);
  ASSERT_NE(e, nullptr);
  update();
  Particle* p = first_particle(e);
  ASSERT_NE(p, nullptr);
  // Joint 16 stands at y = 160; the hand line's points lie within a few units of it.
  EXPECT_NEAR(p->position.y, 160.0f + 7.5f, 6.0f);
  EXPECT_GT(p->local.y, 0.0f);
  // With the update above this makes five, which uses up the counter of 5.
  update(4);
  EXPECT_TRUE(ending(e));
  // Ending does not remove the instance at once, so it gets ample time to fade out.
  update(200);
  EXPECT_EQ(count_kind(1), 0);
}

}  // namespace
}  // namespace fx14test
