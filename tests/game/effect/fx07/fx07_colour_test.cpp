// The trails' colour handlers and the glow colour cycle.
#include <vector>

#include "fx07_scene.h"
#include "game/effect/fx07_common.h"

namespace {

using fx07_test::Fx07Test;

constexpr uint32_t kAlpha = 0x55000000;

class TrailPair : public Fx07Test {
 protected:
  // One trail of a kind-0 row and one of a kind-1 row with their colour modes, alpha kAlpha.
  void make(uint8_t row_a, uint8_t row_b, uint8_t mode_a, uint8_t mode_b) {
    ASSERT_EQ(fx07_spawn_part_trails(part, row_a, 1, 0), 1);
    ASSERT_EQ(fx07_spawn_part_trails(part, row_b, 1, 0), 1);
    a = of_kind(0).at(0);
    b = of_kind(1).at(0);
    ASSERT_EQ(fx07::params(a).colour_mode, mode_a);
    ASSERT_EQ(fx07::params(b).colour_mode, mode_b);
    a->colour = kAlpha;
    b->colour = kAlpha;
  }
  EffectInstance* a = nullptr;
  EffectInstance* b = nullptr;
};

TEST_F(TrailPair, RampHandlersStepTheirTablesAndKeepTheAlpha) {
  // Row 30 runs ramp A (out and back, repeating), row 31 ramp B (once, then held).
  make(30, 31, 0x82, 0x83);
  if (HasFatalFailure()) return;
  std::vector<uint32_t> ramp_a, ramp_b;
  for (int i = 0; i < 64; ++i) {
    fx07::colour_handler(a);
    fx07::colour_handler(b);
    EXPECT_EQ(a->colour & 0xff000000, kAlpha);
    EXPECT_EQ(b->colour & 0xff000000, kAlpha);
    ramp_a.push_back(a->colour & 0xffffff);
    ramp_b.push_back(b->colour & 0xffffff);
  }
  EXPECT_EQ(ramp_a[0], 0x7c1a36u);
  EXPECT_EQ(ramp_a[16], 0x762048u);
  EXPECT_EQ(ramp_a[31], 0x7b1a37u);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(ramp_a[i], ramp_a[i + 32]) << i;
  EXPECT_NE(ramp_a[8], ramp_a[0]);
  EXPECT_EQ(ramp_b[0], 0xfff8f8u);
  EXPECT_EQ(ramp_b[1], 0xfef4dfu);
  EXPECT_NE(ramp_b[14], ramp_b[15]);
  for (int i = 15; i < 64; ++i) EXPECT_EQ(ramp_b[i], 0x410f2bu) << i;
}

// Rows 42 and 43 flicker by the manager's update count, kind 0 through a green and kind 1
// through a blue table, out and back over 32 updates.
TEST_F(TrailPair, FlickerTrailsTakeTheirKindsColourOfTheUpdateCount) {
  make(42, 43, 0x84, 0x84);
  if (HasFatalFailure()) return;
  EffectInstance* green = a;
  EffectInstance* blue = b;
  const auto saved_passes = g_EffectManager.update_passes;
  struct Case {
    uint32_t passes, green, blue;
  };
  const Case cases[] = {
      {0, 0x24381e, 0x144dce},  {8, 0x2a380f, 0x0f2ac0},  {16, 0x2f3800, 0x0b07b3},
      {31, 0x24381c, 0x1348cc}, {32, 0x24381e, 0x144dce}, {48, 0x2f3800, 0x0b07b3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.passes);
    g_EffectManager.update_passes = c.passes;
    fx07::colour_handler(green);
    fx07::colour_handler(blue);
    EXPECT_EQ(green->colour, kAlpha | c.green);
    EXPECT_EQ(blue->colour, kAlpha | c.blue);
  }
  g_EffectManager.update_passes = saved_passes;
}

TEST_F(Fx07Test, TheSpecialModeSwitchesAHerosTrailAndSwitchesItBack) {
  carrier->class_id = 0;
  carrier->kind = 0;
  obj_player_set(carrier);
  part->kind = 2;
  ASSERT_EQ(fx07_spawn_part_trails(part, 0, 1, 0), 1);
  EffectInstance* e = of_kind(0).at(0);
  fx07::Params& p = fx07::params(e);
  ASSERT_EQ(p.colour_mode, 0xC0);
  fx07::colour_handler(e);
  EXPECT_EQ(e->colour, 0x38404028u);
  pl_block_of(carrier)->player_flags = 0x80;
  fx07::colour_handler(e);
  EXPECT_EQ(e->colour, 0x38c07299u);
  EXPECT_EQ(p.fade_out, 0x38 >> 3);
  EXPECT_FLOAT_EQ(p.tip_scale, 1.2f);
  pl_block_of(carrier)->player_flags = 0;
  fx07::colour_handler(e);
  EXPECT_EQ(e->colour, 0x38404028u);
  EXPECT_EQ(p.fade_out, 0x38 >> 2);
  EXPECT_FLOAT_EQ(p.tip_scale, 1.0f);
}

TEST_F(Fx07Test, ThePowerStateBlendsTheGlowColourThatItsTrailsTake) {
  carrier->class_id = 0;
  carrier->kind = 2;
  obj_player_set(carrier);
  // Row 32 makes the colour cycle ahead of its trail, which runs handler 1.
  ASSERT_EQ(fx07_spawn_part_trails(part, 32, 1, 0), 2);
  part->effect_flag = 1;
  ASSERT_EQ(of_kind(19).size(), 1u);
  EffectInstance* trail = of_kind(0).at(0);
  constexpr uint32_t kOwn = 0x70231e19;
  update();
  update();
  EXPECT_EQ(g_EffectManager.work.glow_colour, kOwn);
  pl_block_of(carrier)->player_flags = 0x8000;
  update();
  EXPECT_EQ(g_EffectManager.work.glow_colour, kOwn);  // the blend starts at 0
  update();
  const uint32_t first_blend = g_EffectManager.work.glow_colour;
  EXPECT_NE(first_blend, kOwn);
  for (int i = 0; i < 25; ++i) update();
  const uint32_t cycling = g_EffectManager.work.glow_colour;
  EXPECT_EQ(cycling >> 24, 0x70u);
  // The trail reads the colour written earlier in the same pass.
  EXPECT_EQ(trail->colour & 0xffffff, cycling & 0xffffff);
  pl_block_of(carrier)->player_flags = 0;
  for (int i = 0; i < 25; ++i) update();
  EXPECT_EQ(g_EffectManager.work.glow_colour, kOwn);
  EXPECT_EQ(trail->colour & 0xffffff, 0x606060u);
}

}  // namespace
