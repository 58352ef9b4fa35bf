// The shared action routines: the timed and hold input windows, the combo follow-up, the lunge's
// playback factor and sidestep, the lock elevation and the shooting action's steps.
#include <gtest/gtest.h>

#include <cmath>

#include "game/flow/progress.h"
#include "game/player/player_actions.h"
#include "game/player/player_lockon.h"
#include "game/player/player_move_services.h"
#include "player_world.h"

namespace {

constexpr uint32_t kMain = 0x80000000;

class ActionRoutineTest : public pltest::PlayerWorld {
 protected:
  // game_difficulty is a global that the window tests overwrite, so it is kept here and put back
  // in TearDown before the world itself goes down.
  void SetUp() override {
    PlayerWorld::SetUp();
    saved_difficulty_ = game_difficulty;
  }
  void TearDown() override {
    game_difficulty = saved_difficulty_;
    PlayerWorld::TearDown();
  }
  // Adds a target at the given place and locks the player onto it. Tests that measure distance,
  // side or elevation work from this lock, and a failed lock is reported here and not as a wrong
  // number later.
  GameObject* locked_enemy(const Vec4& at) {
    GameObject* e = add_target(2, 5, at, kMain);
    EXPECT_NE(e, nullptr);
    EXPECT_TRUE(pl_lockon_set(player, e, -1));
    return e;
  }
  uint32_t& act() { return pl_act_flags(player); }

