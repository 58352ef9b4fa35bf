// The locked-on stand, the aiming stand, the run, the walk and the power state.
#include <gtest/gtest.h>

#include "game/player/player_lockon.h"
#include "game/player/player_move_services.h"
#include "game/stage/area_state.h"
#include "player_world.h"

namespace {

using pltest::g_motion_starts;
using pltest::MotionStart;

constexpr uint32_t kMainVolume = 0x80000000;

// Each test drives one state by hand: set the state word, script the motion, blend or stick, call
// the step function once per frame, then compare the recorded motion starts and the player's
// fields.
class FreeStatesTest : public pltest::PlayerWorld {
 protected:
  void SetUp() override {
    PlayerWorld::SetUp();
    motion_layers_assign(motion(), 0, 1, 2, 3);
    give_body();
  }
  // Sets the blend frames still to run on track 0. Tests use it in place of passing time: 8 is
  // mid-blend, 0 is settled.
  void blend_left(float frames) { motion_set_blend_weight(motion(), frames, 0); }
  // The assertions here leave only this helper when they fail; the calling test carries on. Each
  // call adds another target.
  void lock_on() {
    GameObject* e = add_target(2, 5, Vec4{0, 0, 100, 1}, kMainVolume);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(pl_lockon_set(player, e, -1));
  }
  size_t sounds_of(uint32_t id) const {
    size_t n = 0;
    // Stops share the list with requests, so they are filtered out. The count covers everything
    // since g_calls was last cleared, not just the latest step.
    for (const pltest::SoundCall& s : pltest::g_calls.sounds) n += !s.stop && s.id == id;
    return n;
  }
};

TEST_F(FreeStatesTest, LockedStandTurnsTowardTheTargetWhileLockedAndSoundsOnceSettled) {
  b->weapon_kind = 2;
  pl_state_word_set(player, kPlStLockStand);
  blend_left(8);
  motion_script(0, false, 0);
  EXPECT_EQ(pl_st1_step(player), 0);
  ASSERT_EQ(g_motion_starts.size(), 1u);
  // The fields read as motion number, blend frames, start frame and flags.
  EXPECT_EQ(g_motion_starts[0], (MotionStart{0x133, 8, 0, 0}));
  EXPECT_EQ(b->chain_set, 2);
  EXPECT_EQ(b->move_kind, 2);
  EXPECT_EQ(player->sub_state, 1);
  pl_st1_step(player);
  EXPECT_EQ(player->sub_state, 1) << "waits for the lock";
  lock_on();
  pl_st1_step(player);
  EXPECT_EQ(player->sub_state, 2);
  // A turn is reported: the turn motion from frame 18, then the stand again once facing.
  b->face_left = 100;
  pl_st1_step(player);
  ASSERT_EQ(g_motion_starts.size(), 2u);
  EXPECT_EQ(g_motion_starts[1], (MotionStart{0x138, 16, 18, 0}));
  EXPECT_EQ(player->parameter, 1);
  EXPECT_NE(b->lockon_flags & kLockFace, 0u) << "the facing is asked for every frame";
  b->face_left = 0;
  pl_st1_step(player);
  ASSERT_EQ(g_motion_starts.size(), 3u);
  EXPECT_EQ(g_motion_starts[2], (MotionStart{0x133, 8, 0, 0}));
  EXPECT_EQ(player->parameter, 0);
  EXPECT_EQ(sounds_of(0x10000204), 0u) << "not before the blend has settled";
  // Earlier steps ran with 8 blend frames left and stayed silent. Two settled steps follow,
  // because a single one could not show that the sound isn't repeated.
  blend_left(0);
  pl_st1_step(player);
  pl_st1_step(player);
  EXPECT_EQ(sounds_of(0x10000204), 1u) << "the weapon's ready sound, once";
  // A lost lock starts over.
  pl_lockon_clear(player);
  // Losing the lock drops sub-state 2 back to 1 and starts the stand motion again, although it was
  // already the last one started.
  pl_st1_step(player);
  EXPECT_EQ(player->sub_state, 1);
  EXPECT_EQ(g_motion_starts.back(), (MotionStart{0x133, 8, 0, 0}));
}

TEST_F(FreeStatesTest, ChainWeaponOpensItsStandThenPlaysTheStandMotion) {
  player->kind = 1;
  b->weapon_kind = 18;
  pl_state_word_set(player, kPlStLockStand);
  motion_script(0, false, 0);
  pl_st1_step(player);
  ASSERT_EQ(g_motion_starts.size(), 1u);
  EXPECT_EQ(g_motion_starts[0], (MotionStart{0x145, 6, 0, 0}));
  // 69 is 0x45, the low byte of the 0x145 started above. It is set by hand so that the next step
  // finds the opening as the current motion, and the script then marks it as ended.
  motion()->motion = 69;  // the opening plays
  motion_script(20, true, 0);
  pl_st1_step(player);
  ASSERT_EQ(g_motion_starts.size(), 2u);
  EXPECT_EQ(g_motion_starts[1], (MotionStart{0x133, 8, 0, 0}));
}

TEST_F(FreeStatesTest, AimingStandTakesItsTypesTripletsAndKeepsTurningOnlyForAPlainHeldLock) {
  // Unlocked the elevation is 0: above type 1's base (-1.4), the up layer; below type 2's
  // (0.26), the down layer.
  struct Case {
    uint8_t type, weapon;
    uint32_t ready0, ready_layer, raise_layer;
  } cases[] = {{1, 23, 0x152, 0x153, 0x150}, {2, 0, 0x140, 0x142, 0x13f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.type));
    player->kind = k.type;
    b->weapon_kind = k.weapon;
    // The cases share one player, so flags, recorded calls and motion starts are cleared;
    // otherwise the flag checks and the count of one ready sound could be met by leftovers from
    // the case before.
    b->player_flags = 0;
    b->player_flags2 = 0;
    pltest::g_calls = {};
    g_motion_starts.clear();
    pl_state_word_set(player, kPlStLockStand);
    motion_script(0, false, 0);
    // Type 2's row is the aiming stand; type 1 reaches it through the locked stand.
    auto step = [&] { return k.type == 2 ? pl02_st1_step(player) : pl_st1_step(player); };
    // Checks the newest pair of starts, in order: the level motion with 0x40, then the layer above
    // it with 0x2, both over the same blend.
    auto last_two = [&](uint32_t level, uint32_t layer, uint32_t blend) {
      ASSERT_GE(g_motion_starts.size(), 2u);
      const size_t n = g_motion_starts.size();
      EXPECT_EQ(g_motion_starts[n - 2], (MotionStart{level, blend, 0, 0x40}));
      EXPECT_EQ(g_motion_starts[n - 1], (MotionStart{layer, blend, 0, 0x2}));
    };
    EXPECT_EQ(step(), 0);
    last_two(k.ready0, k.ready_layer, 10);
    EXPECT_EQ(player->sub_state, 1);
    // Track 0 ends: the aim is kept (the same half starts nothing), the ready sound plays and
    // the raise blend follows.
    motion_script(30, true, 0);
    const size_t kept = g_motion_starts.size();
    step();
    EXPECT_EQ(g_motion_starts.size(), kept);
    EXPECT_EQ(player->sub_state, 2);
    EXPECT_NE(b->player_flags & 0x4, 0u);
    // The weapon number sits in the second byte of the sound id: weapon 23 gives 0x10000004 +
    // 0x1700 = 0x10001704, and weapon 0 gives 0x10000004.
    EXPECT_EQ(sounds_of(0x10000004 + k.weapon * 256u), 1u);
    step();
    last_two(0x133, k.raise_layer, 10);
    EXPECT_NE(b->player_flags2 & 0x2000, 0u);
    EXPECT_EQ(player->sub_state, 3);
    // Without a lock it goes back to sub-state 2; with a plain lock and the button it stays.
    step();
    EXPECT_EQ(player->sub_state, 2);
    // Sub-state 2 moved on to 3 in one step above, so this step is there to return to 3 before the
    // lock is added; the step after it then tests staying.
    step();
    lock_on();
    b->player_flags |= kPlLockButtonHeld;
    step();
    EXPECT_EQ(player->sub_state, 3);
    const size_t aimed = g_motion_starts.size();
    step();
    EXPECT_EQ(g_motion_starts.size(), aimed) << "the kept aim starts motions only on a change";
    // The button is still held and the target still locked, so this bit alone makes the
    // difference.
    b->lockon_flags |= kLockSwitch;
    step();
    EXPECT_EQ(player->sub_state, 2) << "not a plain lock";
    // The table's layers assume an elevation of 0, which needs the next case to begin unlocked.
    pl_lockon_clear(player);
  }
}

