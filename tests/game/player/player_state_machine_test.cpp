// The player's state machine: the tables of every type, the frame routine's order, the action
// reset, the free states' choices and the state queries.
#include <gtest/gtest.h>

#include "box_recorder.h"
#include "class/c_pause.h"
#include "game/object/collision_probe.h"
#include "game/object/hit_volume.h"
#include "game/player/player_actions.h"
#include "game/player/player_state_words.h"
#include "player_world.h"

namespace {

using pltest::ScriptedChoice;
using pltest::ScriptedStep;

// Tests the player's state machine at three depths: the state tables as data, single choice, query
// and reset functions called directly, and whole frames through frame(). In a frame the row of the
// current state supplies a choice, the step of the resulting state runs in the same frame, and a
// state that ends goes through the action reset. Scripted choices and steps replace the real
// routines where a test must count calls or force a result. The tests share the player and its
// body `b`, so each sets the fields its case depends on before it acts.
class StateMachineTest : public pltest::PlayerWorld {
 protected:
  // Frames of the idle state with the pad words; the state after each.
  std::vector<uint8_t> frames(int n, uint32_t held, uint32_t pressed) {
    // The same pad words are fed again before every frame, so a pressed bit counts as a new press
    // each time.
    std::vector<uint8_t> states;
    for (int i = 0; i < n; ++i) {
      pad(held, pressed);
      frame();
      states.push_back(player->state);
    }
    return states;
  }
  // The left stick's deflection for a y byte, and the first byte from the centre up that
  // reaches a deflection.
  float deflection_of(uint8_t y) {
    float angle = 0, d = 0;
    // x stays at 128, the centre, so the deflection depends on y alone.
    pad_analog_polar(&g_Pad.views[b->pad_port], 128, y, &angle, &d, 10.0f);
    return d;
  }
  uint8_t y_for(float want) {
    // The counter is an int because an unsigned byte would never fall below 0 and the loop would
    // not end. A deflection that no byte reaches yields 0, the far end.
    for (int y = 128; y >= 0; --y)
      if (deflection_of(uint8_t(y)) >= want) return uint8_t(y);
    return 0;
  }
  size_t frame_reports(const test::BoxRecorder& boxes) {
    size_t n = 0;
    // rfind from position 0 matches only at the start of the text, and the comparison adds 1 or 0
    // to the count.
    for (const test::Box& box : boxes.boxes()) n += box.text.rfind("Error pl_frame:", 0) == 0;
    return n;
  }
};

// Checks the table of each type row by row. Types 0 and 4 have one row more than the others, row
// 23 for the forced state. Type 2 replaces the steps of rows 0 and 1, and type 1 fills row 18,
// which does nothing in the other types.
TEST(PlayerStateTable, RowsFreeFlagsAndTypeOverridesOfEveryType) {
  for (int32_t type = 0; type <= 4; ++type) {
    SCOPED_TRACE(type);
    PlayerStateTable t{};
    pl_state_table_build(type, &t);
    const bool forced = type == 0 || type == 4;
    ASSERT_EQ(t.count, forced ? 24u : 23u);
    for (uint32_t s = 0; s < t.count; ++s) {
      // State 6, the quick turn, is left out of the free range although its neighbours 5 and 7 are
      // free.
      const bool free = s <= 5 || s == 7;
      EXPECT_EQ(t.rows[s].free, free ? 1u : 0u) << "state " << s;
    }
    EXPECT_EQ(t.rows[0].step, type == 2 ? kPlStepPl02St0 : kPlStepSt0);
    EXPECT_EQ(t.rows[1].step, type == 2 ? kPlStepPl02St1 : kPlStepSt1);
    EXPECT_EQ(t.rows[1].choice, kPlChoiceSt1);
    EXPECT_EQ(t.rows[21].step, kPlStepIdleReturn);
    const PlayerStateRow chain_hold = {kPlChoicePl01St18, kPlStepPl01St18, 0};
    const PlayerStateRow nothing = {kPlChoiceNone, kPlStepIdleReturn, 0};
    EXPECT_EQ(t.rows[18], type == 1 ? chain_hold : nothing);
    for (uint32_t s : {14u, 15u, 17u}) EXPECT_EQ(t.rows[s], nothing) << "state " << s;
    if (forced) {
      EXPECT_EQ(t.rows[23], (PlayerStateRow{kPlChoicePl00St23, kPlStepPl00St23, 0}));
    }
  }
}

// The list is indexed by state: state 8 is class 0 and state 9 is class 1. Query 0 must give the
// same answer as the direct call.
TEST(PlayerStateTable, EveryStateHasItsClass) {
  const int32_t want[24] = {4, 3, 5, 5, 3, 3, 5,  2, 0,  1,  6,  8,
                            9, 6, 9, 9, 9, 9, 10, 7, 10, 10, 10, 10};
  auto* p = emu::console_static<CharacterObject>(1);
  ASSERT_NE(p, nullptr);
  for (uint8_t s = 0; s < 24; ++s) {
    p->state = s;
    EXPECT_EQ(pl_state_class(p), want[s]) << "state " << int(s);
    EXPECT_EQ(pl_state_query(p, 0), want[s]);
  }
  // The player is still in state 23 of class 10, so the 0 is the answer to an unknown query, not a
  // class.
  EXPECT_EQ(pl_state_query(p, 7), 0);
}

TEST(PlayerStateTable, StateWordFillsTheFourBytesLowFirst) {
  auto* p = emu::console_static<CharacterObject>(1);
  ASSERT_NE(p, nullptr);
  // Filling the bytes with 0x55 shows that the zero bytes of the word are written too. 0x20a puts
  // 0x0a in the state and 2 in the sub-state.
  p->state = p->sub_state = p->parameter = p->step = 0x55;
  p->routine = 7;
  pl_state_word_set(p, 0x20a);
  EXPECT_EQ(p->state, 10);
  EXPECT_EQ(p->sub_state, 2);
  EXPECT_EQ(p->parameter, 0);
  EXPECT_EQ(p->step, 0);
  EXPECT_EQ(p->routine, 7) << "the byte after the word stays";
  EXPECT_EQ(pl_state_word(p), 0x20au);
}

// Negative hit points are looked at every frame, but a running invulnerability timer holds death
// back. Once the timer is zero, the change to dying and the first dying step fall in the same
// frame.
TEST_F(StateMachineTest, NegativeHpDiesOnlyWithoutInvulnerabilityAndTheDyingStepRunsAtOnce) {
  int dying_steps = 0;
  // The lambda counts the call and returns 0, so the dying state goes on.
  ScriptedStep dying(kPlStepSt12, [&](GameObject*) { return ++dying_steps, 0; });
  pl_actor(player)->hp = -1;
  b->invuln_timer = 5;
  frame();
  EXPECT_EQ(player->state, 0);
  EXPECT_EQ(dying_steps, 0);
  b->invuln_timer = 0;
  frame();
  EXPECT_EQ(player->state, kPlStDying);
  EXPECT_EQ(dying_steps, 1);
  // The death check with the timer ignored, as the stunned state makes it.
  player->state = 19;
  b->invuln_timer = 5;
  // The hit points are still -1. The second argument 0 makes the check pass over the timer, so the
  // 5 frames left do not prevent death.
  EXPECT_EQ(pl_death_check(player, 0), 1);
  EXPECT_EQ(player->state, kPlStDying);
}

// The request is used up only by the types that have a row for the forced state. The others stay
// idle and leave the flag set.
TEST_F(StateMachineTest, OnlyTypesZeroAndFourTakeTheForcedStateRequest) {
  for (int32_t type = 0; type <= 4; ++type) {
    SCOPED_TRACE(type);
    player->kind = uint8_t(type);
    pl_state_word_set(player, 0);
    b->player_flags |= kPlForcedRequest;
    frame();
    const bool forced = type == 0 || type == 4;
    EXPECT_EQ(player->state, forced ? kPlStForced : kPlStIdle);
    EXPECT_EQ((b->player_flags & kPlForcedRequest) != 0, !forced);
  }
}

// A choice that returns 1 causes one reset, and a step that returns 1 causes a second in the same
// frame. Step results 2 and 0 add none, so the counts are 2, 1 and 1.
TEST_F(StateMachineTest, ChoiceAndStepEndingInOneFrameResetTheActionStateTwice) {
  struct Case {
    int32_t step_result;
    size_t resets;
  } cases[] = {{1, 2}, {2, 1}, {0, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.step_result);
    pltest::g_calls = {};
    pl_state_word_set(player, 0);
    int walk_steps = 0;
    ScriptedChoice idle(kPlChoiceSt0, [&](GameObject* p) {
      // A reset stops the marked power sound and clears the mark. The sound is therefore marked
      // again before each possible reset, or the second one would go uncounted.
      mark_power_sound();
      pl_state_word_set(p, kPlStWalk);
      return 1;
    });
    ScriptedStep walk(kPlStepSt3, [&](GameObject*) {
      ++walk_steps;
      mark_power_sound();
      return k.step_result;
    });
    frame();
    EXPECT_EQ(walk_steps, 1) << "the new state's step runs in the frame of the choice";
    EXPECT_EQ(power_sound_stops(), k.resets);
  }
}

// A delay of 3 uses up three idle frames and the fourth takes the guard. The locked step guards in
// its first frame and does not count the delay down, so the 3 is still there afterwards.
TEST_F(StateMachineTest, ChoiceDelayHoldsTheFreeStatesButNotTheLockedStepsGuard) {
  b->choice_delay = 3;
  EXPECT_EQ(frames(4, 0x400, 0x400), (std::vector<uint8_t>{0, 0, 0, kPlStGuard}));
  EXPECT_EQ(b->choice_delay, 0);

  pl_state_word_set(player, kPlStLockStep);
  b->choice_delay = 3;
  pad(0x400, 0x400);
  frame();
  EXPECT_EQ(player->state, kPlStGuard);
  EXPECT_EQ(b->choice_delay, 3);
}

// A new press restarts the count at 0, and each call with the button merely held adds one. Weapon
// flag 0x10 refuses the guard even with the button down.
TEST_F(StateMachineTest, GuardInputCountsHeldFramesFromThePress) {
  pad(0x400, 0x400);
  b->guard_frames = 9;
  EXPECT_TRUE(pl_guard_input(player));
  EXPECT_EQ(b->guard_frames, 0);
  pad(0x400);
  EXPECT_TRUE(pl_guard_input(player));
  EXPECT_EQ(b->guard_frames, 1);
  // The counter stops at 255. Adding one to a full byte would wrap to 0 and look like a fresh
  // press.
  b->guard_frames = 255;
  EXPECT_TRUE(pl_guard_input(player));
  EXPECT_EQ(b->guard_frames, 255);
  b->weapon_flags = 0x10;
  EXPECT_FALSE(pl_guard_input(player));
  b->weapon_flags = 0;
  pad(0);
  EXPECT_FALSE(pl_guard_input(player));
}

TEST_F(StateMachineTest, LockMoveDirectionFromTheStickSummary) {
  // Bit 0x4 gives direction 2 even without the lock; the other bits need it. Bit 0x1 splits by
  // deflection: 7 gives 5 and 6 gives 6. When bits are combined, 0x4 wins over 0x2 and 0x2 wins
  // over 0x8, so 0x6 gives 2 and 0xa gives 1. A deflection without any bit gives 0.
  struct Case {
    uint32_t stick;
    bool locked;
    float deflection;
    uint8_t want;
  } cases[] = {
      {0x4, false, 0, 2}, {0x2, true, 0, 1}, {0x8, true, 0, 3},  {0x10, true, 0, 4},
      {0x1, true, 7, 5},  {0x1, true, 6, 6}, {0x2, false, 0, 0}, {0x1, false, 7, 0},
      {0x6, true, 0, 2},  {0xa, true, 0, 1}, {0x0, true, 7, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.stick << " locked " << k.locked);
    b->stick_flags = k.stick;
    b->player_flags = k.locked ? kPlLockButtonHeld : 0;
    b->stick_goal.deflection = k.deflection;
    EXPECT_EQ(pl_lock_move_dir(player), k.want);
  }
}

// Each row is one choice: a starting state, the pad, the stick and the turn latch go in, and the
// next state comes out. The choice is called without a frame, so no step runs and no reset changes
// the result.
TEST_F(StateMachineTest, FreeStatesAnswerTheStickTheLockOnAndThePower) {
  constexpr uint32_t kLock = 0x200, kPower = 0x800, kFwd = 0x8000, kLeft = 0x20000,
                     kRight = 0x40000, kQuick = 0x80000;
  const uint8_t full = 0, centre = 128, near = y_for(6.0f), small = y_for(4.0f);
  // The near tilt has to lie between the walk's small tilt and the far one. The stick bytes are
  // coarse, so the test makes sure that the byte found did not overshoot that band.
  ASSERT_LE(deflection_of(near), 6.5f);
  ASSERT_GT(deflection_of(near), 5.0f);
  struct Case {
    uint8_t state;
    uint32_t held, pressed;
    uint8_t y;  // the left stick
    uint16_t latch;
    uint8_t want;
  } cases[] = {
      {0, kFwd, 0, centre, 0, 2},            // digital forward runs
      {0, 0, 0, small, 0, 3},                // a small tilt walks
      {0, 0, 0, full, 0, 2},                 // a far tilt runs
      {0, kLock, 0, near, 0, 5},             // locked, near tilt: locked move
      {0, kLock | kLeft, 0, centre, 0, 4},   // locked, left: locked step
      {0, kLock, 0, centre, 0, 1},           // the button alone: locked stand
      {0, 0, 0, centre, 0, 0},               //
      {0, 0, kQuick, centre, 0, 6},          // quick turn from a still stick
      {0, 0, kQuick, small, 0, 3},           // not from a deflected one
      {2, kFwd, kQuick, centre, 0, 2},       // no quick turn from a run
      {2, 0, 0, small, 0, 3},                // the run slows to a walk
      {2, 0, 0, centre, 0, 0},               // and stops
      {2, kLock, 0, full, 0, 4},             // a far tilt turns into the locked step ...
      {2, kLock, 0, full, 5, 5},             // ... unless the latch runs
      {2, kLock | kFwd, 0, centre, 0, 5},    // locked forward from a run
      {3, kLock | kFwd, 0, centre, 0, 5},    //
      {3, kLock | kRight, 0, centre, 0, 4},  //
      {3, 0, 0, full, 0, 2},                 //
      {0, kPower, 0, centre, 0, 7},          // the power button with the power byte
      {7, kLock, 0, centre, 0, 1},           // the power ends into the locked stand
      {7, 0, 0, centre, 0, 0},               //
      {5, kLock | kLeft, 0, centre, 0, 4},   // another direction re-enters the step
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "state " << int(k.state) << " held " << std::hex << k.held
                                    << " y " << std::dec << int(k.y));
    pl_state_word_set(player, k.state);
    b->analog[3] = k.y;
    // Clears what the previous row left in the stick goal, so the deflection comes from this row's
    // y byte.
    b->stick_goal = StickGoal{};
    b->run_turn_latch = k.latch;
    // The power button row needs this byte; the last part of the test shows the button failing
    // without it.
    b->power = 1;
    b->lock_move_dir = 0;
    pad(k.held, k.pressed);
    PlayerStateTable t{};
    pl_state_table_build(0, &t);
    // Taking the choice from the type 0 table also checks that the row of each state leads to the
    // right routine.
    pl_choice_routine(t.rows[k.state].choice)(player);
    EXPECT_EQ(player->state, k.want);
  }
  // The run's turn into the locked step sets the latch.
  pl_state_word_set(player, kPlStRun);
  b->analog[3] = full;
  b->run_turn_latch = 0;
  pad(kLock);
  pl_st2_choice(player);
  // While this latch is above zero, the same far tilt leads to the locked move instead, as the row
  // with latch 5 shows.
  EXPECT_EQ(b->run_turn_latch, 23);
  // Without the power byte the power button does nothing.
  pl_state_word_set(player, 0);
  b->power = 0;
  b->analog[3] = centre;
  pad(kPower);
  EXPECT_EQ(pl_st0_choice(player), 0);
  EXPECT_EQ(player->state, 0);
}

