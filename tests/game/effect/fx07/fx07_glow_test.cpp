// The glow that follows the hero's weapon hand: its history, marks, alpha and resets.
#include "fx07_scene.h"
#include "game/effect/trail_buffer.h"

namespace {

using fx07_test::Fx07Test;
using fx07_test::g_scene;

class HandGlowTest : public Fx07Test {
 protected:
  void SetUp() override {
    Fx07Test::SetUp();
    carrier->class_id = 0;
    carrier->kind = 0;
    pl_block_of(carrier)->weapon_type = 1;
    ASSERT_EQ(fx07_spawn_glow(carrier, 0xc10000), 1);
    glow = of_kind(3).at(0);
  }
  // Moves the hand joint (16) along x and steps the effects once.
  void move_hand(float dx) {
    g_scene->body_joints[16].row[3].x += dx;
    update();
  }
  const Vec4* points() const { return emu::to_ptr<TrailBuffer>(glow->buffer)->points.get(); }

  EffectInstance* glow = nullptr;
};

TEST_F(HandGlowTest, AlphaGrowsWithTheHistoryLengthAndSaturatesAt400) {
  struct Case {
    float step;
    int moves;
    uint32_t alpha;
    uint16_t marks;
  };
  // 2 + length x 0.14, truncated; a mark on each segment that completes 10 units.
  const Case cases[] = {
      {10, 4, 7, 0x000f},    // 40 units
      {30, 12, 52, 0x0fff},  // 360 units
      {50, 12, 58, 0x0fff},  // 600 units
      {4, 5, 4, 0x0004},     // 20 units: the run reaches 10 on the third segment only
  };
  for (const Case& c : cases) {
    g_scene->body_joints[16].row[3].x = 0;
    carrier->frame_flags = 0x40000000;
    update();
    carrier->frame_flags = 0;
    for (int i = 0; i < c.moves; ++i) move_hand(c.step);
    EXPECT_EQ(glow->colour >> 24, c.alpha) << c.step;
    EXPECT_EQ(fx07::params(glow).glow_marks, c.marks) << c.step;
  }
}

TEST_F(HandGlowTest, AResetPutsEveryPointAtTheHand) {
  update();
  for (int i = 0; i < 6; ++i) move_hand(20);
  EXPECT_NE(points()[12].x, points()[0].x);
  struct Case {
    const char* what;
    uint32_t frame_flags;
    uint32_t model_flags;
    bool visible;
  };
  const Case cases[] = {
      {"event reset", 0x40000000, 0, true},
      {"model hidden", 0, kModelFlagHidden, false},
  };
  for (const Case& c : cases) {
    move_hand(20);
    carrier->frame_flags = c.frame_flags;
    g_scene->body.flags = c.model_flags;
    move_hand(20);
    const float hand = g_scene->body_joints[16].row[3].x - 33;
    for (int i = 0; i < 13; ++i) EXPECT_FLOAT_EQ(points()[i].x, hand) << c.what << " point " << i;
    EXPECT_EQ(fx07::params(glow).glow_marks, 0) << c.what;
    EXPECT_EQ((glow->flags & kEffectVisible) != 0, c.visible) << c.what;
    carrier->frame_flags = 0;
    g_scene->body.flags = 0;
  }
}

TEST_F(HandGlowTest, SpecialModeSwapsTheColourAndAShortModelEndsTheGlow) {
  obj_player_set(carrier);
  update();
  EXPECT_EQ(glow->colour & 0xffffff, 0x402320u);
  pl_block_of(carrier)->player_flags = 0x80;
  update();
  EXPECT_EQ(glow->colour & 0xffffff, 0x402633u);
  pl_block_of(carrier)->player_flags = 0;
  update();
  EXPECT_EQ(glow->colour & 0xffffff, 0x402320u);
  // The hand joint lies past a model of 16 joints.
  g_scene->body.joint_count = 16;
  update();
  EXPECT_TRUE(of_kind(3).empty());
}

}  // namespace
