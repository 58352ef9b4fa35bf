// The stick summary and the special mode's time.
#include <gtest/gtest.h>

#include <cmath>

#include "class/c_motion_services.h"
#include "class/c_pause.h"
#include "game/flow/progress.h"
#include "game/player/player_special_mode.h"
#include "game/player/player_stick.h"
#include "game/stage/water.h"
#include "player_world.h"

namespace {

// Runs the player's stick, camera hold, special mode, slide, water and charge routines and checks
// what they leave in the character block. PlayerWorld's set-up builds the player and points b at
// its block; a test then writes stick bytes, flags or the state word there, calls a routine and
// reads the result back. Inside a test the block lives on from one table row to the next, so a row
// must set each field it depends on, and some tests use that carry-over on purpose. The later
// fixtures derive from StickTest for its stick helper and its tear-down.
class StickTest : public pltest::PlayerWorld {
 protected:
  void TearDown() override {
    // The difficulty is a global outside the character block, so a test that raises it would
    // otherwise change the drain rate in later tests.
    game_difficulty = 0;
    PlayerWorld::TearDown();
  }
  // One update with the left stick's y byte (0 full forward, 128 centre).
  void left_stick_y(uint8_t y) {
    // The x byte is centred on each call, so a sideways deflection set by hand does not survive
    // into the next one.
    b->analog[2] = 128;
    b->analog[3] = y;
    pl_stick_update(player, 0, 0);
  }
};

// The rows are one continuous sequence, since both results depend on the update before. On the
// return to 128 deflected is still 1 for one update and drops on the second, and only then does a
// new push count as a flick again.
TEST_F(StickTest, FlickLastsOneUpdateAndDeflectedClearsOneUpdateAfterTheCentre) {
  struct Step {
    uint8_t y;
    uint8_t flick, deflected;
  } steps[] = {{128, 0, 0}, {0, 1, 1}, {0, 0, 1}, {128, 0, 1}, {128, 0, 0}, {0, 1, 1}, {100, 0, 1}};
  int i = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(i++);
    left_stick_y(s.y);
    EXPECT_EQ(b->stick_goal.flick, s.flick);
    EXPECT_EQ(b->stick_goal.deflected, s.deflected);
  }
  // The last row leaves y at 100, so these are the flags of a partly pushed stick with no buttons
  // held.
  EXPECT_EQ(b->stick_flags, 0x41u) << "a deflected analog stick";
}

TEST_F(StickTest, DigitalForwardAndLeftAimFortyFiveUnitsLeftAndRun) {
  player->angles.y = 0;
  pad(0x8000 | 0x20000);
  pl_stick_update(player, b->input_held, 0);
  EXPECT_EQ(b->stick_flags, 0xbu);
  const StickGoal& g = b->stick_goal;
  EXPECT_NEAR(std::hypot(g.point[0] - player->position.x, g.point[2] - player->position.z), 6.5,
              1e-4);
  // Angles here run 4096 to a full turn, so 45 units are about 4 degrees.
  EXPECT_NEAR(g.goal_angle, 45, 1);

  pad(0x20000);  // left alone: 32 units at distance 10
  pl_stick_update(player, b->input_held, 0);
  EXPECT_EQ(b->stick_flags, 0x9u);
  // Measured from the origin, which equals the distance from the player only while it stands at x
  // = z = 0.
  EXPECT_NEAR(std::hypot(b->stick_goal.point[0], b->stick_goal.point[2]), 10.0, 1e-4);
  EXPECT_NEAR(b->stick_goal.goal_angle, 32, 1);

  pad(0x8000 | 0x20000);
  // pad() also filled the pad view that the player step copies from, so a whole frame sees the
  // same buttons as the direct calls above.
  frame();
  EXPECT_EQ(player->state, kPlStRun);
}

TEST_F(StickTest, QuickTurnOnlyFromAStillStickWithoutTheLockOnButton) {
  struct Case {
    uint8_t y;
    bool locked;
    bool quick;
  } cases[] = {{128, false, true}, {0, false, false}, {128, true, false}};
  for (const Case& k : cases) {
    b->analog[3] = k.y;
    b->player_flags = k.locked ? kPlLockButtonHeld : 0;
    pl_stick_update(player, 0, 0x80000);
    EXPECT_EQ((b->stick_flags & 0x20) != 0, k.quick) << int(k.y) << " " << k.locked;
  }
}