TEST_F(FreeStatesTest, RunStartsItsMotionByTypeAndWeaponFromTheLeadingFoot) {
  struct Case {
    uint8_t type, weapon;
    uint32_t weapon_flags;
    uint8_t foot;
    // The first two rows differ only in the foot, which moves the start frame from 0 to 16. The
    // last three share the weapon flag 0x1000, yet type 2 keeps motion 50, so the flag alone
    // doesn't pick another run.
    MotionStart start;
  } cases[] = {
      {0, 0, 0, 8, {50, 8, 0, 0x40}},        {0, 0, 0, 4, {50, 8, 16, 0x40}},
      {1, 17, 0x1000, 8, {51, 8, 0, 0x40}},  {1, 18, 0x1000, 8, {0x132, 8, 0, 0x40}},
      {2, 0, 0x1000, 8, {50, 8, 0, 0x40}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << int(k.type) << " weapon " << int(k.weapon));
    g_motion_starts.clear();
    player->kind = k.type;
    b->weapon_kind = k.weapon;
    b->weapon_flags = k.weapon_flags;
    b->foot_phase = k.foot;
    // A stale count, so that the 1 expected below proves a restart and not just an increment.
    b->run_frames = 40;
    pl_state_word_set(player, kPlStRun);
    EXPECT_EQ(pl_st2_step(player), 0);
    ASSERT_EQ(g_motion_starts.size(), 1u);
    EXPECT_EQ(g_motion_starts[0], k.start);
    EXPECT_EQ(b->chain_set, 3);
    EXPECT_EQ(b->move_kind, 3);
    EXPECT_EQ(b->run_frames, 1) << "restarted, then counted";
    EXPECT_EQ(pl_actor(player)->body.get()->class_mask, 0x10001100u);
  }
}

