/*
 * Runs stage machinery objects frame by frame and checks their states, positions, joints and
 * flags. A test prepares the area and any starting flags, places an object on a test model, then
 * drives it by setting game flags and stepping it. The first step initialises the object, so
 * motion is measured from later steps. Each step call returns one record per frame, so f[n] holds
 * the result of frame n + 1 of that call, and checks on neighbouring indices pin the exact frame
 * of a change. Game flags are both input and output, and they carry over between steps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "class/c_model.h"
#include "game/flow/progress.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"
#include "scenery_cases.h"
#include "stageobj_world.h"

namespace {

using sotest::FrameRecord;
using sotest::KindCase;
using sotest::six;
using sotest::StageObjWorld;
using sotest::test_model;

// Row 3 of the local matrix holds the translation. Indexing from its x makes axis 0, 1 or 2 read
// x, y or z, so other values are out of range here.
float joint_at(const GameObject* o, uint32_t j, int axis) {
  return (&model_joint(o->model.get(), j)->local.row[3].x)[axis];
}

TEST_F(StageObjWorld, GateSinksIn134FramesOpensItsWingsIn200AndGoesOn3078) {
  GameObject* o = place(six(0x46), test_model(1, 3));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  EXPECT_EQ(o->sphere_count, 1);
  game_flag_set(3077);
  std::vector<FrameRecord> f = step(o, 1);
  EXPECT_EQ(f[0].state, 1);
  // The extra frame catches the change of state: f[133] is the 134th frame, still sinking, and
  // f[134] is the first in state 2. Sinking 402 units in 134 frames averages 3 a frame.
  f = step(o, 135);
  EXPECT_EQ(f[133].state, 1);
  EXPECT_EQ(f[134].state, 2);
  EXPECT_FLOAT_EQ(joint_at(o, 0, 1), -402.0f);
  f = step(o, 200);
  EXPECT_EQ(f[198].state, 2);
  EXPECT_EQ(f[199].state, 3);
  // The wings part along z in opposite directions, 400 units each in 200 frames, or 2 a frame.
  EXPECT_FLOAT_EQ(joint_at(o, 1, 2), 400.0f);
  EXPECT_FLOAT_EQ(joint_at(o, 2, 2), -400.0f);
  game_flag_set(3078);
  f = step(o, 1);
  EXPECT_EQ(f[0].routine, kRoutineEnd);
  EXPECT_EQ(o->sphere_count, 0);
}

TEST_F(StageObjWorld, GateAlreadyGoneEndsAtInit) {
  // The flag has to be set before the first step, because initialisation is where the gate reads
  // it and ends without leaving a collision sphere.
  game_flag_set(522);
  GameObject* o = place(six(0x46), test_model(1, 3));
  ASSERT_NE(o, nullptr);
  const std::vector<FrameRecord> f = step(o, 1);
  EXPECT_EQ(f[0].routine, kRoutineEnd);
  EXPECT_EQ(o->sphere_count, 0);
}

// Puts the tests of the block and its plate in area 0x904 before they place anything.
class BlockTest : public StageObjWorld {
 protected:
  void SetUp() override {
    StageObjWorld::SetUp();
    g_AreaState.area = 0x904;
  }
};

// Home, out at up to 5 a frame, 1000 frames at the far end trembling for the last 120, back
// at up to 13 a frame, home.
TEST_F(BlockTest, BlockSlidesOutWaitsAndSlidesBack) {
  GameObject* o = place(six(0x4d), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  EXPECT_FLOAT_EQ(o->position.x, 1970.0f);
  game_flag_set(3082);
  std::vector<FrameRecord> f = step(o, 1);
  EXPECT_EQ(f[0].state, 1);
  EXPECT_TRUE(game_flag_test(3080));
  // The start flag is used up as the block sets off, while 3080 stays set until it is home again.
  EXPECT_FALSE(game_flag_test(3082));
  int out = 0;
  float top = 0, last = o->position.x;
  // The trip is 495 units, at least 99 frames at 5 a frame. The limit of 400 leaves room for
  // slower frames and still ends the loop if the block sticks.
  while (o->state == 1 && out < 400) {
    step(o, 1);
    top = std::max(top, o->position.x - last);
    last = o->position.x;
    ++out;
  }
  EXPECT_FLOAT_EQ(top, 5.0f);
  EXPECT_FLOAT_EQ(o->position.x, 2465.0f);
  EXPECT_TRUE(game_flag_test(3081));
  // 1000 frames of waiting and one more for the change: f[999] is the last in state 2 and f[1000]
  // the first in state 3.
  f = step(o, 1001);
  for (int i = 0; i < 879; ++i) EXPECT_FLOAT_EQ(f[i].position.z, 0.0f) << i;
  // The trembling is centred on z 270, not on the 0 held until then. It goes one unit to either
  // side, hence the absolute value.
  EXPECT_FLOAT_EQ(std::abs(f[950].position.z - 270.0f), 1.0f);
  EXPECT_EQ(f[999].state, 2);
  EXPECT_EQ(f[1000].state, 3);
  EXPECT_FLOAT_EQ(f[1000].position.z, 270.0f);
  EXPECT_TRUE(game_flag_test(3078));
  EXPECT_FALSE(game_flag_test(3081));
  int back = 0;
  top = 0;
  last = o->position.x;
  while (o->state == 3 && back < 400) {
    step(o, 1);
    top = std::max(top, last - o->position.x);
    last = o->position.x;
    ++back;
  }
  EXPECT_FLOAT_EQ(top, 13.0f);
  EXPECT_EQ(o->state, 0);
  EXPECT_FLOAT_EQ(o->position.x, 1970.0f);
  EXPECT_FALSE(game_flag_test(3078));
  EXPECT_FALSE(game_flag_test(3080));
}

TEST_F(BlockTest, BlockWithTheReturnFlagSetGoesBackAtOnceAndHomeFlagPutsItHome) {
  GameObject* o = place(six(0x4d), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  game_flag_set(3082);
  while (o->state != 2) step(o, 1);
  // Setting 3078 by hand cuts the 1000-frame wait short. Flag 3088 then puts the block home in a
  // single frame, though it has barely begun its way back.
  game_flag_set(3078);
  std::vector<FrameRecord> f = step(o, 1);
  EXPECT_EQ(f[0].state, 3);
  step(o, 3);
  game_flag_set(3088);
  f = step(o, 1);
  EXPECT_EQ(f[0].state, 0);
  EXPECT_FLOAT_EQ(f[0].position.x, 1970.0f);
}

TEST_F(BlockTest, PlatePressedNearThePlayerPopsUpWhenTheBlockReturns) {
  GameObject* o = place(six(0x4b, 2), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  EXPECT_FLOAT_EQ(o->position.y, 1615.0f);
  EXPECT_FLOAT_EQ(model_joint(o->model.get(), 0)->local.row[0].x, 1.4f);
  CharacterObject& p = game_player();
  // 61 units away along x is too far and 59 is near enough. The player's y of 0 against the
  // plate's 1615 shows that height does not block the press.
  p.position = Vec4{o->position.x + 61.0f, 0.0f, o->position.z, 1.0f};
  game_flag_set(3081);
  std::vector<FrameRecord> f = step(o, 3);
  EXPECT_EQ(f[2].state, 1);
  p.position.x = o->position.x + 59.0f;
  f = step(o, 1);
  EXPECT_EQ(f[0].state, 2);
  EXPECT_FLOAT_EQ(f[0].position.y, 1605.0f);
  // Flag 3081 marks the block at its far end. Clearing it stands in for the block's return, so the
  // plate can be tested alone.
  game_flag_clear(3081);
  f = step(o, 1);
  EXPECT_EQ(f[0].state, 0);
  EXPECT_FLOAT_EQ(f[0].position.y, 1615.0f);
}

TEST_F(StageObjWorld, SlabFallsOnlyForCharacterOne) {
  struct Case {
    uint8_t character;
    bool falls;
  } cases[] = {{0, false}, {1, true}};
  for (const Case& c : cases) {
    progress_init();
    KindCase k = six(0x53);
    k.position.y = 600.0f;
    GameObject* o = place(k, test_model(1, 1));
    ASSERT_NE(o, nullptr);
    CharacterObject& p = game_player();
    p.kind = c.character;
    p.position = Vec4{1200.0f, 100.0f, 0.0f, 1.0f};
    step(o, 1);
    EXPECT_EQ(o->sphere_flags & 0x7, 0x5u);
    std::vector<FrameRecord> f = step(o, 120);
    EXPECT_EQ(f[119].state != 0, c.falls) << int(c.character);
    if (c.falls) {
      EXPECT_FLOAT_EQ(o->position.y, 99.02f);
      // The low sphere bit, set while the slab hangs, is off once it has landed.
      EXPECT_EQ(o->sphere_flags & 0x1, 0u);
      EXPECT_TRUE(game_flag_test(3076));
    }
    obj_destroy(o);
    obj_remove_marked_all();
    p.kind = 0;
  }
}

// The flag 3076 comes on the 16th frame at rest.
TEST_F(StageObjWorld, SlabSetsItsFlagSixteenFramesAfterLanding) {
  KindCase k = six(0x53);
  k.position.y = 120.0f;
  GameObject* o = place(k, test_model(1, 1));
  ASSERT_NE(o, nullptr);
  CharacterObject& p = game_player();
  p.kind = 1;
  p.position = Vec4{1200.0f, 100.0f, 0.0f, 1.0f};
  // One step initialises the slab and one starts its fall. The loop below then stops on the first
  // frame out of state 1, so the 16 frames are counted from there.
  step(o, 2);
  while (o->state == 1) step(o, 1);
  std::vector<FrameRecord> f = step(o, 16);
  EXPECT_EQ(f[14].state, 2);
  EXPECT_EQ(f[15].state, 3);
  ASSERT_EQ(f[15].flags_set.size(), 1u);
  EXPECT_EQ(f[15].flags_set[0], 3076u);
  p.kind = 0;
}

TEST_F(StageObjWorld, LeverTiltsUpWaitsForItsReleaseAndComesBack) {
  g_AreaState.area = 0x906;
  GameObject* o = place(six(0x45), test_model(3, 2));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  const ModelJoint* j = model_joint(o->model.get(), 0);
  EXPECT_EQ(j->angles[2], -288);
  game_flag_set(3073);
  // One frame to start, 72 to tilt, one to reach state 2 and 10 of waiting. From -288 to 288 is
  // 576 angle units, or 8 a frame.
  std::vector<FrameRecord> f = step(o, 1 + 72 + 1 + 10);
  EXPECT_EQ(f[72].state, 1);
  EXPECT_EQ(f[73].state, 2);
  EXPECT_EQ(f[83].state, 2);
  EXPECT_EQ(j->angles[2], 288);
  game_flag_set(3079);
  f = step(o, 1);
  EXPECT_EQ(f[0].state, 3);
  // The release moves the lever to 96 within one frame, and 3074 likewise returns it to -288 in
  // one.
  EXPECT_EQ(j->angles[2], 96);
  game_flag_set(3074);
  f = step(o, 1);
  EXPECT_EQ(f[0].state, 0);
  EXPECT_EQ(j->angles[2], -288);
  // A release flag that is already set when the lever gets up is taken at once.
  game_flag_clear(3074);
  // Flags 3073 and 3079 are not set again: the earlier settings raise the lever and then release
  // it one frame after state 2.
  f = step(o, 1 + 72 + 2);
  EXPECT_EQ(f[73].state, 2);
  EXPECT_EQ(f[74].state, 3);
}

TEST_F(StageObjWorld, WorksOutsideTheirTurningAreaOnlySlideTheirPartIn) {
  g_AreaState.area = 0x916;
  Model* m = test_model(2, 4);
  GameObject* o = place(six(0x44), m);
  ASSERT_NE(o, nullptr);
  step(o, 2);
  EXPECT_FLOAT_EQ(joint_at(o, 1, 0), -20.0f);
  EXPECT_TRUE(model_part(m, 1)->flags & kPartHidden);
  game_flag_set(2598);
  game_flag_set(3075);
  step(o, 49);
  // The part slides 0.4 a frame: -20 + 49 * 0.4 = -0.4. Repeated float additions need the
  // tolerance, but the end position is exact.
  EXPECT_NEAR(joint_at(o, 1, 0), -0.4f, 1e-3f);
  step(o, 2);
  EXPECT_FLOAT_EQ(joint_at(o, 1, 0), 0.0f);
  EXPECT_FALSE(model_part(m, 1)->flags & kPartHidden);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(model_joint(m, i)->angles[0], 0) << i;
}

TEST_F(StageObjWorld, WorksInTheirAreaTurnTheirJointsOnceFitted) {
  g_AreaState.area = 0x906;
  Model* m = test_model(2, 4);
  game_flag_set(2597);
  GameObject* o = place(six(0x44), m);
  ASSERT_NE(o, nullptr);
  step(o, 1);
  game_flag_set(3075);
  step(o, 10);
  // Ten frames at 7, -21 and 13 units, with joint 3 still. Angles wrap at 4096 a turn, so -210
  // reads as 4096 - 210.
  const int16_t expect[4] = {70, 4096 - 210, 130, 0};
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(model_joint(m, i)->angles[0], expect[i]) << i;
}

// Unfitted in its area, joint 2 spins alone at 13 for 122 frames, then slows by 0.2 to a stop.
TEST_F(StageObjWorld, UnfittedWorksSpinJointTwoDown) {
  g_AreaState.area = 0x906;
  Model* m = test_model(2, 4);
  GameObject* o = place(six(0x44), m);
  ASSERT_NE(o, nullptr);
  step(o, 1);
  game_flag_set(3075);
  int16_t last = 0;
  std::vector<int> turns;
  for (int i = 0; i < 260; ++i) {
    step(o, 1);
    const int16_t now = model_joint(m, 2)->angles[0];
    // The mask takes the difference modulo 4096, so a wrap of the angle would not show up as a
    // negative turn.
    turns.push_back((now - last) & 0xfff);
    last = now;
  }
  EXPECT_EQ(turns[0], 13);
  EXPECT_EQ(turns[120], 13);
  EXPECT_EQ(turns[121], 12);  // 12.8 truncated
  // Losing 0.2 a frame from 13 takes about 65 frames, so the joint has stopped well before the
  // last sample.
  EXPECT_EQ(turns[259], 0);
  game_flag_set(3076);
  step(o, 1);
  EXPECT_EQ(model_joint(m, 2)->angles[0], 0);
  EXPECT_EQ(o->state, 0);
}

}  // namespace

namespace {

// Sets the first n of flags 3075 to 3078 and clears the others, so no earlier count lingers. For
// example, 2 sets 3075 and 3076 and clears 3077 and 3078.
void weights(uint32_t n) {
  for (uint32_t i = 0; i < 4; ++i) {
    if (i < n)
      game_flag_set(3075 + i);
    else
      game_flag_clear(3075 + i);
  }
}

TEST_F(StageObjWorld, LiftMovesAtTheSpeedOfItsWeightCount) {
  struct Case {
    uint32_t n;
    float speed;
  } cases[] = {{0, 10}, {1, 8}, {2, 7}, {3, 5}};
  for (const Case& c : cases) {
    progress_init();
    KindCase k = six(0x95);
    k.position.y = 900.0f;
    GameObject* o = place(k, test_model(1, 1));
    ASSERT_NE(o, nullptr);
    weights(c.n);
    step(o, 1);
    const std::vector<FrameRecord> f = step(o, 2);
    EXPECT_FLOAT_EQ(f[0].position.y, 900.0f - c.speed) << c.n;
    EXPECT_FLOAT_EQ(f[1].position.y, 900.0f - 2 * c.speed) << c.n;
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

TEST_F(StageObjWorld, LiftWithAllWeightsParksHighOrDropsThemLow) {
  struct Case {
    float y;
    bool parks;
  } cases[] = {{980.0f, true}, {900.0f, false}};
  for (const Case& c : cases) {
    // The parked case leaves 3079 and 1489 set, and the next case expects both clear, so progress
    // has to be reset for each.
    progress_init();
    KindCase k = six(0x95);
    k.position.y = c.y;
    GameObject* o = place(k, test_model(1, 1));
    ASSERT_NE(o, nullptr);
    step(o, 1);
    EXPECT_EQ(o->sphere_count, 1);
    weights(4);
    std::vector<FrameRecord> f = step(o, 1);
    EXPECT_EQ(game_flag_test(3079), c.parks) << c.y;
    EXPECT_EQ(game_flag_test(1489), c.parks) << c.y;
    if (c.parks) {
      EXPECT_EQ(f[0].state, 2);
      EXPECT_TRUE(o->sphere_flags & 0x1);
    } else {
      EXPECT_EQ(f[0].state, 1);
      EXPECT_TRUE(game_flag_test(3083));
      // The dropped weights take 180 frames. The 181st clears all four weight flags together with
      // 3083 and returns the lift to state 0.
      f = step(o, 181);
      EXPECT_EQ(f[179].state, 1);
      EXPECT_TRUE(f[179].flags_cleared.empty());
      EXPECT_EQ(f[180].state, 0);
      EXPECT_EQ(f[180].flags_cleared, (std::vector<uint32_t>{3075, 3076, 3077, 3078, 3083}));
    }
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

TEST_F(StageObjWorld, LiftTurnsAtItsEndsAndRaisedLiftRestsAt1015) {
  KindCase k = six(0x95);
  k.position.y = 815.0f;
  GameObject* o = place(k, test_model(1, 1));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  std::vector<FrameRecord> f = step(o, 3);
  EXPECT_FLOAT_EQ(f[0].position.y, 805.0f);
  // A full step down from 805 would give 795. The lift is put at 810 instead and then climbs by
  // 10.
  EXPECT_FLOAT_EQ(f[1].position.y, 810.0f);  // turned at the bottom
  EXPECT_FLOAT_EQ(f[2].position.y, 820.0f);
  game_flag_set(1489);
  obj_destroy(o);
  obj_remove_marked_all();
  // The same placement height of 815 is kept, so the 1015 below comes from the raised lift itself,
  // with 1489 already set.
  k.number = 1;
  GameObject* up = place(k, test_model(1, 1));
  ASSERT_NE(up, nullptr);
  f = step(up, 2);
  EXPECT_EQ(f[1].state, 2);
  EXPECT_FLOAT_EQ(up->position.y, 1015.0f);
  game_flag_set(3084);
  f = step(up, 1);
  EXPECT_EQ(f[0].state, 3);
  game_flag_set(3080);
  f = step(up, 1);
  EXPECT_EQ(f[0].state, 4);
  EXPECT_FLOAT_EQ(up->position.y, 940.0f);
  EXPECT_TRUE(game_flag_test(3081));
  // The lift drops to 940 at once and climbs 75 units back. f[151], the 152nd frame, is the first
  // in state 5.
  f = step(up, 155);
  EXPECT_EQ(f[150].state, 4);
  EXPECT_EQ(f[151].state, 5);
  EXPECT_FLOAT_EQ(up->position.y, 1015.0f);
}

}  // namespace