TEST_F(StickTest, TargetRecordClearMarksBothGoals) {
  // One field in each goal is dirtied first, so a clear that skipped either record would show.
  b->stick_goal.deflection = 3.0f;
  b->stick_goal_r.flick = 1;
  pl_target_record_clear(player);
  for (const StickGoal* g : {&b->stick_goal, &b->stick_goal_r}) {
    // Compared as raw bytes to cover the record's first 36 bytes whatever fields they belong to: 0
    // to 31 are zero, 32 is 255, 33 to 35 are zero.
    const auto* bytes = reinterpret_cast<const uint8_t*>(g);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(bytes[32], 255);
    EXPECT_EQ(bytes[33] | bytes[34] | bytes[35], 0);
  }
}

TEST_F(StickTest, SpecialModeRunsDownByDifficultyAndNotWhileDyingOrInTheStockSpecial) {
  struct Case {
    uint8_t difficulty;
    bool fast;
    // 1199 fits one unit every second tick, starting with the first: 1 + 599 * 2. 799 fits three
    // units in every four ticks: 600 + 199 idle ticks. The fast flag makes no difference at
    // difficulty 0.
    int frames;  // ticks until the time is out
  } cases[] = {{0, false, 1199}, {0, true, 1199}, {2, false, 799}, {2, true, 600}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << int(k.difficulty) << " fast " << k.fast);
    game_difficulty = k.difficulty;
    b->special_gauge = b->special_gauge_max = 600;
    b->special_tick = 0;
    b->player_flags = k.fast ? 0x100 : 0;
    pl_state_word_set(player, 0);
    int frames = 0;
    // The cap of 5000 ends the loop if the gauge stops falling; the frame count then fails the
    // check below.
    while (b->special_gauge > 0 && frames < 5000) {
      pl_special_mode_tick(player);
      ++frames;
      if (b->special_gauge > 0) {
        ASSERT_NE(b->player_flags & kPlSpecialMode, 0u);
      }
    }
    EXPECT_EQ(frames, k.frames);
    EXPECT_EQ(b->player_flags & kPlSpecialMode, 0u);
    EXPECT_EQ(b->stock, 0);
  }
  // In these two states the tick leaves the gauge alone but still refreshes the stock. 300 gives 2
  // and 600 gives 4, one for each 150 units.
  for (uint8_t state : {kPlStDying, kPlStStockSpecial}) {
    b->special_gauge = 300;
    pl_state_word_set(player, state);
    pl_special_mode_tick(player);
    EXPECT_EQ(b->special_gauge, 300);
    EXPECT_EQ(b->stock, 2);
  }
  b->special_gauge = 600;
  pl_special_stock(player);
  EXPECT_EQ(b->stock, 4);
}

// Difficulty 2 with flag 0x100 drains one unit on each tick, 600 in 600, so a gauge of 1 would run
// out here without the action flag.
TEST_F(StickTest, BurstActionHoldsTheLastFrameOfSpecialTime) {
  game_difficulty = 2;
  b->player_flags = 0x100;
  b->special_gauge = 1;
  b->action_flags[1] = 0x20;
  pl_special_mode_tick(player);
  EXPECT_EQ(b->special_gauge, 1);
  EXPECT_NE(b->player_flags & kPlSpecialMode, 0u);
}

}  // namespace

