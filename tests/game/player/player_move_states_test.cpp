// The idle state's and the quick turn's steps.
#include <gtest/gtest.h>

#include "player_world.h"

namespace {

using pltest::g_motion_starts;
using pltest::MotionStart;

// Puts the player into a state with pl_state_word_set, scripts what its motion reports and calls
// that state's step function by hand, one call per frame. A step returns 0 while the state goes on
// and 1 when it has moved the player to another state. Motion starts collect in g_motion_starts
// and sounds and sparks in g_calls, so both are cleared before the part that counts them. SetUp
// assigns the layers the steps play on.
class MoveStatesTest : public pltest::PlayerWorld {
 protected:
  void SetUp() override {
    PlayerWorld::SetUp();
    motion_layers_assign(motion(), 0, 1, 2, 3);
  }
};

TEST_F(MoveStatesTest, IdleStartsTheTypesIdleMotionOnceAndStands) {
  // Type and weapon choose the motion together: weapon 2 gives 0x130 for type 0 but 48 for type 2,
  // and weapon 18 gives it for type 1 but not for type 3.
  struct Case {
    uint8_t type, weapon;
    uint32_t motion;
  } cases[] = {{0, 0, 48},     {0, 2, 0x130},  {0, 3, 0x130}, {1, 18, 0x130}, {1, 17, 48},
               {4, 57, 0x130}, {4, 58, 0x130}, {2, 2, 48},    {3, 18, 48}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << int(k.type) << " weapon " << int(k.weapon));
    g_motion_starts.clear();
    player->kind = k.type;
    b->weapon_kind = k.weapon;
    pl_state_word_set(player, kPlStIdle);
    // A leftover value, so that the 0 below proves the step cleared it.
    b->move_timer = 9;
    EXPECT_EQ(pl_st0_step(player), 0);
    ASSERT_EQ(g_motion_starts.size(), 1u);
    EXPECT_EQ(g_motion_starts[0], (MotionStart{k.motion, 8, 0, 0x50}));
    EXPECT_EQ(b->chain_set, 1);
    EXPECT_EQ(b->move_kind, 2);
    EXPECT_EQ(b->move_timer, 0);
    EXPECT_EQ(pl_st0_step(player), 0);
    EXPECT_EQ(player->sub_state, 2);
    // The third call runs in sub-state 2, which must not start the motion again.
    EXPECT_EQ(pl_st0_step(player), 0);
    EXPECT_EQ(g_motion_starts.size(), 1u) << "the idle motion plays on";
  }
}

TEST_F(MoveStatesTest, QuickTurnTurnsRoundAfterItsFramesAndEndsInIdle) {
  struct Case {
    uint8_t type;
    int32_t frames;
  } cases[] = {{0, 25}, {1, 25}, {3, 34}, {4, 22}};
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.type));
    g_motion_starts.clear();
    player->kind = k.type;
    player->angles.y = 100;
    pl_state_word_set(player, kPlStQuickTurn);
    motion_script(0, false, 0);
    EXPECT_EQ(pl_st6_step(player), 0);
    ASSERT_EQ(g_motion_starts.size(), 1u);
    EXPECT_EQ(g_motion_starts[0], (MotionStart{58, 8, 0, 0x40}));
    EXPECT_NE(b->player_flags2 & kPl2YawFromModel, 0u);
    // One frame short of the type's count the yaw must still be 100. On the count itself the step
    // adds half a turn, 2048 of 4096 units, and goes to idle in the same call.
    motion_script(k.frames - 1, false, 0);
    EXPECT_EQ(pl_st6_step(player), 0);
    EXPECT_EQ(player->angles.y, 100);
    motion_script(k.frames, false, 0);
    EXPECT_EQ(pl_st6_step(player), 1);
    EXPECT_EQ(player->state, kPlStIdle);
    EXPECT_EQ(player->angles.y, 100 + 2048);
    EXPECT_EQ(b->player_flags2 & kPl2YawFromModel, 0u);
  }
}

}  // namespace

