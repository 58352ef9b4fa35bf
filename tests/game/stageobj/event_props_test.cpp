/*
 * Drives stage props frame by frame and checks how numbered game flags move, show or end them. A
 * test places one kind with place, advances it with step, and reads either the frame records that
 * step returns or the live object. Flags are global and are read while the object steps, so where
 * a flag is set between two steps is part of what is tested. A flag set before the first step
 * tests the start-up choice instead.
 */
#include <gtest/gtest.h>

#include "class/c_model.h"
#include "game/flow/progress.h"
#include "game/object/collision_sphere.h"
#include "game/stage/area_state.h"
#include "game/stageobj/stage_kinds.h"
#include "stageobj_world.h"

namespace {

using sotest::FrameRecord;
using sotest::KindCase;
using sotest::StageObjWorld;
using sotest::test_model;

// x and z stay 0, so a z of -3 in a record is directly the distance moved.
KindCase at_height(uint8_t kind, uint8_t number, float y) {
  KindCase c;
  c.kind = kind;
  c.number = number;
  c.position = Vec4{0.0f, y, 0.0f, 1.0f};
  return c;
}

TEST_F(StageObjWorld, ShakenPropJoltsThenFliesAndBouncesOnItsHeight) {
  GameObject* o = place(at_height(0xb9, 1, 836.31f), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  game_flag_set(3072);
  std::vector<FrameRecord> f = step(o, 26);  // enters the shake, then timer 1-25
  EXPECT_FLOAT_EQ(f[24].position.z, -3.0f);  // timer 24
  EXPECT_FLOAT_EQ(f[25].position.z, -6.0f);  // timer 25
  f = step(o, 2);                            // 26 and 27 bring it back
  EXPECT_FLOAT_EQ(f[1].position.z, 0.0f);
  game_flag_set(3073);
  // f[0] only changes state. f[1] is the first frame of flight: 836.31 + 10 = 846.31 up and 5 back
  // in z.
  f = step(o, 2);
  EXPECT_EQ(f[0].state, 2);
  EXPECT_FLOAT_EQ(f[1].position.y, 846.31f);  // the speed before this frame's change
  EXPECT_FLOAT_EQ(f[1].position.z, -5.0f);
  EXPECT_EQ(f[1].angles.x, 12);
  f = step(o, 60);
  for (const FrameRecord& r : f) EXPECT_GE(r.position.y, 740.0f);
  game_flag_set(3074);
  f = step(o, 1);
  EXPECT_EQ(f[0].routine, kRoutineEnd);
}

TEST_F(StageObjWorld, StandingShakenPropIgnoresEveryEventFlag) {
  GameObject* o = place(at_height(0xb9, 0, 836.31f), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  // These are the three flags that move and end number 1; number 0 must stay in state 0 with all
  // of them set.
  for (uint32_t n : {3072u, 3073u, 3074u}) game_flag_set(n);
  const std::vector<FrameRecord> f = step(o, 5);
  EXPECT_EQ(f[4].routine, kRoutineMain);
  EXPECT_EQ(f[4].state, 0);
  EXPECT_FLOAT_EQ(f[4].position.y, 836.31f);
}

// Joint 1 is the turning leaf. Its angle is a whole number of 4096ths of a turn, which a float
// holds exactly, so the tests can compare with EXPECT_EQ.
float leaf_yaw(const GameObject* o) { return model_joint(o->model.get(), 1)->angles[1]; }

TEST_F(StageObjWorld, TurningGateSnapsOpenOnlyWhileItsTurnFlagIsSet) {
  GameObject* o = place(at_height(0xdb, 0, 0.0f), test_model(1, 2));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  ASSERT_EQ(o->sphere_count, 2);
  // With 3074 still clear, 3075 alone must leave the leaf at 0. It is cleared again so that the
  // slow turn can be seen by itself.
  game_flag_set(3075);
  step(o, 2);
  EXPECT_EQ(leaf_yaw(o), 0);
  game_flag_clear(3075);
  game_flag_set(3074);
  step(o, 3);
  EXPECT_EQ(leaf_yaw(o), 12);
  game_flag_set(3075);
  const std::vector<FrameRecord> f = step(o, 1);
  // Three frames of turning brought the leaf to 12, so reaching 1216 in a single frame is the snap
  // and not more of the turn.
  EXPECT_EQ(leaf_yaw(o), 1216);
  EXPECT_EQ(f[0].state, 1);
  EXPECT_FLOAT_EQ(o->spheres.get()[0].offset.x, 0.0f);
  EXPECT_FLOAT_EQ(o->spheres.get()[1].offset.x, 250.0f);
}

TEST_F(StageObjWorld, GateOpenedOnAnEarlierVisitStartsOpen) {
  game_flag_set(523);
  GameObject* o = place(at_height(0xdb, 0, 0.0f), test_model(1, 2));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  EXPECT_EQ(leaf_yaw(o), 1216);
  EXPECT_EQ(o->state, 1);
  EXPECT_FLOAT_EQ(o->spheres.get()[0].offset.x, 0.0f);
  // The turn flag must not add to a leaf that started open: it still reads 1216 after two more
  // frames.
  game_flag_set(3074);
  step(o, 2);
  EXPECT_EQ(leaf_yaw(o), 1216);
}

TEST_F(StageObjWorld, SetPiecePieceEndsWithItsParent) {
  KindCase c;
  c.kind = 0x35;
  GameObject* parent = place(c, test_model(1, 1));
  ASSERT_NE(parent, nullptr);
  GameObject* piece = sobj5_de_create_for(parent);
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(piece->owner.get(), parent);
  EXPECT_EQ(piece->number, 0);
  // sobj5_de_create_for is given no model, so one is supplied before the piece is first stepped.
  piece->model = test_model(2, 1);
  std::vector<FrameRecord> f = step(piece, 2);
  EXPECT_EQ(f[1].routine, kRoutineMain);
  // The parent is not destroyed, only put into its freeing routine, so the piece has to look at
  // the routine and not just at whether it has an owner.
  parent->routine = kRoutineFree;
  f = step(piece, 1);
  EXPECT_EQ(f[0].routine, kRoutineEnd);
}

TEST_F(StageObjWorld, PlacedPieceInAreaFiveHundredFourShowsOnItsFlag) {
  g_AreaState.area = 0x504;
  GameObject* o = place(at_height(0xde, 1, 0.0f), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  step(o, 2);
  EXPECT_TRUE(o->model.get()->flags & kModelFlagHidden);
  game_flag_set(3079);
  step(o, 1);
  EXPECT_FALSE(o->model.get()->flags & kModelFlagHidden);
  // The area is global and would otherwise carry over into later tests.
  g_AreaState = AreaState{};
}

TEST_F(StageObjWorld, DebrisEndsAtInitWhenGoneOrPastItsTable) {
  struct Case {
    uint8_t number;
    bool gone;
    uint8_t routine;
  } cases[] = {{0, false, kRoutineMain}, {0, true, kRoutineEnd}, {12, false, kRoutineEnd}};
  for (const Case& c : cases) {
    // The flag is written both ways because the second case leaves it set; number 12 must end with
    // the flag clear, by its number alone.
    if (c.gone)
      game_flag_set(363);
    else
      game_flag_clear(363);
    GameObject* o = place(at_height(0xe3, c.number, 500.0f), test_model(3, 1));
    ASSERT_NE(o, nullptr);
    const std::vector<FrameRecord> f = step(o, 1);
    EXPECT_EQ(f[0].routine, c.routine) << int(c.number) << c.gone;
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

TEST_F(StageObjWorld, DebrisFallsOnItsFlagAndAWaitingPieceVanishesAFrameAfterTheClear) {
  GameObject* o = place(at_height(0xe3, 1, 500.0f), test_model(3, 1));
  GameObject* waiting = place(at_height(0xe3, 3, 500.0f), test_model(3, 1));
  ASSERT_NE(o, nullptr);
  ASSERT_NE(waiting, nullptr);
  step(o, 1);
  step(waiting, 1);
  EXPECT_TRUE(model_part(o->model.get(), 1)->flags & kPartHidden);
  game_flag_set(3073);
  std::vector<FrameRecord> f = step(o, 3);
  EXPECT_EQ(f[0].state, 1);
  EXPECT_FALSE(model_part(o->model.get(), 1)->flags & kPartHidden);
  // f[0] only notices the flag. The fall then grows by 0.1 a frame: 0.1 in f[1] and 0.2 in f[2],
  // giving 499.7.
  EXPECT_NEAR(f[2].position.y, 500.0f - 0.1f - 0.2f, 1e-3f);
  EXPECT_EQ(f[2].angles.x, -30);
  // The waiting piece has not been stepped since 3073 was set, so its next step sees both flags
  // together.
  game_flag_set(3072);
  f = step(waiting, 2);
  EXPECT_EQ(f[0].state, 2);
  EXPECT_EQ(f[0].routine, kRoutineMain);
  EXPECT_EQ(f[1].routine, kRoutineEnd);
}

TEST_F(StageObjWorld, InertPropTakesOneSolidSphere) {
  GameObject* o = place(at_height(0xe9, 0, 0.0f), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  ASSERT_EQ(o->sphere_count, 1);
  EXPECT_FLOAT_EQ(o->spheres.get()[0].offset.y, -35.0f);
  // Of the masked bits, 0x40 and 0x04 must be set and 0x02 clear; the other bits are left
  // unchecked.
  EXPECT_EQ(o->sphere_flags & 0x46, 0x44u);
}

}  // namespace