namespace {

class CameraHoldTest : public StickTest {};

TEST_F(CameraHoldTest, CutKeepsTheStickReadAgainstTheOldCameraYawUntilTheStickLetsGo) {
  Camera* cam = cam_game_camera();
  ASSERT_NE(cam, nullptr);
  cam->yaw = 0;
  left_stick_y(0);
  const uint16_t before = b->stick_goal.goal_angle;

  cam->yaw = 1024;
  state_word_a() |= 0x10000000;
  left_stick_y(0);
  EXPECT_EQ(b->cam_hold_mode, 2);
  EXPECT_EQ(b->stick_goal.goal_angle, before) << "read against the yaw before the cut";
  EXPECT_NE(b->cam_yaw_used, 1024) << "the hold turns toward the camera step by step";
  // Cleared by hand so that the next updates do not see another cut and the hold can end through
  // the stick.
  state_word_a() &= ~0x10000000u;

  left_stick_y(128);  // the stick lets go: the hold ends
  EXPECT_EQ(b->cam_hold_mode, 0);
  left_stick_y(0);
  EXPECT_EQ(b->cam_yaw_used, 1024);
  // The camera's quarter turn is now added in full. The mask wraps the sum: 3500 + 1024 = 4524
  // becomes 428.
  EXPECT_EQ(b->stick_goal.goal_angle, (before + 1024) & 0xfff);
}

// Past a cut wider than the straight-on turn the held yaw keeps its own slow step until the stick
// turns; from then on each turn of the stick moves it by the same amount the other way, whichever
// way the camera went.
TEST_F(CameraHoldTest, AfterAWideCutTurningTheStickMovesTheHeldYawTheOtherWay) {
  Camera* cam = cam_game_camera();
  ASSERT_NE(cam, nullptr);
  struct Case {
    uint8_t x;  // the left stick's x byte the stick turns to from straight ahead
  } cases[] = {{255}, {0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.x));
    // Drops the hold left by the case before, so that the held yaw starts from 0 again.
    pl_cam_hold_reset(player);
    cam->yaw = 0;
    left_stick_y(0);
    ASSERT_EQ(b->cam_yaw_used, 0);

    cam->yaw = 2000;
    state_word_a() |= 0x10000000;
    left_stick_y(0);
    state_word_a() &= ~0x10000000u;
    ASSERT_EQ(b->cam_hold_mode, 2);
    // The yaw started at 0, so this value is also the size of one slow step, which the last check
    // relies on.
    const uint16_t held = b->cam_yaw_used;
    EXPECT_GT(held, 0);
    EXPECT_LT(held, 100) << "one slow step toward the camera";

    const uint16_t ahead = b->stick_goal.raw_angle;
    b->analog[2] = k.x;
    b->analog[3] = 128;
    pl_stick_update(player, 0, 0);
    // The signed shortest turn, from -2048 to 2047, correct across the wrap: from 4000 to 100
    // gives 196, not -3900.
    const int32_t turn = ((b->stick_goal.raw_angle - ahead + 2048) & 0xfff) - 2048;
    ASSERT_NE(turn, 0);
    EXPECT_EQ(b->cam_hold_mode, 2);
    // With a step of 8 and a turn of 1024 this is 16 - 1024 = -1008, which wraps to 3088.
    EXPECT_EQ(b->cam_yaw_used, (held + held - turn) & 0xfff) << "a second slow step, then the turn";
  }
}

TEST_F(CameraHoldTest, ResetAndSaveOfTheExitAngle) {
  b->cam_hold_mode = 2;
  b->cam_yaw_used = 77;
  pl_cam_hold_reset(player);
  EXPECT_EQ(b->cam_hold_mode, 0);
  EXPECT_EQ(b->cam_yaw_used, 0);
  EXPECT_EQ(b->cam_exit_type, 255);
  // The save takes the raw stick angle, not the camera-relative goal angle.
  b->stick_goal.raw_angle = 300;
  player->kind = 2;
  pl_cam_hold_save(player);
  EXPECT_EQ(b->cam_exit_angle, 300);
  EXPECT_EQ(b->cam_exit_type, 2);
}

}  // namespace

namespace {

class SlideTest : public StickTest {};

// The passing rows reach goals 1 and 2047 and yaws 256 and 1792, which is 768 either side of 1024.
// Each failing row changes a single value of the first row, so it shows which condition refuses
// the slide.
TEST_F(SlideTest, SlideNeedsTheHeroRunningTowardAngle1024InTheSlideAreas) {
  struct Case {
    uint8_t type;
    uint16_t area;
    uint16_t goal, yaw;
    uint8_t state;
    int32_t want;
  } cases[] = {
      {0, 0x404, 1024, 1024, 2, 1}, {0, 0x403, 2047, 1792, 5, 1}, {0, 0x405, 1, 256, 2, 1},
      {0, 0x402, 1024, 1024, 2, 0}, {0, 0x406, 1024, 1024, 2, 0}, {4, 0x404, 1024, 1024, 2, 0},
      {0, 0x404, 2048, 1024, 2, 0}, {0, 0x404, 1024, 1793, 2, 0}, {0, 0x404, 1024, 1024, 3, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.area << std::dec << " goal " << k.goal
                                    << " yaw " << k.yaw << " state " << int(k.state));
    player->kind = k.type;
    g_AreaState.area = k.area;
    b->stick_goal.goal_angle = k.goal;
    player->angles.y = int16_t(k.yaw);
    pl_state_word_set(player, k.state);
    EXPECT_EQ(pl_slide_check(player, 0), k.want);
  }
}

}  // namespace