TEST_F(FreeStatesTest, RunTurnsTowardTheGoalAndTurnsOnTheSpotWhenItPointsBehind) {
  player->angles.y = 0;
  pl_state_word_set(player, kPlStRun);
  pl_st2_step(player);
  // Digital: at most 27 a frame.
  b->stick_flags = 0x1 | 0x8;
  // Angles are in units of 4096 to a full turn. The goal is far enough off that both turn limits
  // are reached: 0 to 27, then 27 to 155.
  b->stick_goal.goal_angle = 1000;
  pl_st2_step(player);
  EXPECT_EQ(player->angles.y, 27);
  // Analog: at most 128; far behind without a camera hold turns on the spot.
  b->stick_flags = 0x41;
  pl_st2_step(player);
  EXPECT_EQ(player->angles.y, 27 + 128);
  // Exactly half a turn from the current yaw of 155.
  b->stick_goal.goal_angle = 2048 + 155;
  b->foot_phase = 8;
  g_motion_starts.clear();
  b->cam_hold_mode = 2;
  pl_st2_step(player);
  EXPECT_EQ(player->sub_state, 1) << "not while the camera hold runs";
  b->cam_hold_mode = 0;
  // The held step may have turned the player, so the yaw is put back to place the goal directly
  // behind again.
  player->angles.y = 155;
  pl_st2_step(player);
  EXPECT_EQ(player->sub_state, 3);
  ASSERT_FALSE(g_motion_starts.empty());
  EXPECT_EQ(g_motion_starts.back(), (MotionStart{59, 6, 2, 0}));
  EXPECT_EQ(player->parameter, 1) << "the right foot led";
  EXPECT_EQ(b->move_timer, 13);
  EXPECT_NE(b->player_flags2 & kPl2YawFromModel, 0u);
  EXPECT_EQ(b->move_kind, 0);
  // Before the event it keeps turning toward the goal's opposite; at the event it faces the
  // goal and runs again from the frame of the foot that led.
  const int32_t before = player->angles.y;
  track_events(0);
  pl_st2_step(player);
  // The sum is masked because yaw wraps at 4096.
  EXPECT_EQ(player->angles.y, (before + 16) & 0xfff);
  g_motion_starts.clear();
  track_events(0x1);
  pl_st2_step(player);
  // The event sets the yaw to the goal in one step, with no per-frame limit, and the run restarts
  // in that same step.
  EXPECT_EQ(player->angles.y, 2048 + 155);
  ASSERT_EQ(g_motion_starts.size(), 1u);
  EXPECT_EQ(g_motion_starts[0], (MotionStart{50, 6, 8, 0x40}));
  EXPECT_EQ(player->sub_state, 1);
}