namespace {

TEST_F(MoveStatesTest, LockedStepStartsByDirectionAndEndsIntoTheLockedMove) {
  struct Case {
    uint8_t dir;
    uint32_t motion;
    uint8_t sub_state;
  } cases[] = {{1, 0x134, 2}, {2, 0x135, 2}, {3, 0x136, 2}, {4, 0x137, 2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.dir));
    g_motion_starts.clear();
    pltest::g_calls = {};
    pl_state_word_set(player, kPlStLockStep);
    b->lock_move_dir = k.dir;
    // Directions count from 1 and the speeds from 0, so direction 3 reads entry 2, and the value
    // comes back as the motion's scale.
    b->lock_step_speed[k.dir - 1] = 1.25f;
    motion_script(0, false, 0);
    EXPECT_EQ(pl_st4_step(player), 0);
    ASSERT_EQ(g_motion_starts.size(), 1u);
    EXPECT_EQ(g_motion_starts[0], (MotionStart{k.motion, 12, 0, 0x101040}));
    EXPECT_FLOAT_EQ(motion()->scale, 1.25f);
    EXPECT_EQ(player->sub_state, k.sub_state);
    EXPECT_EQ(b->chain_set, 4);
    EXPECT_EQ(b->move_timer, 8);
    ASSERT_EQ(pltest::g_calls.sounds.size(), 1u);
    EXPECT_EQ(pltest::g_calls.sounds[0].id, 0x300050fu) << "the plain ground's step";
    motion_script(3, false, 0x20000000);
    pltest::g_calls.sparks.clear();
    EXPECT_EQ(pl_st4_step(player), 0);
    ASSERT_EQ(pltest::g_calls.sparks.size(), 1u);
    EXPECT_EQ(pltest::g_calls.sparks[0].packed, 0x50201u);
    // Event 0x8 hands over to the locked move although the motion has not ended; the analog case
    // below gets there by the motion's end instead.
    motion_script(4, false, 0x8);
    EXPECT_EQ(pl_st4_step(player), 1);
    EXPECT_EQ(player->state, kPlStLockMove);
  }
  // The analog direction blends the four motions and remembers the goal angle.
  g_motion_starts.clear();
  pl_state_word_set(player, kPlStLockStep);
  b->lock_move_dir = 5;
  b->stick_flags = 0x1 | 0x40;
  // With yaw 0 the goal lies in the middle of the first quadrant, so tracks 0 and 2 both start,
  // where directions 1 to 4 start a single motion.
  b->stick_goal.goal_angle = 512;
  player->angles.y = 0;
  motion_script(0, false, 0);
  EXPECT_EQ(pl_st4_step(player), 0);
  EXPECT_EQ(g_motion_starts.size(), 2u);
  EXPECT_EQ(player->sub_state, 1);
  EXPECT_EQ(b->lock_step_angle, 512);
  motion_script(1, true, 0);
  EXPECT_EQ(pl_st4_step(player), 1) << "the motion's end";
  EXPECT_EQ(player->state, kPlStLockMove);
  // No direction: back to idle.
  pl_state_word_set(player, kPlStLockStep);
  b->lock_move_dir = 0;
  EXPECT_EQ(pl_st4_step(player), 1);
  EXPECT_EQ(player->state, kPlStIdle);
}

}  // namespace

namespace {

TEST_F(MoveStatesTest, LockedMoveStartsByDirectionAndTypeAndSoundsAfterEightFrames) {
  struct Case {
    uint8_t type, dir;
    bool locked;
    MotionStart start;
    float dx, dz;  // the nudge from facing +z
    bool sound;
  } cases[] = {
      {0, 1, true, {0x138, 8, 22, 0x40}, 0, 5, true},
      {0, 2, true, {0x138, 8, 30, 0xc0}, 0, -5, true},
      {0, 2, false, {0x138, 8, 30, 0xc0}, 0, -5, false},  // a backward move without the button
      {1, 3, true, {0x139, 8, 12, 0xc0}, 5, 0, true},
      {2, 4, true, {0x139, 8, 0, 0x40}, -5, 0, true},
      {2, 1, true, {0x138, 8, 10, 0x40}, 0, 5, true},
      {3, 1, true, {0x138, 8, 10, 0x40}, 0, 5, true},   // type 3 takes type 2's frames
      {4, 2, true, {0x138, 8, 30, 0xc0}, 0, -5, true},  // type 4 takes type 0's
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "type " << int(k.type) << " dir " << int(k.dir));
    g_motion_starts.clear();
    player->kind = k.type;
    player->angles.y = 0;
    player->position = Vec4{0, 0, 0, 1};
    // The held lock button decides whether the backward move sounds, so it is set anew for each
    // case.
    b->player_flags = k.locked ? kPlLockButtonHeld : 0;
    b->player_flags2 = 0;
    pl_state_word_set(player, kPlStLockMove);
    b->lock_move_dir = k.dir;
    motion_script(0, false, 0);
    EXPECT_EQ(pl_st5_step(player), 0);
    ASSERT_EQ(g_motion_starts.size(), 1u);
    EXPECT_EQ(g_motion_starts[0], k.start);
    // The nudge is five units along the chosen direction: +z for 1, -z for 2, +x for 3 and -x for
    // 4 at yaw 0.
    EXPECT_NEAR(player->position.x, k.dx, 1e-3);
    EXPECT_NEAR(player->position.z, k.dz, 1e-3);
    EXPECT_EQ(b->move_kind, 3);
    EXPECT_EQ(b->chain_set, 4);
    EXPECT_NE(b->player_flags2 & 0x10, 0u);
    pltest::g_calls = {};
    // The starting call was the first frame, so six more make seven, still without a sound.
    for (int i = 0; i < 6; ++i) pl_st5_step(player);
    EXPECT_TRUE(pltest::g_calls.sounds.empty());
    pl_st5_step(player);  // the eighth frame
    EXPECT_EQ(pltest::g_calls.sounds.size(), k.sound ? 1u : 0u);
    pl_st5_step(player);
    EXPECT_EQ(pltest::g_calls.sounds.size(), k.sound ? 1u : 0u) << "once";
  }
  // No direction: back to idle.
  pl_state_word_set(player, kPlStLockMove);
  // Direction 0 ends the state in its first call.
  b->lock_move_dir = 0;
  EXPECT_EQ(pl_st5_step(player), 1);
  EXPECT_EQ(player->state, kPlStIdle);
}

}  // namespace
