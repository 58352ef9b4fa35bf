// The hero's action table and table-driven combos.
#include <gtest/gtest.h>

#include "hero_world.h"

namespace {

using pltest::g_motion_starts;

// Joined by OR to a motion number below 0x100, so motion 2 is expected as 0x102.
constexpr uint32_t kBank1 = 0x100;

// A test picks a weapon, starts an action at a combo step with begin() and plays single frames
// with frame_at(), whose second argument says that the motion has ended. It then compares the
// returned status and the recorded motion starts, each made of motion, blend, first frame and
// flags.
class HeroComboTest : public herotest::HeroWorld {};

TEST_F(HeroComboTest, TheProgramsSetUpInstallsTheHerosActionStepForState8) {
  // The character switch of the start-up ran the hero's set-up; state 8 reaches its table.
  EXPECT_EQ(b->action_step_fn, kPl00ActionSlot);
  b->weapon_kind = 0;
  pl_action_start(player, kActAttack, 0);
  // Anything recorded while the action was being started is dropped, so entry 0 below can only
  // come from the state 8 step.
  g_motion_starts.clear();
  motion_script(0, false, 0);
  pl_st8_step(player);
  ASSERT_FALSE(g_motion_starts.empty());
  EXPECT_EQ(g_motion_starts[0].motion_id, kBank1 | 2);
}

TEST_F(HeroComboTest, RowsByWeaponAndTheCellsWithoutARoutineEndAtOnce) {
  struct Case {
    uint8_t weapon;
    uint32_t row;
  } rows[] = {{0, 0},  {1, 1}, {2, 2},  {3, 3},  {13, 4}, {14, 5},
              {15, 6}, {4, 7}, {57, 8}, {58, 9}, {5, 0},  {200, 0}};
  // Row and weapon number agree only for 0 to 3. Weapons 5 and 200 have no row of their own and
  // fall back to row 0.
  for (const Case& k : rows) EXPECT_EQ(pl00_action_row(k.weapon), k.row) << int(k.weapon);

  // Weapons 13, 14 and 15 have no charge attack and no hold combo.
  for (uint8_t weapon : {13, 14, 15})
    for (uint8_t action : {kActCharge, kActItemA}) {
      b->weapon_kind = weapon;
      begin(action);
      EXPECT_EQ(frame_at(0), kActEnded) << int(weapon) << " " << int(action);
      EXPECT_TRUE(g_motion_starts.empty());
    }
}

TEST_F(HeroComboTest, AWeaponWithoutARowPlaysWeapon0sAttack) {
  // Weapon 5 has no row, so both passes must give the same motion, hit kind and cut flags.
  for (uint8_t weapon : {0, 5}) {
    b->weapon_kind = weapon;
    begin(kActAttack);
    EXPECT_EQ(frame_at(0), kActRunning);
    ASSERT_EQ(g_motion_starts.size(), 1u);
    EXPECT_EQ(g_motion_starts[0], (pltest::MotionStart{kBank1 | 2, 12, 0, 0x40})) << int(weapon);
    EXPECT_EQ(hit_kind(), 83);
    EXPECT_EQ(b->cut_flags, 1) << "a step before the last may not be cut";
  }
}

TEST_F(HeroComboTest, BasicAttackStepEndsIntoTwentyFramesOfRecoveryThenEnds) {
  b->weapon_kind = 0;
  begin(kActAttack);
  frame_at(0);
  // The motion's end does not end the action: motion 51 starts with a blend of 20 and the action
  // keeps running.
  EXPECT_EQ(frame_at(30, true), kActRunning);
  ASSERT_EQ(g_motion_starts.size(), 2u);
  EXPECT_EQ(g_motion_starts[1], (pltest::MotionStart{kBank1 | 51, 20, 0, 0x40}));
  // Counts the frames that still return running, so the call after the twentieth is the one that
  // ends. The limit of 100 keeps a recovery that never ends from hanging the test.
  int32_t frames = 0;
  while (frame_at(0) == kActRunning && frames < 100) ++frames;
  EXPECT_EQ(frames, 20);
}

TEST_F(HeroComboTest, TheLastStepWithoutRecoveryEndsWhenItsMotionEnds) {
  b->weapon_kind = 3;
  // Step 2 is the last of weapon 3's three. Its hit kind is 83 + 2 = 85, and its cut flags are 0
  // where an earlier step has 1.
  begin(kActAttack, 2);
  frame_at(0);
  EXPECT_EQ(g_motion_starts[0], (pltest::MotionStart{kBank1 | 12, 12, 20, 0x40}));
  EXPECT_EQ(hit_kind(), 85);
  EXPECT_EQ(b->cut_flags, 0);
  EXPECT_EQ(frame_at(40, true), kActEnded);
}

TEST_F(HeroComboTest, Weapon58ChainsItsFirstStepsAndEndsTheFourthAtItsNextFrame) {
  b->weapon_kind = 58;
  // The frame at which each of the first three steps gives way to the next. One frame earlier the
  // step must still be running, so step 0 runs at 57 and chains at 58.
  const int32_t next[] = {58, 53, 62};
  for (uint8_t step = 0; step < 3; ++step) {
    begin(kActAttack, step);
    frame_at(0);
    EXPECT_EQ(frame_at(next[step] - 1), kActRunning);
    EXPECT_EQ(frame_at(next[step]), kActStarted) << int(step);
    EXPECT_EQ(b->action, kActAttack);
    EXPECT_EQ(b->act.combo_step, step + 1);
  }
  begin(kActAttack, 3);
  frame_at(0);
  // The fourth step has no follower, so at its frame it goes into the recovery motion and the
  // action is still running.
  EXPECT_EQ(frame_at(68), kActRunning);
  EXPECT_EQ(g_motion_starts.back(), (pltest::MotionStart{kBank1 | 51, 10, 0, 0x40}));
}

TEST_F(HeroComboTest, AComboStepPastTheWeaponsTableEndsTheAction) {
  // A resume armed under weapon 1's five steps, used under weapon 3's three.
  b->weapon_kind = 3;
  for (uint8_t action : {kActAttack, kActItemB}) {
    // Step 4 is the last of weapon 1's five but lies past weapon 3's steps 0 to 2. The action must
    // end without starting a motion.
    begin(action, action == kActAttack ? 4 : 5);
    EXPECT_EQ(frame_at(0), kActEnded) << int(action);
    EXPECT_TRUE(g_motion_starts.empty());
  }
}

TEST_F(HeroComboTest, ABufferedRequestFollowsUnlessTheStepGuardsIt) {
  b->weapon_kind = 0;
  begin(kActAttack);
  frame_at(0);
  // Set after the first frame because that frame writes the cut flags itself, leaving 1 for this
  // step. With 2 in place the waiting request is taken on the next frame and the combo moves to
  // step 1.
  b->cut_flags = 2;
  b->req_action = kActAttack;
  EXPECT_EQ(frame_at(5), kActStarted);
  EXPECT_EQ(b->act.combo_step, 1);
}

TEST_F(HeroComboTest, HoldComboWaitsItsFramesAfterTheHoldAndIgnoresAttackRequests) {
  // The number of frames that still return running once the hold is done: 2 under weapon 0 and 4
  // under weapon 3.
  struct Case {
    uint8_t weapon;
    uint32_t wait;
  } cases[] = {{0, 2}, {3, 4}};
  for (const Case& k : cases) {
    b->weapon_kind = k.weapon;
    begin(kActItemA);
    frame_at(0);
    EXPECT_EQ(hit_kind(), 141);
    EXPECT_TRUE(pl_act_flags(player) & kActHoldOpen);
    // Compared with the whole mask, because a plain truth test would pass with only one of the two
    // bits set.
    EXPECT_EQ((pl_act_flags(player) & 0x10000004u), 0x10000004u);
    // An attack request is not taken during the combo.
    b->cut_flags = 2;
    b->req_action = kActAttack;
    pl_act_flags(player) |= kActHoldDone;
    // Every call passes the same motion frame, 3, so the wait is counted in calls and not by the
    // motion's progress. The next hit then follows although an attack request is pending.
    uint32_t frames = 0;
    while (frame_at(3) == kActRunning && frames < 10) ++frames;
    EXPECT_EQ(frames, k.wait) << int(k.weapon);
    EXPECT_EQ(b->action, kActItemA);
    EXPECT_EQ(b->act.combo_step, 1);
  }
  // Any other request cancels the combo into it.
  b->weapon_kind = 0;
  begin(kActItemA, 4);
  frame_at(0);
  b->cut_flags = 2;
  b->req_action = kActLunge;
  EXPECT_EQ(frame_at(1), kActStarted);
  EXPECT_EQ(b->action, kActLunge);
}

// Weapon 58's hold combo: the motion each of its ten hits plays, its blend and the frame it starts
// from.
TEST_F(HeroComboTest, Weapon58sHoldHitsPlayTheirMotionsFromTheirFrames) {
  struct Hit {
    uint32_t motion, blend, frame;
  } hits[10] = {{3, 4, 8},  {10, 4, 4}, {13, 4, 19}, {11, 4, 1}, {37, 4, 18},
                {38, 4, 1}, {12, 4, 5}, {13, 4, 19}, {11, 4, 1}, {9, 5, 0}};
  b->weapon_kind = 58;
  for (uint8_t i = 0; i < 10; ++i) {
    SCOPED_TRACE(int(i));
    // Each hit is started directly by its step number, so no hit depends on the one before it
    // having chained.
    begin(kActItemA, i);
    frame_at(0);
    ASSERT_FALSE(g_motion_starts.empty());
    EXPECT_EQ(g_motion_starts[0],
              (pltest::MotionStart{kBank1 | hits[i].motion, hits[i].blend, hits[i].frame, 0x40}));
    EXPECT_EQ(hit_kind(), 141 + i);
  }
}

TEST_F(HeroComboTest, TheTenthHoldHitOpensNoWindowAndEnds) {
  b->weapon_kind = 0;
  // Step 9 is the last hit, of kind 141 + 9 = 150. Nothing can follow it, so no hold window opens
  // and the motion's end ends the action.
  begin(kActItemA, 9);
  frame_at(0);
  EXPECT_EQ(hit_kind(), 150);
  EXPECT_FALSE(pl_act_flags(player) & kActHoldOpen);
  EXPECT_EQ(g_motion_starts[0], (pltest::MotionStart{kBank1 | 16, 5, 7, 0x40}));
  EXPECT_EQ(frame_at(20, true), kActEnded);
}

TEST_F(HeroComboTest, ItemAttackPlaysItsOwnStepsFromTheSecond) {
  b->weapon_kind = 3;
  begin(kActItemB, 1);
  frame_at(0);
  EXPECT_EQ(hit_kind(), 90);
  EXPECT_EQ(g_motion_starts[0], (pltest::MotionStart{kBank1 | 11, 6, 6, 0x40}));
}

// Weapon 57's hold combo: the motion each of its ten hits plays, its blend and the frame it starts
// from; its fourth hit starts with its own flags.
TEST_F(HeroComboTest, Weapon57sHoldHitsPlayTheirMotionsFromTheirFrames) {
  // The flags have a column here because the fourth hit adds 0x2000 to the 0x40 that the others
  // use.
  struct Hit {
    uint32_t motion, blend, frame, flags;
  } hits[10] = {{3, 5, 2, 0x40},   {12, 4, 5, 0x40}, {38, 5, 2, 0x40}, {46, 4, 11, 0x2040},
                {17, 4, 13, 0x40}, {4, 4, 5, 0x40},  {11, 4, 2, 0x40}, {37, 4, 18, 0x40},
                {5, 4, 13, 0x40},  {42, 5, 4, 0x40}};
  b->weapon_kind = 57;
  for (uint8_t i = 0; i < 10; ++i) {
    SCOPED_TRACE(int(i));
    begin(kActItemA, i);
    frame_at(0);
    ASSERT_FALSE(g_motion_starts.empty());
    EXPECT_EQ(g_motion_starts[0], (pltest::MotionStart{kBank1 | hits[i].motion, hits[i].blend,
                                                       hits[i].frame, hits[i].flags}));
    EXPECT_EQ(hit_kind(), 141 + i);
  }
}

// Weapons 0 to 3's hold combos: the motion each of the ten hits plays, its blend and the frame
// it starts from.
TEST_F(HeroComboTest, TheFirstWeaponsHoldHitsPlayTheirMotionsFromTheirFrames) {
  struct Hit {
    uint32_t motion, blend, frame;
  };
  // Hits are listed in step order, so a row's place gives its hit kind: the first is 141 and the
  // tenth 150, whatever the weapon.
  struct Case {
    uint8_t weapon;
    Hit hits[10];
  } cases[] = {
      {0,
       {{5, 4, 7}, {4, 5, 4}, {3, 5, 0}, {2, 5, 2}, {3, 5, 1},
        {9, 5, 2}, {5, 5, 19}, {2, 5, 1}, {3, 5, 0}, {16, 5, 7}}},
      {1,
       {{5, 12, 10}, {16, 5, 10}, {3, 4, 4}, {9, 5, 7}, {4, 4, 7},
        {3, 4, 2}, {2, 4, 3}, {10, 5, 15}, {5, 4, 10}, {10, 6, 3}}},
      {2,
       {{4, 4, 4}, {12, 5, 12}, {2, 4, 7}, {13, 5, 13}, {4, 5, 5},
        {5, 5, 11}, {3, 4, 3}, {9, 5, 10}, {12, 4, 12}, {14, 5, 10}}},
      {3,
       {{6, 4, 10}, {2, 4, 10}, {10, 4, 10}, {6, 4, 10}, {3, 4, 13},
        {4, 3, 23}, {1, 4, 5}, {6, 4, 12}, {13, 4, 15}, {19, 4, 1}}},
  };
  for (const Case& c : cases) {
    b->weapon_kind = c.weapon;
    for (uint8_t i = 0; i < 10; ++i) {
      SCOPED_TRACE(testing::Message() << "weapon " << int(c.weapon) << " hit " << int(i));
      begin(kActItemA, i);
      frame_at(0);
      ASSERT_FALSE(g_motion_starts.empty());
      const Hit& h = c.hits[i];
      EXPECT_EQ(g_motion_starts[0], (pltest::MotionStart{kBank1 | h.motion, h.blend, h.frame, 0x40}));
      EXPECT_EQ(hit_kind(), 141 + i);
    }
  }
}

// Weapons 0 and 13 play the same four basic steps; only weapon 0's last step recovers, over
// 20 frames.
TEST_F(HeroComboTest, TheLastBasicStepRecoversUnderWeapon0AndEndsWithItsMotionUnderWeapon13) {
  // A recovery of 0 means that the action ends together with the motion, with no recovery motion
  // started.
  struct Case {
    uint8_t weapon;
    int32_t recovery;
  } cases[] = {{0, 20}, {13, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.weapon));
    b->weapon_kind = c.weapon;
    // Step 3 is the fourth and last basic step, with hit kind 83 + 3 = 86 under both weapons. They
    // part only at the motion's end.
    begin(kActAttack, 3);
    frame_at(0);
    ASSERT_FALSE(g_motion_starts.empty());
    EXPECT_EQ(g_motion_starts[0], (pltest::MotionStart{kBank1 | 5, 12, 0, 0x40}));
    EXPECT_EQ(hit_kind(), 86);
    if (c.recovery == 0) {
      EXPECT_EQ(frame_at(30, true), kActEnded);
      continue;
    }
    EXPECT_EQ(frame_at(30, true), kActRunning);
    EXPECT_EQ(g_motion_starts.back(), (pltest::MotionStart{kBank1 | 51, 20, 0, 0x40}));
    int32_t frames = 0;
    while (frame_at(0) == kActRunning && frames < 100) ++frames;
    EXPECT_EQ(frames, c.recovery);
  }
}

}  // namespace