 private:
  uint8_t saved_difficulty_ = 0;
};

TEST_F(ActionRoutineTest, TimedWindowLengthsShortenWithCountedOpens) {
  game_difficulty = 2;
  b->action = kActAttack;
  // The window's delay is 5 frames. Beginning it clears the count of opens and sets the next
  // length to 4; the two counted opens below bring that down to 3.
  pl_timed_window_begin(player, 5);
  EXPECT_EQ(b->act.timed_len_next, 4);
  EXPECT_EQ(b->act.timed_presses, 0);
  EXPECT_TRUE(act() & kActInputWindow);
  pl_timed_window_open(player, 5, true);
  pl_timed_window_open(player, 5, true);
  EXPECT_EQ(b->act.timed_presses, 2);
  EXPECT_EQ(b->act.timed_len_next, 3);

  // A restart opens the window only after a landed hit; a bonus counts a press as made inside.
  pl_timed_window_restart(player);
  // No hit has landed yet, so the restart leaves the window closed and unstarted.
  EXPECT_EQ(b->act.timed_left, 0);
  EXPECT_FALSE(act() & kActTimedStarted);
  act() |= kActHitLanded;
  pl_window_bonus_set(player, 1);
  pl_timed_window_restart(player);
  // The restart takes the length prepared above, 3, and the delay of 5. It also uses up the bonus:
  // the press is marked as made inside and the bonus goes back to 0, so it can't count twice.
  EXPECT_EQ(b->act.timed_left, 3);
  EXPECT_EQ(b->act.timed_delay_left, 5);
  EXPECT_TRUE(act() & kActPressedInside);
  EXPECT_EQ(b->act.window_bonus, 0);

  // With 3 as the first argument the length runs 3, 2, 2 and then stays at 1 from the third
  // counted open on, so a window never shrinks to nothing however often it is opened.
  for (uint32_t p = 0; p < 9; ++p) EXPECT_EQ(pl_timed_length(3, p), p < 3 ? (p == 0 ? 3 : 2) : 1);
}

TEST_F(ActionRoutineTest, TimedPressInsideEarnsTheFollowUpAndAnEarlyPressSpoilsItAboveEasy) {
  struct Case {
    uint8_t difficulty;
    // The same two presses, one early and one inside, are judged by difficulty. At 0 the early
    // press is forgiven and the inside mark is earned; at 1 the early press leaves the outside
    // mark, and the later good press can't replace it.
    uint32_t marks;
  } cases[] = {{0, kActPressedInside}, {1, kActPressedOutside}};
  for (const Case& k : cases) {
    game_difficulty = k.difficulty;
    // Assigning the whole word, not or-ing into it, drops the marks and window flags of the case
    // before and leaves just the landed hit that the restart asks for.
    act() = kActHitLanded;
    // A delay of 1 and a length of 2 place the events exactly: the first tick spends the delay,
    // the second finds the window open, and the press after it falls inside.
    b->act.timed_delay = 1;
    b->act.timed_len_next = 2;
    pl_timed_window_restart(player);
    pl_timed_press(player);        // before the window opens
    pl_timed_window_tick(player);  // the delay's last frame
    pl_timed_window_tick(player);  // open
    ASSERT_TRUE(act() & kActTimedOpen);
    pl_timed_press(player);
    EXPECT_EQ(act() & (kActPressedInside | kActPressedOutside), k.marks) << int(k.difficulty);
  }
}

TEST_F(ActionRoutineTest, AMissedTimedWindowArmsTheWindowStrikeChain) {
  act() = kActHitLanded;
  b->act.timed_len_next = 1;
  pl_timed_window_restart(player);
  // Asking for the chain while the window is still open must do nothing. The length of 1 means
  // that a single tick closes it, and the same call then sets chain 9 and arms the strike.
  pl_timed_window_chain(player);
  EXPECT_EQ(b->chain_set, 0) << "still open";
  pl_timed_window_tick(player);
  pl_timed_window_chain(player);
  EXPECT_EQ(b->chain_set, 9);
  EXPECT_EQ(pl_act_flags2(player) & (kAct2StrikeArmed | kAct2StrikeDisarmed), kAct2StrikeArmed);
}

TEST_F(ActionRoutineTest, HoldWindowCompletesOnlyWithPressAndHit) {
  // The window is 2 frames long. The first tick has a press but no hit, so it only counts down to
  // 1; the second finds both press and hit and completes the hold with a frame still left.
  pl_hold_window_set(player, 2);
  pl_hold_press(player);
  pl_hold_window_tick(player);
  EXPECT_EQ(b->act.hold_left, 1) << "pressed without a hit counts down";
  EXPECT_FALSE(pl_hold_done(player));
  act() |= kActHitLanded;
  pl_hold_window_tick(player);
  EXPECT_TRUE(pl_hold_done(player));
  EXPECT_TRUE(act() & kActContinueOpen);

  // Marking the window sets it again with a length of one frame, replacing the 2 used above.
  pl_hold_window_mark(player, true);
  EXPECT_EQ(b->act.hold_len, 1);
  EXPECT_EQ(b->act.hold_left, 1);
}

TEST_F(ActionRoutineTest, FollowUpByTypeWeaponAndRequest) {
  struct Case {
    uint8_t type, weapon, action, combo_step, request;
    // With weapon 3, a request for kActItemB enters that action at step 3, 4 or 2, depending on
    // whether the attack stood at step 0, 1 or 2. With weapon 5, a plain attack requested during
    // kActItemB stays in kActItemB and goes on to step 2. Type 1 leaves a lunge for the first
    // attack step without any request, and a requested lunge starts at step 0.
    uint8_t next_action, next_step;
  } cases[] = {
      {0, 3, kActAttack, 0, kActItemB, kActItemB, 3},
      {0, 3, kActAttack, 1, kActItemB, kActItemB, 4},
      {0, 3, kActAttack, 2, kActItemB, kActItemB, 2},
      {0, 3, kActItemB, 4, kActItemB, kActItemB, 2},
      {0, 5, kActItemB, 1, kActAttack, kActItemB, 2},
      {0, 5, kActAttack, 1, kActAttack, kActAttack, 2},
      {3, 0, kActItemA, 0, kActItemA, kActItemA, 1},
      {1, 0, kActLunge, 0, 0, kActAttack, 1},
      {0, 5, kActAttack, 1, kActLunge, kActLunge, 0},
  };
  for (const Case& k : cases) {
    player->kind = k.type;
    b->weapon_kind = k.weapon;
    b->action = k.action;
    b->act.combo_step = k.combo_step;
    b->req_action = k.request;
    pl_action_follow_start(player);
    EXPECT_EQ(b->action, k.next_action) << int(k.type) << " " << int(k.combo_step);
    EXPECT_EQ(b->act.combo_step, k.next_step) << int(k.type) << " " << int(k.combo_step);
    // Whichever action is chosen, the follow-up leaves the player in sub-state 2.
    EXPECT_EQ(player->sub_state, 2);
  }
}

TEST_F(ActionRoutineTest, LungeScaleStretchesTheSwingOverTheDistance) {
  struct Case {
    uint8_t type, combo_step, variant;
    // The factor is the distance over the swing's own reach, held between 1 and an upper limit.
    // For type 0, 400 / 187.584 is about 2.13, 1000 stops at 4.26, and 150 would fall below 1 and
    // is raised to it. The limit is 3.91 for type 4 at step 1 and 5.9 for type 3.
    float d, factor;
    // Tells a factor of 1 that was worked out, as at distance 150, from one that was never
    // applied: type 2 and strike variant 1 don't scale, and leave the flag clear.
    bool scaled;
  } cases[] = {
      {0, 0, 0, 400, 400 / 187.584f, true}, {0, 0, 0, 1000, 4.26f, true},
      {0, 0, 0, 150, 1.0f, true},           {4, 1, 0, 1000, 3.91f, true},
      {1, 0, 0, 326.436f, 2.0f, true},      {3, 0, 0, 1000, 5.9f, true},
      {2, 0, 0, 1000, 1.0f, false},         {0, 0, 1, 1000, 1.0f, false},
  };
  for (const Case& k : cases) {
    player->kind = k.type;
    b->act.combo_step = k.combo_step;
    b->act.strike_variant = k.variant;
    pl_act_flags2(player) = 0;
    // The target stands 30 higher than the player. Counting that height would make the first
    // factor about 2.138 and not 2.132, so the check also shows that only the horizontal distance
    // matters.
    locked_enemy(Vec4{0, 30, k.d, 1});
    const float f = pl_lunge_scale(player);
    EXPECT_NEAR(f, k.factor, 1e-4) << int(k.type) << " " << k.d;
    EXPECT_NEAR(player->motion_links.motion.get()->scale, k.factor, 1e-4);
    EXPECT_EQ((pl_act_flags2(player) & kAct2LungeScaled) != 0, k.scaled);
  }
  EXPECT_NEAR(2.1324f, 400 / 187.584f, 1e-4);
}

TEST_F(ActionRoutineTest, SidestepCirclesTheTargetAndStopsAtItsOwnPoint) {
  give_body();
  GameObject* e = locked_enemy(Vec4{0, 0, 200, 1});
  e->model = player->model;  // any model
  e->angles.y = 2048;        // facing the player
  ASSERT_EQ(pl_lunge_slide(player), 1);
  const float moved = std::hypot(player->position.x, player->position.z);
  EXPECT_GT(moved, 0.0f);
  // 21.2712 bounds the length of a single slide step; the small addition allows for float
  // rounding.
  EXPECT_LE(moved, 21.2712f + 1e-3f);
  EXPECT_NE(b->act.lunge_side, 0);

  // On the target's own point, in front of it: no direction to step in.
  pl_lunge_reset(player);
  e->angles.y = 0;
  // Player and target now share one point, so the direction between them has no length. The slide
  // has to report 2 and side 3 and leave the position exactly as it was, which is why the
  // comparison below has no tolerance.
  player->position = e->position;
  const Vec4 before = player->position;
  EXPECT_EQ(pl_lunge_slide(player), 2);
  EXPECT_EQ(b->act.lunge_side, 3);
  EXPECT_EQ(player->position.x, before.x);
  EXPECT_EQ(player->position.z, before.z);
}

TEST_F(ActionRoutineTest, ElevationIsLevelAtNoDistanceAndARealAngleOtherwise) {
  locked_enemy(Vec4{0, 100, 100, 1});
  // The target is 100 ahead and 100 up, hence 45 degrees. The last argument shifts the height, so
  // -100 cancels the rise and the angle is level.
  EXPECT_NEAR(pl_lock_elevation(player, -1, true, 0.0f), 45.0f, 1e-3);
  EXPECT_NEAR(pl_lock_elevation(player, -1, true, -100.0f), 0.0f, 1e-3);
  // With the player on the target both the rise and the distance are zero, and the angle must come
  // out as a plain 0, not as NaN.
  player->position = Vec4{0, 100, 100, 1};
  const float e = pl_lock_elevation(player, -1, true, 0.0f);
  EXPECT_FALSE(std::isnan(e));
  EXPECT_EQ(e, 0.0f);
}

TEST_F(ActionRoutineTest, ShootingWithOneShotGoesStraightToTheLowerMotions) {
  struct Case {
    uint8_t weapon;
    // Weapon 35 goes from aiming to step 6 without firing motions. Weapon 30 goes to step 4,
    // starts two motions and has 10 in its shot count.
    uint8_t step_after_aim;
  } cases[] = {{35, 6}, {30, 4}};
  for (const Case& k : cases) {
    pl_action_start(player, kActAttack, 0);
    b->weapon_kind = k.weapon;
    b->player_flags |= 0x4;  // already aiming
    EXPECT_EQ(pl_act_shoot(player), kActRunning);
    ASSERT_EQ(player->parameter, 1);
    // The aiming step may take several frames. The limit of 8 keeps a step that never ends from
    // hanging the test, and the check after the loop reports it.
    for (int i = 0; i < 8 && player->parameter == 1; ++i) pl_act_shoot(player);
    ASSERT_EQ(player->parameter, 3);
    // Motion starts are recorded in one growing list, so its size is noted first and only what
    // this one call adds is judged.
    const size_t starts = pltest::g_motion_starts.size();
    EXPECT_EQ(pl_act_shoot(player), kActRunning);
    EXPECT_EQ(player->parameter, k.step_after_aim) << int(k.weapon);
    if (k.step_after_aim == 6) {
      EXPECT_TRUE(act() & kActNoCut);
      EXPECT_EQ(pltest::g_motion_starts.size(), starts) << "no fire motions";
    } else {
      EXPECT_TRUE(act() & kActAttackHeld);
      ASSERT_EQ(pltest::g_motion_starts.size(), starts + 2);
      EXPECT_EQ(pltest::g_motion_starts[starts], (pltest::MotionStart{0x105, 8, 0, 0x40}));
      EXPECT_EQ(b->act.shots, 10);
    }
  }
}

// Putting the weapon away starts the ready motion, and the shooting ends on the eighth frame after.
TEST_F(ActionRoutineTest, PuttingTheWeaponAwayEndsTheShootingOnTheEighthFrame) {
  pl_action_start(player, kActAttack, 0);
  player->parameter = 8;  // the put-away step
  const size_t starts = pltest::g_motion_starts.size();
  EXPECT_EQ(pl_act_shoot(player), kActRunning);
  EXPECT_EQ(pltest::g_motion_starts.size(), starts + 1);
  // The call above was the first frame. The loop adds one for each further call that is still
  // running, and the call that ends the action isn't counted. The limit of 20 stops a shooting
  // that never ends.
  int32_t frames = 1;
  while (frames < 20 && pl_act_shoot(player) == kActRunning) ++frames;
  EXPECT_EQ(frames, 8);
}

TEST_F(ActionRoutineTest, AimBlendWeighsTheHalfByTheElevationWithinItsLimits) {
  struct Case {
    float y;  // the locked point 100 ahead at this height: 45 degrees up or down
    // The second limit is for looking up, the third for looking down. At 45 degrees with limits of
    // 90 and -90 the weight is 45 / 90 = 0.5. With 40 and -30 the angle lies past the limit and is
    // cut to it, so the weight is a full 1.
    float limits[3];
    uint32_t layer;
    uint8_t half;
    float weight;
  } cases[] = {
      {100, {0, 90, -90}, 0x111, 0, 0.5f},
      {-100, {0, 90, -90}, 0x112, 1, 0.5f},
      {100, {10, 40, -30}, 0x111, 0, 1.0f},
      {-100, {10, 40, -30}, 0x112, 1, 1.0f},
  };
  for (const Case& k : cases) {
    // The lock from the case before would still hold the old height, so it is dropped before the
    // new target is locked.
    pl_lockon_clear(player);
    locked_enemy(Vec4{0, k.y, 100, 1});
    PlAimBlend a{};
    a.motions[0] = 0x110, a.motions[1] = 0x111, a.motions[2] = 0x112;
    for (int i = 0; i < 3; ++i) a.limits[i] = k.limits[i];
    a.joint = uint32_t(-1);
    a.use_volume = 1;
    a.blend = 8;
    a.start = 5;
    pltest::g_motion_starts.clear();
    pl_lock_aim_blend(player, a);
    // The base motion goes first, then the upward or the downward half over it, both with the same
    // blend and start frame.
    ASSERT_EQ(pltest::g_motion_starts.size(), 2u);
    EXPECT_EQ(pltest::g_motion_starts[0], (pltest::MotionStart{0x110, 8, 5, 0x40}));
    EXPECT_EQ(pltest::g_motion_starts[1], (pltest::MotionStart{k.layer, 8, 5, 0x2}));
    EXPECT_NEAR(b->act.lunge_blend, k.weight, 1e-4) << k.y << " " << k.limits[0];
    EXPECT_EQ(b->aim_side, k.half);
    // Only on a change: the same half again starts nothing.
    a.only_on_change = 1;
    pl_lock_aim_blend(player, a);
    EXPECT_EQ(pltest::g_motion_starts.size(), 2u);
  }
}

TEST_F(ActionRoutineTest, SpecialBurstStepsItsFourEventsThenEndsOnTheLastMotion) {
  motion_layers_assign(motion(), 0, 1, 2, 3);
  pl_action_start(player, kActSpecialMode, 0);
  // Starting the action may record motions of its own. Clearing the list makes the burst's first
  // motion the entry at 0.
  pltest::g_motion_starts.clear();
  EXPECT_EQ(pl_act_special_burst(player), kActRunning);
  EXPECT_EQ(pltest::g_motion_starts.at(0), (pltest::MotionStart{47, 8, 0, 0x40}));
  EXPECT_TRUE(pl_act_flags2(player) & kAct2Burst);
  EXPECT_EQ(pl_actor(player)->action_code, 63);
  MotionLayer* layer = &motion()->layers.get()[0];
  // The layer bits 0x30 are set by the first event and are gone from the second event on.
  const uint32_t held[] = {0x30, 0, 0, 0};
  for (uint32_t i = 0; i < 4; ++i) {
    // Puts the motion on frame i with event bit 1 raised and the motion not yet finished. Each
    // event moves step on by exactly one, and after the fourth the burst flag is off.
    motion_script(int32_t(i), false, 0x1);
    EXPECT_EQ(pl_act_special_burst(player), kActRunning);
    EXPECT_EQ(layer->flags & 0x30, held[i]) << i;
    EXPECT_EQ(player->step, i + 1);
  }
  EXPECT_FALSE(pl_act_flags2(player) & kAct2Burst);
  // A finished motion without an event ends the action, and the last motion started must then be
  // 48.
  motion_script(40, true, 0);
  EXPECT_EQ(pl_act_special_burst(player), kActEnded);
  EXPECT_EQ(pltest::g_motion_starts.back(), (pltest::MotionStart{48, 10, 0, 0x40}));
}

}  // namespace
