// Type 4's boost gauge and transformation charge, and the retarget's choice of a new lock.
#include <gtest/gtest.h>

#include "class/c_pause.h"
#include "game/flow/fade.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/player/pl00_boost.h"
#include "game/player/player_lockon.h"
#include "hero_world.h"

namespace {

// Checks how pick-ups fill counters in the shared state from pl00_state(), and how the boost tick
// turns them into the stock and mode bits of the player block. The fixture fixes the inputs that
// decide the amounts: difficulty 0, weapon 57 and no player flags. The later tests drive state 23
// frame by frame, then the retarget through a derived fixture that adds a clean target list and a
// lock request.
class BoostTest : public herotest::HeroWorld {
 protected:
  void SetUp() override {
    HeroWorld::SetUp();
    saved_difficulty_ = game_difficulty;
    game_difficulty = 0;
    b->weapon_kind = 57;
    b->player_flags = 0;
  }
  void TearDown() override {
    // The difficulty is a global that outlives the fixture, so it is put back for the tests that
    // follow.
    game_difficulty = saved_difficulty_;
    HeroWorld::TearDown();
  }
  uint8_t saved_difficulty_ = 0;
};

TEST_F(BoostTest, FifteenthCountPickUpStartsTheModeAndTheStockReadsFive) {
  Pl00State& s = pl00_state();
  for (int n = 0; n < 14; ++n) pl04_pickup_count(player);
  EXPECT_EQ(s.sm_time, 0);
  pl04_boost_tick(player);
  // The stock is a third of the count, rounded down: 14 gives 4.
  EXPECT_EQ(b->stock, 14 / 3);
  pl04_pickup_count(player);
  EXPECT_EQ(s.sm_time, 1800);
  EXPECT_EQ(s.sm_count, 0);
  pl04_boost_tick(player);
  // The count is already back at 0, so this five comes from the running mode and not from count /
  // 3.
  EXPECT_EQ(b->stock, 5);
  EXPECT_TRUE(b->player_flags & 0x8000);
  // While it runs a pick-up adds its bonus up to the mode's length.
  pl04_pickup_count(player);
  EXPECT_EQ(s.sm_time, 1800);
  // One frame is left, so the next tick ends the mode, drops its flag and stops its sound.
  s.sm_time = 1;
  pl04_boost_tick(player);
  EXPECT_FALSE(b->player_flags & 0x8000);
  ASSERT_FALSE(pltest::g_calls.sounds.empty());
  EXPECT_TRUE(pltest::g_calls.sounds.back().stop);
}

TEST_F(BoostTest, ChargeStaysOneBelowTheNeedUntilArmed) {
  Pl00State& s = pl00_state();
  for (int n = 0; n < 25; ++n) pl04_pickup_charge(player);
  EXPECT_EQ(s.sm_timer, 19);
  EXPECT_FALSE(b->player_flags & 0x10000);
  // Arming replaces the held 19 with 12. Seven pick-ups bring it back to 19, and the eighth
  // reaches the need of 20 and sets 0x10000.
  EXPECT_EQ(pl00_transform_arm(player), 12);
  EXPECT_EQ(s.sm_timer, 12);
  for (int n = 0; n < 7; ++n) pl04_pickup_charge(player);
  EXPECT_FALSE(b->player_flags & 0x10000);
  pl04_pickup_charge(player);
  EXPECT_TRUE(b->player_flags & 0x10000);
  EXPECT_TRUE(pl_special_state_test(player));
}

TEST_F(BoostTest, WeaponFiftyEightTakesNoCharge) {
  b->weapon_kind = 58;
  pl00_transform_arm(player);
  // Read after arming, so that only the pick-ups could change it.
  const int32_t before = pl00_state().sm_timer;
  for (int n = 0; n < 30; ++n) pl04_pickup_charge(player);
  EXPECT_EQ(pl00_state().sm_timer, before);
  EXPECT_FALSE(b->player_flags & 0x10000);
}

TEST_F(BoostTest, DifficultyOutsideTheTablesReadsTheHardest) {
  game_difficulty = 9;
  EXPECT_EQ(pl00_boost_tables().count_need, 50);
  EXPECT_EQ(pl00_transform_charge_left(player), 50 - pl00_state().sm_timer);
}

TEST_F(BoostTest, StateTwentyThreeEndsIdleWithTheNewWeaponAndFreesTheFreezeWord) {
  start(4);  // the form whose record holds weapon 58, with its own weapon to store away
  b = pl_block_of(player);
  player->routine = kRoutineMain;
  const uint32_t sys = state_word_a();
  game_flag_clear(3073);
  pl_state_word_set(player, 23);
  bool paused = false;
  int32_t result = 0;
  // The limit of 400 makes a state that never finishes fail the check on result instead of
  // hanging.
  for (int n = 0; n < 400 && result != 1; ++n) {
    result = pl00_st23_step(player);
    // Counts only when the whole mask is set in the same frame; after the loop every one of these
    // bits must be clear again.
    paused |= (state_word_b() & 0xe7f80000u) == 0xe7f80000u;
    EXPECT_EQ(state_word_a(), sys);
    fade_draw();
  }
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(paused);
  EXPECT_EQ(player->state, 0);
  EXPECT_EQ(state_word_b() & 0xe7f80000u, 0u);
  EXPECT_TRUE(game_flag_test(3073));
  EXPECT_EQ(b->weapon_kind, 58);
  EXPECT_EQ(item_get(249, 4) & 0xff, 255);
}

class RetargetTest : public BoostTest {
 protected:
  void SetUp() override {
    BoostTest::SetUp();
    hit_volume_list_clear();
    player->position = Vec4{0, 0, 0, 1};
    player->angles.y = 0;
    // 0x1000 asks for a retarget. A failed search clears it, so a test sets it again before
    // searching once more.
    b->lockon_flags = 0x1000;
  }
};

TEST_F(RetargetTest, ScoresPickTheBestClearCandidateAndNeverANegativeOne) {
  // Priority 1, 2500 away behind the player: -2000 in all.
  pltest::g_collision.segment_result = 0;
  add_target(2, 1, Vec4{0, 0, -2500.0f, 1}, 0x80000000u, 1);
  EXPECT_EQ(pl00_retarget(player), 0);
  EXPECT_EQ(b->lockon_target.get(), nullptr);
  EXPECT_EQ(b->lockon_flags & 0x1000, 0u);
  // Both new candidates have priority 3, so distance alone decides between them.
  GameObject* near = add_target(2, 1, Vec4{0, 0, 300.0f, 1}, 0x80000000u, 3);
  GameObject* far = add_target(2, 1, Vec4{0, 0, 1500.0f, 1}, 0x80000000u, 3);
  b->lockon_flags = 0x1000;
  EXPECT_EQ(pl00_retarget(player), 1);
  EXPECT_EQ(b->lockon_target.get(), near);
  (void)far;
}

TEST_F(RetargetTest, ABlockedSegmentNeverWins) {
  add_target(2, 1, Vec4{0, 0, 300.0f, 1}, 0x80000000u, 3);
  pltest::g_collision.segment_result = 1;
  EXPECT_EQ(pl00_retarget(player), 0);
  EXPECT_EQ(b->lockon_target.get(), nullptr);
}

TEST_F(RetargetTest, ALockedKind238StageObjectKeepsTheLock) {
  GameObject* kept = add_target(5, 238, Vec4{0, 0, 900.0f, 1}, 0x80000000u, 3);
  ASSERT_TRUE(pl_lockon_set(player, kept, -1));
  // Nearer and of higher priority than the held target, so only the held target's kind can explain
  // the kept lock.
  add_target(2, 1, Vec4{0, 0, 300.0f, 1}, 0x80000000u, 4);
  b->lockon_flags |= 0x1000;
  EXPECT_EQ(pl00_retarget(player), 0);
  EXPECT_EQ(b->lockon_target.get(), kept);
}

}  // namespace
