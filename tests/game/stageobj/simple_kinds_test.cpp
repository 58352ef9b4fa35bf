/*
 * These tests place single stage objects of simple kinds, step them frame by frame and check what
 * each does with its placement number, its keys and the game flags. The first group covers
 * settings made on placement: which parts show, which collision sphere is taken, how a joint is
 * scaled. The second covers gates, an emblem and gate leaves that wait for a flag and then move or
 * change visibility. Flags set before the first step act as the state left by earlier play, while
 * flags set later act as events. Expected positions therefore depend on how many frames were
 * stepped after the flag.
 */
#include <gtest/gtest.h>

#include "class/c_model.h"
#include "game/flow/progress.h"
#include "game/stageobj/stage_kinds.h"
#include "stageobj_world.h"

namespace {

using sotest::FrameRecord;
using sotest::KindCase;
using sotest::StageObjWorld;
using sotest::test_model;

KindCase kind_case(uint8_t kind, uint8_t number = 0) {
  KindCase c;
  c.kind = kind;
  c.number = number;
  return c;
}
// This reads the flag of one part. The emblem test checks the hidden flag of the whole model
// instead, which is a separate bit.
bool hidden(const GameObject* o, uint32_t part) {
  return (model_part(o->model.get(), part)->flags & kPartHidden) != 0;
}

TEST_F(StageObjWorld, VariantPropShowsThePartOfItsNumber) {
  struct Case {
    uint8_t number;
    // Numbers 0 to 2 hide every part but their own. Number 3 has no part to match, and then
    // nothing is hidden.
    bool part0, part1, part2;  // hidden
  } cases[] = {{0, false, true, true},
               {1, true, false, true},
               {2, true, true, false},
               {3, false, false, false}};
  for (const Case& c : cases) {
    GameObject* o = place(kind_case(0x3a, c.number), test_model(3, 1));
    ASSERT_NE(o, nullptr);
    const std::vector<FrameRecord> f = step(o, 2);
    EXPECT_EQ(f[1].routine, kRoutineMain);
    EXPECT_EQ(hidden(o, 0), c.part0) << int(c.number);
    EXPECT_EQ(hidden(o, 1), c.part1) << int(c.number);
    EXPECT_EQ(hidden(o, 2), c.part2) << int(c.number);
  }
}

TEST_F(StageObjWorld, BlockerTakesItsSphereByNumberAndNoneForAnUnknownNumber) {
  struct Case {
    uint8_t number;
    // Number 2 gets no sphere, yet it still reaches its main routine and its part is hidden like
    // the others.
    uint8_t spheres;
  } cases[] = {{0, 1}, {1, 1}, {2, 0}};
  for (const Case& c : cases) {
    GameObject* o = place(kind_case(0x62, c.number), test_model(1, 1));
    ASSERT_NE(o, nullptr);
    const std::vector<FrameRecord> f = step(o, 1);
    EXPECT_EQ(f[0].routine, kRoutineMain) << int(c.number);
    EXPECT_EQ(o->sphere_count, c.spheres) << int(c.number);
    EXPECT_TRUE(hidden(o, 0)) << int(c.number);
  }
}

// Keys: X angle, Z angle, scale in hundredths. Without registered sequence data the player
// stays unbound and its steps change nothing.
TEST_F(StageObjWorld, MorphPropTurnsAndScalesJointZeroByItsKeys) {
  struct Case {
    uint16_t scale;
    // A scale key of 50 gives 0.5. The zero row shows that 0 is taken literally and shrinks the
    // joint to nothing, not read as a missing value.
    float expect;
  } cases[] = {{50, 0.5f}, {0, 0.0f}};
  for (const Case& c : cases) {
    KindCase k = kind_case(0x59);
    k.keys = {300, 200, c.scale, 640, 640, 640};
    Model* m = test_model(1, 2);
    // The joint is given a height so that the test can see its translation scaled along with its
    // axes: 8 becomes 4 at a scale of 0.5.
    model_joint(m, 0)->local.row[3].y = 8.0f;
    GameObject* o = place(k, m);
    ASSERT_NE(o, nullptr);
    step(o, 3);
    EXPECT_EQ(o->angles.x, 300);
    EXPECT_EQ(o->angles.z, 200);
    const Mat4& j = model_joint(m, 0)->local;
    EXPECT_FLOAT_EQ(j.row[0].x, c.expect) << c.scale;
    EXPECT_FLOAT_EQ(j.row[1].y, c.expect) << c.scale;
    EXPECT_FLOAT_EQ(j.row[3].y, 8.0f * c.expect) << c.scale;
    // The scale is written to joint 0 only, so the local matrix of joint 1 stays as it was.
    EXPECT_FLOAT_EQ(model_joint(m, 1)->local.row[0].x, 1.0f);
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

class GateTest : public StageObjWorld {
 protected:
  void SetUp() override {
    StageObjWorld::SetUp();
    // A status of 3 sends a rising gate straight to its top, so every gate test has to begin from
    // 0 to see the normal movement.
    progress().script_status = 0;
  }
};

TEST_F(GateTest, GateZeroRisesAtOnePointTwoAndFinishesAtOneSeventy) {
  GameObject* o = place(kind_case(0x5e, 0), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  step(o, 2);
  EXPECT_FLOAT_EQ(o->position.y, 0.0f);
  game_flag_set(3079);
  std::vector<FrameRecord> f = step(o, 1);  // starts rising
  EXPECT_EQ(f[0].state, 1);
  f = step(o, 143);
  // The frame that starts the rise does not move the gate, so f[140] holds 141 moves: 141 x 1.2 =
  // 169.2. The next move overshoots to 170.4 with the state still 1, and only the frame after that
  // puts the gate at exactly 170 and goes to state 10.
  EXPECT_NEAR(f[140].position.y, 169.2f, 1e-2f);
  EXPECT_EQ(f[140].state, 1);
  EXPECT_NEAR(f[141].position.y, 170.4f, 1e-2f);
  EXPECT_EQ(f[141].state, 1);
  EXPECT_FLOAT_EQ(f[142].position.y, 170.0f);
  EXPECT_EQ(f[142].state, 10);
}

TEST_F(GateTest, SkippedEventPutsARisingGateAtItsTopAtOnce) {
  GameObject* o = place(kind_case(0x5e, 0), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  game_flag_set(3079);
  step(o, 1);
  // The status is changed only after the gate has entered its rising state, so the jump to 170 is
  // made from within the rise.
  progress().script_status = 3;
  const std::vector<FrameRecord> f = step(o, 1);
  EXPECT_FLOAT_EQ(f[0].position.y, 170.0f);
  EXPECT_EQ(f[0].state, 10);
}

TEST_F(GateTest, GateThreeWithFlag487IgnoresItsRiseAndLowersOnItsLowerFlag) {
  game_flag_set(487);
  GameObject* o = place(kind_case(0x66, 3), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  // The height is moved off zero first, so that the 0 read after the first step shows that setup
  // wrote it.
  o->position.y = 50.0f;
  step(o, 1);
  EXPECT_FLOAT_EQ(o->position.y, 0.0f);
  o->position.y = 50.0f;
  game_flag_set(3075);
  std::vector<FrameRecord> f = step(o, 2);
  EXPECT_EQ(f[1].state, 0);
  EXPECT_FLOAT_EQ(f[1].position.y, 50.0f);
  game_flag_set(3076);
  f = step(o, 2);
  // As with rising, the frame that sees the flag only changes the state. Two frames therefore make
  // one move: 50 - 1.2 = 48.8.
  EXPECT_EQ(f[0].state, 2);
  EXPECT_NEAR(f[1].position.y, 48.8f, 1e-3f);
}

TEST_F(StageObjWorld, EmblemCopyWithShowAndHideFlagsEndsTheFrameHidden) {
  GameObject* o = place(kind_case(0x5b, 1), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  EXPECT_FALSE(o->model.get()->flags & kModelFlagHidden);  // flag 487 clear: shown
  // Both flags are set before the same step, and the hidden result shows that hiding has the last
  // word.
  game_flag_set(3073);
  game_flag_set(3074);
  step(o, 1);
  EXPECT_TRUE(o->model.get()->flags & kModelFlagHidden);
}

TEST_F(StageObjWorld, GateLeafTurnsOnlyWhileItsSwingFlagIsSetAndSnapsOpen) {
  KindCase k = kind_case(0xcc, 0);
  k.yaw = 1331;
  GameObject* o = place(k, test_model(1, 1));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  EXPECT_EQ(o->sphere_count, 1);
  game_flag_set(3073);
  std::vector<FrameRecord> f = step(o, 3);
  // Flag 3073 alone leaves the leaf at its placed angle.
  EXPECT_EQ(f[2].angles.y, 1331);
  game_flag_clear(3073);
  game_flag_set(3072);
  f = step(o, 3);
  // Flag 3072 turns the leaf by 6 in three frames, from 1331 to 1325.
  EXPECT_EQ(f[2].angles.y, 1325);
  game_flag_set(3073);
  f = step(o, 2);
  // Flag 3072 is still set when 3073 joins it, and the leaf then jumps to 331 at once without
  // turning through the angles between. The next frame is in state 1, and the sphere is gone so
  // that the way is free.
  EXPECT_EQ(f[0].angles.y, 331);
  EXPECT_EQ(f[1].state, 1);
  EXPECT_EQ(o->sphere_count, 0);
}

TEST_F(StageObjWorld, GateLeavesStandOpenWhenTheirGateWasOpened) {
  game_flag_set(520);
  for (uint8_t n : {uint8_t(0), uint8_t(1)}) {
    GameObject* o = place(kind_case(0xcc, n), test_model(1, 1));
    ASSERT_NE(o, nullptr);
    step(o, 1);
    // Both leaves are placed with the same yaw, so the two open angles come from their numbers.
    // Leaf 0 stands at the same 331 that the swinging leaf snaps to.
    EXPECT_EQ(o->angles.y, n == 0 ? 331 : 284);
    EXPECT_EQ(o->sphere_count, 0);
  }
}

}  // namespace