TEST_F(StateMachineTest, LockedStandReleasedReturnsToIdleWithTheSoundAtJointTen) {
  // Eleven joints' world matrices, joint j at x = j.
  Model* m = player->model.get();
  auto* world = emu::console_static<Mat4>(11);
  ASSERT_NE(world, nullptr);
  // Giving each joint its own x makes the matrices distinct, so joint 10 cannot be mistaken for
  // another.
  for (uint32_t j = 0; j < 11; ++j) world[j].row[3] = Vec4{float(j), 0.0f, 0.0f, 1.0f};
  m->world = emu::to_addr(world);
  // Joint 10 is the last index within a count of 11.
  m->joint_count = 11;
  pl_state_word_set(player, kPlStLockStand);
  // Picks out the release sound by its id, since other sounds of the frame may be in the same
  // record.
  auto release_sounds = [] {
    std::vector<pltest::SoundCall> found;
    for (const pltest::SoundCall& s : pltest::g_calls.sounds)
      if (s.id == 0x12000104u) found.push_back(s);
    return found;
  };
  pad(0x200);
  frame();
  EXPECT_EQ(player->state, kPlStLockStand);
  EXPECT_TRUE(release_sounds().empty());
  pad(0);
  frame();
  EXPECT_EQ(player->state, kPlStIdle);
  const std::vector<pltest::SoundCall> released = release_sounds();
  ASSERT_EQ(released.size(), 1u);
  const Mat4* joint = model_world_matrix(player->model.get(), 10);
  ASSERT_NE(joint, nullptr);
  // Compares addresses, not values: the sound must point at the translation row of the live
  // matrix, so a copy would fail here.
  EXPECT_EQ(released[0].source, &joint->row[3]);
}