TEST_F(FreeStatesTest, RunQuickTurnTurnsRoundAndRestartsByType) {
  struct Case {
    uint8_t type, foot;
    MotionStart turn, restart;
  } cases[] = {
      {0, 4, {60, 6, 2, 0}, {50, 4, 25, 0x1040}}, {0, 8, {59, 6, 2, 0}, {50, 4, 8, 0x1040}},
      {1, 8, {59, 6, 2, 0}, {50, 4, 2, 0x1040}},  {2, 4, {60, 6, 2, 0}, {50, 6, 20, 0x1040}},
      {2, 8, {59, 6, 2, 0}, {50, 6, 34, 0x1040}}, {3, 8, {59, 6, 2, 0}, {50, 6, 20, 0x1040}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << int(k.type) << " foot " << int(k.foot));
    player->kind = k.type;
    player->angles.y = 100;
    b->stick_flags = 0;
    // The goal equals the yaw, so ordinary turning has nothing to do and the quick turn must come
    // from the stick bits set below.
    b->stick_goal.goal_angle = 100;
    pl_state_word_set(player, kPlStRun);
    // This step enters the run, as the quick turn is tested from a run already under way. Its
    // motion start is cleared before the checks.
    pl_st2_step(player);
    b->foot_phase = k.foot;
    b->stick_flags = 0x1 | 0x2 | 0x20;
    b->stick_goal.goal_angle = 100;
    g_motion_starts.clear();
    track_events(0);
    pl_st2_step(player);
    EXPECT_EQ(player->sub_state, 2);
    ASSERT_EQ(g_motion_starts.size(), 1u);
    // The leading foot alone picks the turn motion: 4 gives 60 and 8 gives 59, whatever the type.
    EXPECT_EQ(g_motion_starts[0], k.turn);
    track_events(0x1);
    pl_st2_step(player);
    // Half a turn from the starting yaw: 100 becomes 2148.
    EXPECT_EQ(player->angles.y, 100 + 2048);
    ASSERT_EQ(g_motion_starts.size(), 2u);
    // Here type matters as well as foot: types 0 and 1 blend over 4 frames, 2 and 3 over 6, and
    // foot 8 restarts at frame 8, 2, 34 or 20 for types 0 to 3.
    EXPECT_EQ(g_motion_starts[1], k.restart);
    EXPECT_EQ(player->sub_state, 1);
  }
}

TEST_F(FreeStatesTest, WalkTurnsFasterByTheDigitalPad) {
  b->foot_phase = 4;
  pl_state_word_set(player, kPlStWalk);
  pl_st3_step(player);
  ASSERT_EQ(g_motion_starts.size(), 1u);
  EXPECT_EQ(g_motion_starts[0], (MotionStart{49, 8, 50, 0x40}));
  EXPECT_NE(b->player_flags2 & 0x10, 0u);
  EXPECT_EQ(b->chain_set, 1);
  EXPECT_EQ(b->move_kind, 3);
  player->angles.y = 0;
  b->stick_goal.goal_angle = 1000;
  b->stick_flags = 0x1 | 0x2;
  pl_st3_step(player);
  // The limits run the other way from the run's: 128 for the digital pad and 64 for analog,
  // against 27 and 128 there.
  EXPECT_EQ(player->angles.y, 128);
  b->stick_flags = 0x41;
  pl_st3_step(player);
  EXPECT_EQ(player->angles.y, 128 + 64);
  // Turning leaves the walk motion playing; still only the start from entering the state.
  EXPECT_EQ(g_motion_starts.size(), 1u);
}

TEST_F(FreeStatesTest, PowerStateLoopsItsSoundAndPlaysTheChangeMotionWhenAsked) {
  pl_state_word_set(player, kPlStPower);
  blend_left(8);
  pl_st7_step(player);
  ASSERT_EQ(g_motion_starts.size(), 1u);
  EXPECT_EQ(g_motion_starts[0], (MotionStart{61, 8, 0, 0x50}));
  EXPECT_EQ(b->chain_set, 1);
  EXPECT_NE(b->sound_flags & 0x1, 0);
  EXPECT_EQ(sounds_of(1295), 1u);
  // A change while the motion still blends in takes the whole frames left as its blend.
  blend_left(5.5f);
  b->sound_flags |= 0x2;
  pl_st7_step(player);
  ASSERT_EQ(g_motion_starts.size(), 2u);
  // The fraction is cut off, so 5.5 frames left gives a blend of 5.
  EXPECT_EQ(g_motion_starts[1], (MotionStart{80, 5, 0, 0x40}));
  EXPECT_EQ(motion_get_speed(motion(), 0), 0);
  // The step consumes the request bit, so one request plays one change.
  EXPECT_EQ(b->sound_flags & 0x2, 0);
  EXPECT_EQ(player->sub_state, 2);
  blend_left(0);
  // With the blend run out, the change gives way to the loop motion, now blended over 15 frames
  // instead of 8.
  pl_st7_step(player);
  ASSERT_EQ(g_motion_starts.size(), 3u);
  EXPECT_EQ(g_motion_starts[2], (MotionStart{61, 15, 0, 0x50}));
  EXPECT_EQ(player->sub_state, 1);
  // Once settled a change blends over one frame.
  b->sound_flags |= 0x2;
  pl_st7_step(player);
  EXPECT_EQ(g_motion_starts.back(), (MotionStart{80, 1, 0, 0x40}));
  // Four steps have run, each adding one request.
  EXPECT_EQ(sounds_of(1295), 4u) << "requested again every frame";
  // Leaving the state stops the loop.
  pl_action_reset(player);
  EXPECT_EQ(power_sound_stops(), 1u);
}

}  // namespace
