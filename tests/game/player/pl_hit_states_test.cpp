// The guard, reaction, stunned, get-up and dying states as the frame routine runs them.
#include "game/player/pl_hit_states.h"
#include "game/flow/fade.h"
#include "game/flow/item_inventory.h"
#include "game/menu/challenge.h"
#include "game/player/player_move_services.h"
#include "game/player/player_services.h"
#include "hit_world.h"

namespace {

using pltest::g_calls;
using pltest::g_motion_starts;

// Every test starts as character kind 0 with no stock and no item 361 or 362, so a death has no
// revival to fall back on unless the test grants one.
class HitStatesTest : public hittest::HitWorld {
 protected:
  void SetUp() override {
    HitWorld::SetUp();
    for (int32_t item : {361, 362}) item_count_set(item, 0, 0);
    b->stock = 0;
  }
  // One test leaves the player in the end routine and some leave items behind, so both are put
  // back before the base class takes its world down.
  void TearDown() override {
    for (int32_t item : {361, 362}) item_count_set(item, 0, 0);
    player->routine = kRoutineMain;
    HitWorld::TearDown();
  }
  // The frame's fade step, which the draw pass makes.
  static void fade_frame() {
    // Run after each state step in the revival loops, this counts the fade down by one and stops
    // at zero; a missing fade is skipped.
    if (ScreenFade* f = screen_fade(); f && f->frames_left) --f->frames_left;
  }
};

// The answer names the source: 0 none, 1 stock, 2 item 361, 3 item 362. Stock revives only kinds 0
// and 1 and needs 5, since 4 gives nothing. With both items held 362 is chosen before 361, and the
// challenge flag overrules stock and items together.
TEST_F(HitStatesTest, ReviveKindByStockItemsAndChallenge) {
  struct Case {
    const char* name;
    uint8_t type, stock;
    int32_t item361, item362;
    bool challenge;
    int32_t expected;
  };
  const Case cases[] = {
      {"type 0 with a full stock", 0, 5, 0, 0, false, 1},
      {"type 1 with a full stock", 1, 5, 0, 0, false, 1},
      {"type 2 has no stock revival", 2, 5, 0, 0, false, 0},
      {"stock 4 without items", 0, 4, 0, 0, false, 0},
      {"item 361", 0, 4, 1, 0, false, 2},
      {"item 362 first", 0, 4, 1, 1, false, 3},
      {"none in the challenge", 0, 5, 1, 1, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    player->kind = c.type;
    b->stock = c.stock;
    // Counts are kept per character kind, so they are cleared under the row's own kind before and
    // after; otherwise one row's items would decide the next row's answer.
    item_count_set(361, c.type, 0);
    item_count_set(362, c.type, 0);
    if (c.item361) item_add(c.type, 361, c.item361);
    if (c.item362) item_add(c.type, 362, c.item362);
    if (c.challenge)
      state_word_a() |= kSysChallenge;
    else
      state_word_a() &= ~kSysChallenge;
    EXPECT_EQ(pl_revive_kind(player), c.expected);
    item_count_set(361, c.type, 0);
    item_count_set(362, c.type, 0);
  }
  player->kind = 0;
}

// The wait is counted in calls: 30 steps return 0 with the main routine still in place, and the
// 31st returns 1 and moves the player to the end routine.
TEST_F(HitStatesTest, WithoutRevivalThePlayerEndsAfterThirtyFrames) {
  b->stock = 4;
  actor()->hp = -1;
  // The low byte of the word is the state and the next byte its sub-state, so 0x10c is state 12 at
  // sub-state 1.
  pl_state_word_set(player, 0x10c);
  for (int i = 0; i < 30; ++i) ASSERT_EQ(pl_st12_step(player), 0) << i;
  EXPECT_EQ(player->routine, kRoutineMain);
  EXPECT_TRUE(state_word_a() & 0x20000000) << "the death flag stays set while dying";
  EXPECT_EQ(pl_st12_step(player), 1);
  EXPECT_EQ(player->routine, kRoutineEnd);
  EXPECT_EQ(pl_state_word(player), 0u) << "the ended player is left idle";
  // The flag sits in a shared system word, not in the player, so it is cleared by hand before the
  // next test.
  state_word_a() &= ~0x20000000u;
}

TEST_F(HitStatesTest, InTheChallengeTheWaitClearsTheResultAndHolds) {
  state_word_a() |= kSysChallenge;
  // Any non-zero value would do here; it only makes the clearing to 0 visible.
  g_Challenge.result_kind = 7;
  pl_state_word_set(player, 0x10c);
  // Forty steps run well past the 30 after which the player would otherwise end, so a hold that
  // merely lasted longer than usual by a few frames would still be caught.
  for (int i = 0; i < 40; ++i) ASSERT_EQ(pl_st12_step(player), 0);
  EXPECT_EQ(player->routine, kRoutineMain);
  EXPECT_EQ(g_Challenge.result_kind, 0u);
  state_word_a() &= ~0x20000000u;
}

TEST_F(HitStatesTest, AnItemRevivalHealsUsesTheItemAndReleasesThePause) {
  // Two are given so that the one left at the end proves that exactly one was used.
  item_add(0, 361, 2);
  actor()->hp = -1;
  pl_state_word_set(player, 0x10c);
  // This makes 31 calls, one more than the 30-frame wait, so the state has just gone on to
  // sub-state 2 when the assertion reads it.
  for (int i = 0; i <= 30; ++i) pl_st12_step(player);
  ASSERT_EQ(pl_state_word(player), 0x1020cu);
  int32_t result = 0;
  // The limit of 400 turns a revival that never finishes into a failed check instead of an endless
  // loop.
  for (int i = 0; i < 400 && result == 0; ++i) {
    result = pl_st12_step(player);
    fade_frame();
    if (player->step == 1) {
      // The whole group of pause bits must stand together during this step, and the check after
      // the loop wants all of them gone again.
      EXPECT_EQ(pause_source(kPauseP) & 0xe7f80000, 0xe7f80000);
    }
  }
  EXPECT_EQ(result, 1);
  EXPECT_EQ(pl_state_word(player), 0u);
  EXPECT_EQ(actor()->hp, actor()->hp_max);
  EXPECT_EQ(item_count(0, 361), 1);
  EXPECT_EQ(pause_source(kPauseP) & 0xe7f80000, 0u);
  EXPECT_FALSE(state_word_a() & 0x20000000);
  EXPECT_FALSE(b->player_flags2 & 0x100000);
}

TEST_F(HitStatesTest, AStockRevivalEndsInTheStockSpecial) {
  b->stock = 5;
  actor()->hp = -1;
  pl_state_word_set(player, kPlStDying);
  int32_t result = 0;
  for (int i = 0; i < 400 && pl_state_word(player) != 0x116u; ++i) {
    // On every even pass the motion is scripted as ended, so phases that wait for a motion's end
    // can go on, while the odd passes leave the script alone.
    if (i % 2 == 0) motion_script(1, true, 0);
    result = pl_st12_step(player);
    fade_frame();
  }
  EXPECT_EQ(pl_state_word(player), 0x116u);
  // This is the answer of the last step made, the one that wrote 0x116: 2 goes with the handover
  // to another state, where the item revival ended with 1.
  EXPECT_EQ(result, 2);
  EXPECT_GE(actor()->hp, 0);
}

// A down reaction's first frame leaves the reaction running: its chain set and its reacting bit
// still stand once the frame routine is done with it.
TEST_F(HitStatesTest, TheDownReactionsGoOnPastTheirFirstFrame) {
  for (uint32_t sub : {2u, 3u, 4u, 6u}) {
    SCOPED_TRACE(sub);
    // The shift binds tighter than the bitwise or, so sub 2 gives 0x20a: state 10 at sub-state 2.
    pl_state_word_set(player, 0x0a | sub << 8);
    // With hit-stop left over the reaction would only wait, and its first frame would not run.
    b->hit_stop = 0;
    pl00_frame(player);
    // Only state and sub-state are compared, because the higher bytes may move on during that
    // first frame.
    EXPECT_EQ(pl_state_word(player) & 0xffff, 0x0a | sub << 8);
    EXPECT_EQ(b->chain_set, 8);
    EXPECT_NE(b->hit_state & 0x8, 0u);
  }
}

// A recovery of 3 gives three steps that return 0; the fourth returns 2 and goes to state 11. The
// 0x40 bit of the hit state stands through the wait and falls with the change.
TEST_F(HitStatesTest, StunnedWaitsItsRecoveryThenGetsUp) {
  pl_state_word_set(player, 19);
  b->hit.recovery = 3;
  EXPECT_EQ(pl_st19_step(player), 0);
  EXPECT_TRUE(b->hit_state & 0x40);
  EXPECT_EQ(pl_st19_step(player), 0);
  EXPECT_EQ(pl_st19_step(player), 0);
  EXPECT_EQ(pl_st19_step(player), 2);
  EXPECT_EQ(pl_state_word(player), 11u);
  EXPECT_FALSE(b->hit_state & 0x40);
}

// Damage of 500 against 5 points does not start the dying state at once: the knock-down, 0x20a, is
// chosen first, and the death is taken up by the stunned step as 0x10c.
TEST_F(HitStatesTest, ALethalHitDuringAKnockDownDiesInTheStunnedWait) {
  actor()->hp = 5;
  receive(weapon, {.damage = 500, .reaction = 2});
  ASSERT_EQ(pl_damage_react(player), 3);
  ASSERT_EQ(pl_state_word(player), 0x20au);
  // Writing state 19 directly skips playing the knock-down motion.
  pl_state_word_set(player, 19);
  EXPECT_EQ(pl_st19_step(player), 2);
  EXPECT_EQ(pl_state_word(player), 0x10cu);
}

TEST_F(HitStatesTest, StickTurnsShortenTheStunnedWait) {
  pl_state_word_set(player, 19);
  pl_st19_step(player);
  // The count is set after the entry step, so the subtractions below start from a known 20.
  b->hit.recovery = 20;
  pad(0x20000);  // left
  pl_st19_choice(player);
  // Each change of direction takes 8 off. The first push counts as a change, 20 to 12; holding it
  // takes nothing; turning right gives 4; and turning back stops at 0 instead of going to -4.
  EXPECT_EQ(b->hit.recovery, 12);
  pl_st19_choice(player);
  EXPECT_EQ(b->hit.recovery, 12) << "held in one direction is no change";
  pad(0x40000);  // right
  pl_st19_choice(player);
  EXPECT_EQ(b->hit.recovery, 4);
  pad(0x20000);
  pl_st19_choice(player);
  EXPECT_EQ(b->hit.recovery, 0);
}

TEST_F(HitStatesTest, GetUpInputLatchesEightFramesWhileTheMotionAllowsIt) {
  MotionController* c = player->motion_links.motion.get();
  // This event bit is the motion's permission to get up. Without it the input is refused even when
  // the button is pressed in that very frame.
  c->event = 0x20000;
  EXPECT_FALSE(pl_getup_input(player, 0));
  EXPECT_TRUE(pl_getup_input(player, 0x2000));
  EXPECT_EQ(b->hit.getup_latch, 8);
  // The pressing call is the first of the eight frames, so seven more calls without input still
  // answer true and the next one answers false.
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(pl_getup_input(player, 0)) << i;
  EXPECT_FALSE(pl_getup_input(player, 0));
  EXPECT_TRUE(pl_getup_input(player, 0x1000));
  c->event = 0;
  EXPECT_FALSE(pl_getup_input(player, 0x1000)) << "only while the motion allows it";
  c->event = 0x20000;
  // Permission and button are both given here, so only the negative health can be the reason for
  // the refusal.
  actor()->hp = -1;
  EXPECT_FALSE(pl_getup_input(player, 0x1000));
}

TEST_F(HitStatesTest, AKnockDownGetsUpByTheInputTowardTheRollSide) {
  pl_state_word_set(player, 0x20a);
  player->motion_links.motion->event = 0x20000;
  // The button is pressed with nothing held; the choice then leaves state 10 for state 11 at
  // sub-state 3.
  pad(0, 0x1000);
  EXPECT_EQ(pl_st10_choice(player), 1);
  EXPECT_EQ(pl_state_word(player), 0x30bu);
}

// A knock-down holds the body's posture off the ground probe; standing up gives it back once the
// stand motion has played, not before.
TEST_F(HitStatesTest, StandingUpLetsTheGroundSetThePostureAgainWhenTheStandEnds) {
  MotionController* c = player->motion_links.motion.get();
  ASSERT_NE(c, nullptr);
  // The test starts directly in state 11, so the hold that a knock-down would have set has to be
  // made by hand.
  pl_hit_st::posture_hold(player);
  pl_state_word_set(player, 0x0b);
  motion_script(0, false, 0);
  EXPECT_EQ(pl_st11_step(player), 0);
  motion_script(10, false, 0);
  EXPECT_EQ(pl_st11_step(player), 0);
  EXPECT_TRUE(c->flags & kMotionPostureHeld) << "still held while the stand plays";
  // The step that sees the motion end lets the posture go but still returns 0; only the following
  // step changes to sub-state 5 and returns 1.
  motion_script(20, true, 0);
  EXPECT_EQ(pl_st11_step(player), 0);
  EXPECT_FALSE(c->flags & kMotionPostureHeld);
  EXPECT_EQ(pl_st11_step(player), 1);
  EXPECT_EQ(pl_state_word(player), 0x50bu) << "then the rise";
}

TEST_F(HitStatesTest, AFlinchPlaysItsSideMotionThenReturnsToIdle) {
  receive(weapon, {.reaction = 0});
  player->last_hit.direction_class = 2;
  pl_state_word_set(player, 0x0a);
  b->hit_stop = 0;
  // The record is emptied after the hit is delivered, so the single start counted below belongs to
  // the state step.
  g_motion_starts.clear();
  motion_script(0, false, 0);
  EXPECT_EQ(pl_st10_step(player), 0);
  ASSERT_EQ(g_motion_starts.size(), 1u);
  // Direction class 2 is what selects this motion for reaction 0.
  EXPECT_EQ(g_motion_starts[0].motion_id, 146u);
  EXPECT_TRUE(b->hit_state & 0x8);
  EXPECT_EQ(b->player_flags2 & 0x8100, 0x8100u);
  // An ended motion makes the step return 1 with the state word at 0, and the reacting bit 0x8
  // must fall in the same step.
  motion_script(10, true, 0);
  EXPECT_EQ(pl_st10_step(player), 1);
  EXPECT_EQ(pl_state_word(player), 0u);
  EXPECT_FALSE(b->hit_state & 0x8);
}

// With 3 frames of hit-stop the step returns 0 before starting any motion, so the reaction's entry
// is put off, not lost.
TEST_F(HitStatesTest, TheReactionWaitsOutTheHitStop) {
  pl_state_word_set(player, 0x0a);
  b->hit_stop = 3;
  g_motion_starts.clear();
  EXPECT_EQ(pl_st10_step(player), 0);
  EXPECT_TRUE(g_motion_starts.empty());
}

TEST_F(HitStatesTest, AKnockDownEndsInTheStunnedWait) {
  receive(weapon, {.reaction = 2});
  pl_state_word_set(player, 0x20a);
  b->hit_stop = 0;
  motion_script(0, false, 0);
  pl_st10_step(player);
  EXPECT_GE(b->invuln_timer, 2);
  motion_script(30, true, 0);
  // A flinch returns 1 to idle, but a knock-down answers 2 because it hands over to state 19.
  EXPECT_EQ(pl_st10_step(player), 2);
  EXPECT_EQ(pl_state_word(player), 19u);
}

TEST_F(HitStatesTest, ReleasingTheRaisedGuardReturnsToIdle) {
  pl_state_word_set(player, kPlStGuard);
  // Bit 0x2 marks the guard as raised. With nothing held the choice must clear it, play a sound
  // and go back to idle.
  b->player_flags2 = 0x2;
  pad(0);
  g_calls.sounds.clear();
  EXPECT_EQ(pl_st9_choice(player), 1);
  EXPECT_EQ(pl_state_word(player), 0u);
  EXPECT_FALSE(b->player_flags2 & 0x2);
  ASSERT_FALSE(g_calls.sounds.empty());
  EXPECT_EQ(g_calls.sounds.back().id, 0x12000104u);
}

TEST_F(HitStatesTest, AGuardHitPlaysItsSideAndReturnsToTheRaisedGuard) {
  receive(weapon, {.dir = 1});
  // This field of the hit becomes the defender's hit-stop, checked below as 5.
  player->last_hit.param17 = 5;
  pl_state_word_set(player, 0x109);
  g_motion_starts.clear();
  motion_script(0, false, 0);
  pl_st9_step(player);
  ASSERT_EQ(g_motion_starts.size(), 1u);
  EXPECT_EQ(g_motion_starts[0].motion_id, 0x100u | 98) << "direction 1 is side code 2";
  EXPECT_EQ(player->last_hit.direction_class, 2);
  EXPECT_EQ(b->hit_stop, 5);
  EXPECT_TRUE(b->player_flags2 & 0x2);
  EXPECT_EQ(b->lockon_target.get(), attacker);
  motion_script(5, true, 0);
  pl_st9_step(player);
  // Back at state 9, sub-state 0, with the byte above at 1, so the guard goes on raised instead of
  // starting over.
  EXPECT_EQ(pl_state_word(player), 0x10009u);
}

TEST_F(HitStatesTest, AutoGuardOnlyAtTheEasiestDifficulty) {
  game_difficulty = 1;
  EXPECT_FALSE(pl_auto_guard(player));
  EXPECT_FALSE(b->player_flags2 & 0x2);
  game_difficulty = 0;
  // A leftover count of 9 shows that raising the guard starts the count again at 0; the counting
  // call then makes it 1.
  b->guard_frames = 9;
  EXPECT_TRUE(pl_auto_guard(player));
  EXPECT_TRUE(b->player_flags2 & 0x2);
  EXPECT_EQ(b->guard_frames, 0);
  EXPECT_TRUE(pl_auto_guard_count(player));
  EXPECT_EQ(b->guard_frames, 1);
}

// The roll out of a knock-down takes the stick's side: a side flag first, then a firm analog push
// within a quarter turn's cone to the left or right of the player's facing; the get-up's turn
// swaps the sides.
TEST_F(HitStatesTest, TheRecoveryRollTakesTheSideTheStickPushesToward) {
  struct Case {
    const char* name;
    uint32_t stick_flags;
    float deflection;
    uint32_t held;
    // A full turn is 4096 units, so 1024 is a quarter turn left and 3072 a quarter turn right.
    // Each cone reaches 512 to either side with its edge included: 1024 + 512 = 1536 still rolls
    // left and 1537 does not, while 3072 - 512 = 2560 rolls right and 2559 does not.
    int32_t goal_turn;
    bool swapped;
    int32_t expected;
  } cases[] = {
      {"left flag", 0x8, 0.0f, 0, 0, false, 1},
      {"right flag", 0x10, 0.0f, 0, 0, false, 2},
      {"left turn", 0, 10.0f, 0, 1024, false, 1},
      {"left turn swapped", 0, 10.0f, 0, 1024, true, 2},
      {"right turn", 0, 10.0f, 0, 3072, false, 2},
      {"right turn swapped", 0, 10.0f, 0, 3072, true, 1},
      {"left cone's far edge", 0, 10.0f, 0, 1536, false, 1},
      {"past the left cone", 0, 10.0f, 0, 1537, false, 0},
      {"right cone's near edge", 0, 10.0f, 0, 2560, false, 2},
      {"short of the right cone", 0, 10.0f, 0, 2559, false, 0},
      {"ahead", 0, 10.0f, 0, 0, false, 0},
      {"a push no firmer than a flick", 0, 6.5f, 0, 1024, false, 0},
      {"just past a flick", 0, 6.6f, 0, 1024, false, 1},
      {"the pad's buttons held", 0, 10.0f, 0x8000, 1024, false, 0},
  };
  // A facing other than zero shows that the stick's angle is measured from the player and not from
  // the world.
  player->angles.y = 300;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    b->stick_flags = c.stick_flags;
    b->stick_goal.deflection = c.deflection;
    b->stick_goal.goal_angle = uint16_t((player->angles.y + c.goal_turn) & 0xfff);
    b->input_held = c.held;
    b->player_flags = c.swapped ? (b->player_flags | pl_hit_st::kPlTurnAtGetUp)
                                : (b->player_flags & ~pl_hit_st::kPlTurnAtGetUp);
    EXPECT_EQ(pl_recovery_dir(player), c.expected);
  }
}

// The blow's invulnerability lasts only while the player reacts: in the frame he stands again his
// volumes are open to the next blow.
TEST_F(HitStatesTest, AFlinchThatEndsOpensThePlayerToTheNextBlowAtOnce) {
  // Attaching returns 0 on success, and it is needed only when the player has no volume yet, since
  // index 0 is read next.
  if (player->hit_volume_count == 0) ASSERT_EQ(hit_volume_attach(player, 1), 0);
  HitVolume* v = player->hit_volumes[0].get();
  receive(weapon, {.reaction = 0});
  pl_state_word_set(player, 0x0a);
  b->hit_stop = 0;
  motion_script(0, false, 0);
  EXPECT_EQ(pl_st10_step(player), 0);
  b->invuln_timer = 6;  // what the blow left
  motion_script(10, true, 0);
  EXPECT_EQ(pl_st10_step(player), 1);
  pl_hit_volumes_frame(player);
  EXPECT_EQ(v->active, 1);
}

// A reaction lets go of the lock and of the lock button's hold with it: a direction held through
// the reaction no longer reads as a locked step.
TEST_F(HitStatesTest, AReactionLetsGoOfTheLockButtonsHold) {
  receive(weapon, {.reaction = 0});
  pl_state_word_set(player, 0x0a);
  b->hit_stop = 0;
  b->player_flags |= 0x20001;
  b->stick_flags = 0x8;  // a digital left
  // Without this check the final expectation of 0 would also pass if the direction had never read
  // as a locked step at all.
  ASSERT_NE(pl_lock_move_dir(player), 0);
  motion_script(0, false, 0);
  pl_st10_step(player);
  EXPECT_EQ(b->player_flags & 0x20001u, 0u);
  EXPECT_EQ(pl_lock_move_dir(player), 0);
}

}  // namespace