// The step stays in its direction while the timer counts down. Left is direction 3, the stored
// one, so the first call only takes the timer from 2 to 1.
TEST_F(StateMachineTest, LockedStepKeepsItsDirectionWhileTheMoveTimerRuns) {
  pl_state_word_set(player, kPlStLockStep);
  b->lock_move_dir = 3;
  b->move_timer = 2;
  pad(0x200 | 0x20000);  // left
  EXPECT_EQ(pl_st4_choice(player), 0);
  EXPECT_EQ(b->move_timer, 1);
  pad(0x200 | 0x40000);  // right: another direction is stored and the step starts again
  // The change of direction takes effect with the timer still at 1, so it does not wait for the
  // timer to run out.
  EXPECT_EQ(pl_st4_choice(player), 1);
  EXPECT_EQ(b->lock_move_dir, 4);
  EXPECT_EQ(player->state, kPlStLockStep);
  pad(0x200);
  // With no direction held, the first call takes 2 to 1 and stays, and the second uses up the last
  // count and ends the step.
  b->move_timer = 2;
  EXPECT_EQ(pl_st4_choice(player), 0) << "no direction, the timer runs";
  EXPECT_EQ(pl_st4_choice(player), 1) << "the timer is out: back to idle";
  EXPECT_EQ(player->state, kPlStIdle);
}