namespace {

class WaterTest : public StickTest {
 protected:
  void TearDown() override {
    // The surface list is global, so it is dropped here to keep a later test from reading this
    // one's surfaces.
    water_surface_list_set(nullptr);
    StickTest::TearDown();
  }
};

// Being in the water and being slowed are separate answers: collide bit 0x4, flag 0x20 or state 12
// each stop the slowing while the player still counts as in the water.
TEST_F(WaterTest, WaterCheckMarksThePlayerBelowTheLevelAndSaysWhenItSlows) {
  auto* list = emu::console_static<WaterSurface>(2);
  ASSERT_NE(list, nullptr);
  list[0].kind = 2;
  list[0].min[0] = -100, list[0].min[1] = 50, list[0].min[2] = -100;
  list[0].max[0] = 100, list[0].max[1] = 50, list[0].max[2] = 100;
  // The list is handed over without a count, so an entry of kind 0 closes it.
  list[1].kind = 0;
  struct Case {
    bool water;
    float y;
    uint32_t collide, flags_hi;
    uint8_t state;
    int32_t want;
    bool in_water;
  } cases[] = {
      {false, 0, 0, 0, 0, 0, false}, {true, 0, 0, 0, 0, 1, true},    {true, 60, 0, 0, 0, 0, false},
      {true, 0, 0x4, 0, 0, 0, true}, {true, 0, 0, 0x20, 0, 0, true}, {true, 0, 0, 0, 12, 0, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.water << " y " << k.y << " state " << int(k.state));
    water_surface_list_set(k.water ? list : nullptr);
    player->position = Vec4{0, k.y, 0, 1};
    b->collide_flags = k.collide;
    b->player_flags2 = k.flags_hi | 0x400;
    pl_state_word_set(player, k.state);
    EXPECT_EQ(pl_water_check(player), k.want);
    EXPECT_EQ(pl_in_water(player), k.in_water);
  }
}

}  // namespace

namespace {

class ChargeTest : public StickTest {};

// The right stick at 230 answers 1 and the held button 2, both setting 0x10. The whole flag word
// is compared, so unrelated bits such as 0x1 must survive. With 0x810 set and nothing held, a
// charge of 5 keeps 0x10 in state 3 but both bits in state 8.
TEST_F(ChargeTest, ChargeButtonByStateHitStateStickAndAttack) {
  struct Case {
    uint8_t state;
    uint32_t hit_state, flags, held;
    uint8_t right_y;
    int16_t charge;
    int32_t want;
    uint32_t flags_after;
  } cases[] = {
      {0, 0, 0, 0, 230, 0, 1, 0x10},          {0, 0, 0, 0x2000, 128, 0, 2, 0x10},
      {0, 0, 0x10 | 0x1, 0, 128, 0, 1, 0x11}, {3, 0, 0x810, 0, 128, 0, 0, 0},
      {3, 0, 0x810, 0, 128, 5, 0, 0x10},      {0, 0x4, 0, 0x2000, 230, 0, 0, 0},
      {8, 0, 0x810, 0x2000, 230, 0, 0, 0},    {8, 0, 0x810, 0, 128, 5, 0, 0x810},
      {9, 0, 0x810, 0x2000, 230, 5, 0, 0x10},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "state " << int(k.state) << " flags " << std::hex << k.flags
                                    << " held " << k.held);
    pl_state_word_set(player, k.state);
    b->hit_state = k.hit_state;
    b->player_flags = k.flags;
    b->input_held = k.held;
    b->analog[1] = k.right_y;
    b->charge_time = k.charge;
    EXPECT_EQ(pl_charge_button(player), k.want);
    EXPECT_EQ(b->player_flags, k.flags_after);
  }
}

TEST_F(ChargeTest, ChargeGrowsWhileChargingAndFallsWhenLetGo) {
  b->weapon_flags = 0;
  b->charge_rank = 1;
  b->weapon_charge_max = 3;
  b->player_flags = 0x10;
  pl_charge_tick(player);
  EXPECT_EQ(b->charge_time, 16);
  EXPECT_EQ(b->charge_flags & 0x1, 0x1);
  // The keep button with a charge level holds the charge where it is.
  b->charge_time = 0;
  while (pl_charge_level(player) == 0 && b->charge_time < 4000) pl_charge_tick(player);
  // The loop above also stops at 4000, so this makes sure that a level was really reached before
  // the hold is tested.
  ASSERT_NE(pl_charge_level(player), 0);
  const int16_t level_reached = b->charge_time;
  b->input_held = 0x1000000;
  pl_charge_tick(player);
  EXPECT_NE(b->player_flags & 0x800, 0u);
  EXPECT_EQ(b->charge_time, level_reached);
  // Let go here, or the keep button would still be down during the fall below.
  b->input_held = 0;

  b->player_flags = 0;
  b->charge_time = 100;
  pl_charge_tick(player);
  // One tick without charging takes off 40, against the 16 gained in the first charging tick.
  EXPECT_EQ(b->charge_time, 60);
  pl_state_word_set(player, kPlStAction);
  pl_charge_tick(player);
  EXPECT_EQ(b->charge_time, 60) << "kept through an action";
  b->weapon_flags = 0x20;
  b->player_flags = 0x10;
  pl_charge_tick(player);
  EXPECT_EQ(b->charge_time, 60) << "no charge with the weapon's bar";
  EXPECT_EQ(b->charge_flags, 0);
}

}  // namespace
