// The locked-on step and move blends: which two motions play on tracks 0 and 2, from which
// frames, and track 2's weight.
#include <gtest/gtest.h>

#include "game/player/player_motion.h"
#include "player_world.h"

namespace {

using pltest::g_motion_starts;
using pltest::MotionStart;

// Drives the two blend functions directly on a player facing yaw 0 and checks the motion starts
// gathered in g_motion_starts, the returned weight and the sector kept in player->parameter. SetUp
// assigns the controller's layers first, because both blends play on tracks 0 and 2. A parameter
// of 0x80 matches no sector, so the next call starts both motions afresh; after that only a change
// of sector does.
class LockBlendTest : public pltest::PlayerWorld {
 protected:
  void SetUp() override {
    PlayerWorld::SetUp();
    motion_layers_assign(motion(), 0, 1, 2, 3);
    player->angles.y = 0;
  }
  void aim(uint16_t a) {
    b->stick_goal.goal_angle = a;
    b->stick_flags = 0x1 | 0x40;
  }
};

TEST_F(LockBlendTest, MoveBlendSectorsAndWeights) {
  struct Case {
    uint16_t a;
    float w;
    MotionStart track0, track2;
  } cases[] = {
      {256, 0.25f, {0x138, 8, 22, 0x40}, {0x139, 0, 5, 0x80 | 0x402}},
      {768, 0.25f, {0x139, 8, 3, 0x80 | 0x40}, {0x138, 0, 20, 0x402}},
      {512, 0.5f, {0x139, 8, 3, 0x80 | 0x40}, {0x138, 0, 20, 0x402}},
      {1280, 0.25f, {0x139, 8, 3, 0x80 | 0x40}, {0x138, 0, 3, 0x80 | 0x402}},
      {3840, 0.25f, {0x138, 8, 22, 0x40}, {0x139, 0, 22, 0x402}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.a);
    g_motion_starts.clear();
    player->parameter = 0x80;  // the first call
    aim(k.a);
    EXPECT_FLOAT_EQ(pl_lock_move_blend(player), k.w);
    ASSERT_EQ(g_motion_starts.size(), 2u);
    EXPECT_EQ(g_motion_starts[0], k.track0);
    EXPECT_EQ(g_motion_starts[1], k.track2);
    // The eight sectors are 512 units wide and the lower bound belongs to the sector: 256 gives 0,
    // 512 and 768 give 1, 3840 gives 7.
    EXPECT_EQ(player->parameter, k.a / 512);
    EXPECT_FLOAT_EQ(motion_get_blend_weight(motion(), 2), k.w);
  }
  // The same sector again starts nothing; the weight follows.
  g_motion_starts.clear();
  aim(3700);
  // 3700 / 512 is 7, the sector the last case left behind, so only the weight moves, to about
  // 0.387.
  EXPECT_FLOAT_EQ(pl_lock_move_blend(player), 1.0f - (3700 - 3072) / 1024.0f);
  EXPECT_TRUE(g_motion_starts.empty());
}

TEST_F(LockBlendTest, StepBlendQuadrants) {
  const uint32_t motions[4] = {0x134, 0x135, 0x136, 0x137};  // front, back, left, right
  struct Case {
    uint16_t a;
    uint32_t track0, track2;
    uint8_t step;
    float w;
  } cases[] = {
      {512, 0x134, 0x136, 0, 512 / 1023.0f},
      {1536, 0x135, 0x136, 2, 511 / 1023.0f},
      {2560, 0x135, 0x137, 3, 512 / 1023.0f},
      {3584, 0x134, 0x137, 1, 511 / 1023.0f},
  };
  b->move_speed = 1.5f;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.a);
    g_motion_starts.clear();
    player->parameter = 0x80;
    aim(k.a);
    // The weight rises through one quadrant and falls through the next: offset 512 gives 512 /
    // 1023, then (1023 - 512) / 1023.
    EXPECT_FLOAT_EQ(pl_lock_step_blend(player, motions), k.w);
    ASSERT_EQ(g_motion_starts.size(), 2u);
    EXPECT_EQ(g_motion_starts[0], (MotionStart{k.track0, 12, 0, 0x101040}));
    EXPECT_EQ(g_motion_starts[1], (MotionStart{k.track2, 12, 0, 0x101402}));
    EXPECT_EQ(player->parameter, k.step);
    EXPECT_FLOAT_EQ(motion()->scale, 1.5f);
  }
  // A later change continues from track 0's frame with the short blend.
  g_motion_starts.clear();
  // Parameter still holds 1 from 3584, so this change to quadrant 0 is not a first call.
  aim(512);
  pl_lock_step_blend(player, motions);
  ASSERT_EQ(g_motion_starts.size(), 2u);
  EXPECT_EQ(g_motion_starts[0].blend, 6u);
  EXPECT_EQ(g_motion_starts[0].flags, 0x101040u | 0x1000u);
  // Without a direction: nothing.
  b->stick_flags = 0;
  g_motion_starts.clear();
  EXPECT_EQ(pl_lock_step_blend(player, motions), 0.0f);
  EXPECT_TRUE(g_motion_starts.empty());
}

}  // namespace