// The first two rows are ready, one by the press and one by bit 0x8000 of the system word without
// a press. Each later row breaks one condition: the kind, four stocks instead of five, special
// time still running, or neither press nor auto mode.
TEST_F(StateMachineTest, StockSpecialNeedsFiveStocksNoSpecialTimeAndThePressOrAutoMode) {
  struct Case {
    uint8_t kind;
    uint8_t stock;
    uint16_t special_time;
    uint32_t pressed;
    uint32_t sys;
    bool ready;
  } cases[] = {
      {0, 5, 0, 0x800000, 0, true},  {1, 9, 0, 0, 0x8000, true},    {2, 5, 0, 0x800000, 0, false},
      {0, 4, 0, 0x800000, 0, false}, {0, 5, 1, 0x800000, 0, false}, {0, 5, 0, 0, 0, false},
  };
  for (const Case& k : cases) {
    player->kind = k.kind;
    b->stock = k.stock;
    // The special time is kept in the gauge field, so any gauge left over blocks a new special.
    b->special_gauge = int16_t(k.special_time);
    // Written for every row, so the auto mode bit of the second row does not carry over.
    state_word_a() = k.sys;
    EXPECT_EQ(pl_stock_special_ready(player, k.pressed), k.ready)
        << int(k.kind) << " " << int(k.stock);
  }
}

// All four conditions must hold: routine 1, state 8, a sub-state above 2 and no cut flags.
// Sub-state 2 is the last one refused, and the later rows break the other conditions one at a
// time.
TEST_F(StateMachineTest, AttackMayBeCutShortOnlyPastSubStateTwoInTheMainRoutine) {
  struct Case {
    uint8_t routine, state, sub_state, cut_flags;
    int32_t want;
  } cases[] = {
      {1, 8, 3, 0, 1}, {1, 8, 7, 0, 1}, {1, 8, 2, 0, 0},
      {1, 8, 3, 1, 0}, {4, 8, 3, 0, 0}, {1, 9, 3, 0, 0},
  };
  for (const Case& k : cases) {
    player->routine = k.routine;
    player->state = k.state;
    player->sub_state = k.sub_state;
    b->cut_flags = k.cut_flags;
    EXPECT_EQ(pl_state_query(player, 1), k.want)
        << int(k.routine) << " " << int(k.state) << " " << int(k.sub_state);
  }
}

// Type 1 has 23 rows, so 22 is its last valid state. Both 30 and 23 lie past the table and must
// not be used as an index; the frame treats them as a return to idle.
TEST_F(StateMachineTest, StatePastTheTypesRowsRunsAsIdleReturnWithOneReport) {
  test::BoxRecorder boxes;
  player->kind = 1;
  pl_state_word_set(player, 30);
  mark_power_sound();
  frame();
  // The whole word is checked, so the sub-state, parameter and step bytes are zero as well.
  EXPECT_EQ(pl_state_word(player), 0u);
  EXPECT_EQ(power_sound_stops(), 1u) << "one action reset";
  EXPECT_EQ(frame_reports(boxes), 1u);
  pl_state_word_set(player, 23);  // type 1 has no forced state either
  frame();
  EXPECT_EQ(player->state, 0);
  // The total is still 1 after the second bad state, although its number differs from the first.
  EXPECT_EQ(frame_reports(boxes), 1u) << "reported once";
}

TEST_F(StateMachineTest, BusyFlagFollowsTheRowUnlessTheActionCountsAsFree) {
  // State 8 with its action under way (sub-state 3) and an action step that keeps it running.
  const PlActionStepFn saved = pl_action_step_swap(0, [](GameObject*) { return 0; });
  // 0x308 is state 8 with sub-state 3. Its row is not free, so it is busy unless bit 0x8000 of
  // player_flags2 lets the action count as free. State 6 is busy by its row alone.
  struct Case {
    uint32_t state_word;
    uint32_t flags_hi;
    bool busy;
  } cases[] = {{0, 0, false}, {0x308, 0, true}, {0x308, 0x8000, false}, {6, 0, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.state_word);
    pl_state_word_set(player, k.state_word);
    b->player_flags2 = k.flags_hi;
    frame();
    EXPECT_EQ((state_word_a() & kPlStateABusy) != 0, k.busy);
  }
  // The swap changes a table shared beyond this test, so the saved step has to go back or later
  // tests would run the stub.
  pl_action_step_swap(0, saved);
}

// Bit 0x2 says that the player may act, and bit 0x1 is added only in the frame in which the act
// button goes down. An action under way removes both, even with the button newly pressed.
TEST_F(StateMachineTest, TheReadinessBitsFollowTheFreeStateAndTheActButtonsPress) {
  const PlActionStepFn saved = pl_action_step_swap(0, [](GameObject*) { return 0; });
  struct Case {
    uint32_t state_word;
    uint8_t routine;
    uint32_t pressed, held;
    uint8_t expect;  // char_state & 0x3
  } cases[] = {
      {0, kRoutineMain, 0, 0, 0x2},                // free: may act
      {0, kRoutineMain, 0x1000, 0x1000, 0x3},      // and the act button went down: examine
      {0, kRoutineMain, 0, 0x1000, 0x2},           // held on: no second examine
      {0x308, kRoutineMain, 0x1000, 0x1000, 0x0},  // an action under way: neither
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.state_word);
    pl_state_word_set(player, k.state_word);
    player->routine = k.routine;
    // Both bits start set, so a frame that merely failed to clear them would be noticed.
    b->char_state = 0x3;
    b->input_pressed = k.pressed;
    b->input_held = k.held;
    frame();
    EXPECT_EQ(b->char_state & 0x3, k.expect);
  }
  pl_action_step_swap(0, saved);
}

// Flag 0x20000000 selects phase 8 and 0x10000000 selects phase 4, and the old phase moves to
// foot_phase_prev. A frame with neither flag keeps the current phase, so the step between two foot
// events is not lost.
TEST_F(StateMachineTest, FootPhaseFollowsTheMotionsFrameFlags) {
  b->foot_phase = 4;
  motion_frame_flags(0x20000000);
  frame();
  EXPECT_EQ(b->foot_phase, 8);
  EXPECT_EQ(b->foot_phase_prev, 4);
  motion_frame_flags(0);
  frame();
  EXPECT_EQ(b->foot_phase, 8);
  motion_frame_flags(0x10000000);
  frame();
  EXPECT_EQ(b->foot_phase, 4);
  EXPECT_EQ(b->foot_phase_prev, 8);
}

// For a type 1 player the weapon kind decides whose step runs in the locked stand. Kind 23 goes to
// type 2's step; kind 22 does not, so the count stays at 1.
TEST_F(StateMachineTest, LockedStandOfTheShootingWeaponHandsItsStepToTypeTwo) {
  int handed = 0;
  ScriptedStep shooting(kPlStepPl02St1, [&](GameObject*) { return ++handed, 0; });
  player->kind = 1;
  pl_state_word_set(player, kPlStLockStand);
  // Holding the lock button keeps the choice from leaving the locked stand before its step runs.
  pad(0x200);
  b->weapon_kind = 23;
  frame();
  EXPECT_EQ(handed, 1);
  b->weapon_kind = 22;
  frame();
  EXPECT_EQ(handed, 1);
}

// Fills the action state with set bits and nonzero values, resets once, and checks which bits go
// and which stay. A second part runs the reset in other routines and states for chain_set alone.
TEST_F(StateMachineTest, ActionResetClearsTheActionState) {
  auto* actor = pl_actor(player);
  auto* body = emu::console_static<CollisionBody>(1);
  auto* body1 = emu::console_static<CollisionBody>(1);
  actor->body = body;
  b->bodies[0] = body1;
  collision_set_mask(body, 0x100);
  // The pool has to be set up before volumes can be attached from it.
  hit_volume_pool_init();
  ASSERT_EQ(hit_volume_attach(player, 3), 0);
  MotionControllerLayers* c = motion();
  c->status = 0xffff;
  c->layers.get()[0].flags = 0xff;
  motion_frame_flags(0x30000000);
  c->prev_event = 0x5;
  // Every bit but kPl2YawFromModel is set, because that one would make the reset turn the player
  // as well; it has its own test.
  b->player_flags2 = 0xffffffff & ~kPl2YawFromModel;
  b->hit_state = 0xff;
  b->move_kind = 3;
  b->hit_stop = 4;
  b->action_flags[0] = b->action_flags[1] = 0xf;
  b->cut_flags = 1;
  b->face_offset = 7;
  b->lockon_flags = 0x12345;
  b->lock_flags2 = 0x30001;
  b->collide_flags = 0x5;
  player->sphere_flags = 0x5;
  mark_power_sound();

  pl_state_word_set(player, kPlStLockStand);
  pl_action_reset(player);
  EXPECT_EQ(c->status & 0x152, 0u);
  // The bits outside 0x152 must survive: 0xffff becomes 0xfead.
  EXPECT_EQ(c->status & ~0x152u, 0xffffu & ~0x152u);
  // Only the 0x30 part of the layer's flags is cleared.
  EXPECT_EQ(c->layers.get()[0].flags, 0xcfu);
  EXPECT_EQ(c->event, 0u);
  EXPECT_EQ(c->prev_event, 0u);
  EXPECT_EQ(b->player_flags & kPlClearMotionFlags, 0u) << "the motion hooks were dropped";
  EXPECT_EQ(b->player_flags2, 0u);
  EXPECT_EQ(body->class_mask, 0x1f001100u);
  ASSERT_EQ(pltest::g_calls.sounds.size(), 1u);
  EXPECT_EQ(pltest::g_calls.sounds[0].param, 0x77777777);
  EXPECT_EQ(b->sound_flags & 1, 0);
  EXPECT_EQ(b->hit_state, 0x3u);
  EXPECT_EQ(b->move_kind, 0);
  EXPECT_EQ(b->hit_stop, 0);
  // The 2 belongs to the locked stand set just before the reset; the table below gives the values
  // for other states.
  EXPECT_EQ(b->chain_set, 2);
  EXPECT_EQ(b->action_flags[0] | b->action_flags[1], 0u);
  EXPECT_EQ(b->cut_flags, 0);
  EXPECT_EQ(b->face_offset, 0);
  // The reset removes bit 0x10000 and keeps the low half of the word.
  EXPECT_EQ(b->lockon_flags, 0x2345u);
  EXPECT_EQ(b->lock_flags2, 0x1u);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(player->hit_volumes[i].get()->kind, 4);
  // Bit 0x4 goes and bit 0x1 stays, here and in collide_flags.
  EXPECT_EQ(player->sphere_flags, 0x1u);
  EXPECT_EQ(b->collide_flags, 0x1u);

  // Within routine 1, idle gives 1, the locked stand 2 and the walk 0. Idle in routine 4 gives 0,
  // so the routine is part of the choice.
  struct Case {
    uint8_t routine, state, chain;
  } chains[] = {{1, 0, 1}, {1, 1, 2}, {1, 3, 0}, {4, 0, 0}};
  for (const Case& k : chains) {
    player->routine = k.routine;
    player->state = k.state;
    // No case expects 9, so a reset that left the field alone would fail.
    b->chain_set = 9;
    pl_action_reset(player);
    EXPECT_EQ(b->chain_set, k.chain) << int(k.routine) << " " << int(k.state);
  }
  // Returns the three attached volumes, which would otherwise stay tied to this test's player.
  hit_volume_detach_all(player);
}

// The flag works once: the reset takes the yaw from the model's facing row, stores it in the
// player's angle and clears the flag.
TEST_F(StateMachineTest, ActionResetTakesTheYawFromTheModelWhenAsked) {
  Model* m = player->model.get();
  ASSERT_NE(m, nullptr);
  m->root.row[2] = Vec4{1.0f, 0.0f, 0.0f, 0.0f};  // the model faces +x
  m->root.row[3] = player->position;
  player->angles.y = 0;
  b->player_flags2 = kPl2YawFromModel;
  pl_action_reset(player);
  // The tolerance of 1 leaves room for rounding when the direction is turned into whole angle
  // units.
  EXPECT_NEAR(player->angles.y, 1024, 1);
  EXPECT_EQ(b->player_flags2, 0u);
}

// The actor's own body gets the radius and the same mask that the action reset restores. The two
// bodies held by `b` get masks of their own.
TEST_F(StateMachineTest, CollisionInitSetsTheBodiesAndSwitchesCollisionOn) {
  auto* body = emu::console_static<CollisionBody>(3);
  pl_actor(player)->body = &body[0];
  b->bodies[0] = &body[1];
  b->bodies[1] = &body[2];
  player->sphere_flags = 0x3;
  pl_collision_init(player);
  EXPECT_FLOAT_EQ(body[0].radius, 50.0f);
  EXPECT_EQ(body[0].class_mask, 0x1f001100u);
  EXPECT_EQ(body[1].class_mask, 0x10000001u);
  EXPECT_EQ(body[2].class_mask, 0x1000000u);
  // Bit 0x1 is cleared and 0x2 is kept. The action reset leaves this same bit 0x1 alone.
  EXPECT_EQ(player->sphere_flags, 0x2u);
}

}  // namespace
