/*
 * Steps the gate, collapsing wall and bridge kinds frame by frame and checks the states, joint
 * offsets, spheres and sounds that follow from given game flags. A test places a kind through the
 * fixture, steps it, sets a flag and steps again. The returned records hold one frame each, while
 * helpers such as jz read the live object and so show only the frame stepped last. Flags, the area
 * and progress are shared by the objects of a test, which is how two gates can drive each other.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "class/c_model.h"
#include "final_stage_world.h"
#include "game/flow/progress.h"
#include "game/object/collision_sphere.h"
#include "game/record/game_record.h"
#include "game/sound/sound_manager.h"
#include "game/stage/area_state.h"
#include "kind_test_helpers.h"
#include "scenery_cases.h"
#include "stageobj_world.h"

namespace {

using sotest::FrameRecord;
using sotest::has;
using sotest::has_sound;
using sotest::six;
using sotest::test_model;

class FinalStage : public sotest::FinalStageWorld {
 protected:
  // Steps both objects one frame each, n times; the records of the first.
  std::vector<FrameRecord> both(GameObject* a, GameObject* b, int n) const {
    std::vector<FrameRecord> out;
    for (int i = 0; i < n; ++i) {
      // Within a frame a goes before b, so b sees a flag that a sets in that same frame, while a
      // flag set by b reaches a only in the next one.
      out.push_back(step(a, 1)[0]);
      step(b, 1);
    }
    return out;
  }
};

// ---- The gates ----

TEST_F(FinalStage, PairedGatesOpenAndCloseEachOtherThirtyFramesIntoTheirSlides) {
  g_AreaState.area = 0xd0a;
  sotest::KindCase c0 = six(0xae, 0), c1 = six(0xae, 1);
  c0.position = c1.position = Vec4{3218.0f, 3113.0f, 2951.0f, 1.0f};
  GameObject* g0 = place(c0, test_model(1, 2));
  GameObject* g1 = place(c1, test_model(1, 2));
  ASSERT_NE(g0, nullptr);
  ASSERT_NE(g1, nullptr);
  both(g1, g0, 3);
  ASSERT_EQ(g1->sphere_count, 2);
  EXPECT_EQ(g1->sphere_flags & 0x46u, 0x44u);
  EXPECT_FLOAT_EQ(jz(g1, 1), 97.0f);
  EXPECT_EQ(g1->state, 0);
  game_flag_set(3072);
  std::vector<FrameRecord> f = both(g1, g0, 1);
  EXPECT_TRUE(has(f[0].flags_set, 3073));
  EXPECT_TRUE(has_sound(f[0], 0x1406080f));
  EXPECT_EQ(f[0].state, 1);
  // The frame that takes flag 3072 doesn't count towards the slide: 29 more leave 3074 clear and
  // the 30th sets it. Gate 0 is stepped second, so it reacts at once.
  f = both(g1, g0, 29);
  EXPECT_FALSE(game_flag_test(3074));
  f = both(g1, g0, 1);
  EXPECT_TRUE(has(f[0].flags_set, 3074));
  EXPECT_EQ(g0->state, 1) << "gate 0 starts in the same frame";
  // Gate 1's slide ends on its 91st frame, snapped to its rest z -100 and +100; its spheres go
  // with the leaves.
  f = both(g1, g0, 60);
  EXPECT_EQ(f[59].state, 1);
  f = both(g1, g0, 1);
  EXPECT_EQ(f[0].state, 2);
  EXPECT_FLOAT_EQ(jz(g1, 0), -100.0f);
  EXPECT_FLOAT_EQ(jz(g1, 1), 197.0f);
  EXPECT_FLOAT_EQ(sphere_at(g1, 0).z, 2951.0f - 100.0f);
  EXPECT_FLOAT_EQ(sphere_at(g1, 1).z, 2951.0f + 97.0f + 100.0f);
  // Gate 0 began on frame 30 of gate 1's slide and has 60 + 1 = 61 frames behind it. Another 31
  // make 92, enough for a slide of 91.
  both(g1, g0, 31);
  EXPECT_EQ(g0->state, 2);
  EXPECT_FLOAT_EQ(jz(g0, 0), -100.0f);
  EXPECT_FLOAT_EQ(jz(g0, 1), 197.0f);

  // Closing: gate 0 on 3076, and gate 1 follows through 3077 on frame 30 of gate 0's slide.
  game_flag_set(3076);
  both(g0, g1, 1);
  EXPECT_EQ(g0->state, 3);
  both(g0, g1, 29);
  EXPECT_FALSE(game_flag_test(3077));
  f = both(g0, g1, 1);
  EXPECT_TRUE(has(f[0].flags_set, 3077));
  both(g0, g1, 61);
  EXPECT_EQ(g0->state, 4);
  // Closing isn't snapped: 91 steps of 1.0777777 make 98.08, so the leaf stops at -1.92 and not at
  // 0.
  EXPECT_NEAR(jz(g0, 0), -100.0f + 91 * 1.0777777f, 1e-3f);
  EXPECT_EQ(g1->state, 3);
}

// The leaves stand still for 61 frames, then turn for 129 at 8 a frame: 129 x 8 = 1032, slightly
// over a quarter of the 4096 in a full turn. The second leaf mirrors the first, with its negative
// angle kept as 4096 - 1032 = 3064.
TEST_F(FinalStage, SwingingGateWaitsThenTurnsItsLeavesAndStopsBlocking) {
  GameObject* o = place(six(0x99), test_model(1, 2));
  ASSERT_NE(o, nullptr);
  step(o, 2);
  game_flag_set(3073);
  step(o, 1);
  std::vector<FrameRecord> f = step(o, 61);
  EXPECT_EQ(f[59].state, 1);
  EXPECT_EQ(f[60].state, 2);
  EXPECT_EQ(yaw(o, 0), 0);
  f = step(o, 129);
  EXPECT_EQ(f[127].state, 2);
  EXPECT_EQ(f[128].state, 3);
  EXPECT_EQ(yaw(o, 0), 1032);
  EXPECT_EQ(yaw(o, 1), 4096 - 1032);
  // Bit 0x1 is set once the leaves are open, and the closing turn brings the angles back to 0
  // without clearing it.
  EXPECT_NE(o->sphere_flags & 0x1u, 0u);
  game_flag_set(3076);
  step(o, 1 + 129);
  EXPECT_EQ(o->state, 5);
  EXPECT_EQ(yaw(o, 0), 0);
  EXPECT_NE(o->sphere_flags & 0x1u, 0u) << "the leaves stay open to pass";
}

// Area 0xd03's lift carries the swinging gate: its spheres ride with it.
TEST_F(FinalStage, GateSpheresRideWithTheGateWhenALiftCarriesIt) {
  GameObject* o = place(six(0x99), test_model(1, 2));
  ASSERT_NE(o, nullptr);
  step(o, 2);
  // The gate is moved by hand after its first frames, so spheres placed just once at the start
  // would stay behind and fail here.
  o->position.y += 500.0f;
  o->position.x += 20.0f;
  step(o, 1);
  EXPECT_FLOAT_EQ(sphere_at(o, 0).y, o->position.y);
  EXPECT_FLOAT_EQ(sphere_at(o, 1).x, o->position.x + 60.0f);
}

// The slide moves the spheres along the gate's own x axis: a gate turned a quarter moves them
// in z.
TEST_F(FinalStage, SlidingGateMovesItsSpheresAlongItsOwnAxis) {
  sotest::KindCase c = six(0x98);
  c.yaw = 1024;
  c.position = Vec4{1000.0f, 0.0f, 2000.0f, 1.0f};
  GameObject* o = place(c, test_model(1, 2));
  ASSERT_NE(o, nullptr);
  step(o, 2);
  const Vec4 before = sphere_at(o, 0);
  EXPECT_NEAR(std::fabs(before.z - 2000.0f), 50.0f, 1e-3f);
  game_flag_set(3073);
  std::vector<FrameRecord> f = step(o, 1);
  EXPECT_TRUE(has_sound(f[0], 0x9806));
  f = step(o, 61);
  EXPECT_EQ(f[60].state, 2);
  // 61 frames of 1.7666667 make 107.77. The joints move by that along the gate's own x, one each
  // way, while sphere 0 goes from 50 to 157.77 from the middle in world z. The absolute values
  // leave open which way the quarter turn points.
  const float travel = 61 * 1.7666667f;
  EXPECT_NEAR(jt(o, 0).x, -travel, 1e-3f);
  EXPECT_NEAR(jt(o, 1).x, travel, 1e-3f);
  const Vec4 after = sphere_at(o, 0);
  EXPECT_NEAR(after.x, before.x, 1e-3f);
  EXPECT_NEAR(std::fabs(after.z - before.z), travel, 1e-3f);
  EXPECT_NEAR(std::fabs(after.z - 2000.0f), 50.0f + travel, 1e-3f) << "outwards";
  game_flag_set(3076);
  step(o, 1 + 61 + 61);
  EXPECT_EQ(o->state, 5);
  EXPECT_NEAR(jt(o, 0).x, 0.0f, 1e-3f);
  EXPECT_NEAR(sphere_at(o, 0).z, before.z, 1e-3f);
}

TEST_F(FinalStage, LiftGateOpensOn3073AndSnapsOpenAfter181Frames) {
  GameObject* o = place(six(0xa5), test_model(1, 2));
  ASSERT_NE(o, nullptr);
  std::vector<FrameRecord> f = step(o, 3);
  EXPECT_EQ(f[2].state, 1);
  game_flag_set(3072);
  step(o, 1);
  EXPECT_EQ(o->state, 2);
  game_flag_set(3073);
  step(o, 1);
  EXPECT_EQ(o->state, 3);
  f = step(o, 181);
  EXPECT_EQ(f[179].state, 3);
  // 180 steps of 0.5555556 already reach -100 and a 181st would give -100.56, so the last frame
  // sets the rest value instead. The joint is read after all 181 frames, not at f[179].
  EXPECT_NEAR(jz(o, 0), -180 * 0.5555556f, 1e-3f);
  EXPECT_EQ(f[180].state, 4);
  EXPECT_FLOAT_EQ(jz(o, 0), -100.0f);
  EXPECT_FLOAT_EQ(jz(o, 1), 197.0f);
  EXPECT_EQ(o->sphere_flags & 0x1u, 0u);
  game_flag_set(3074);
  step(o, 1);
  EXPECT_NE(o->sphere_flags & 0x1u, 0u);
  game_flag_set(3076);
  game_flag_set(3077);
  // The 93 frames hold 91 slide steps, so two pass without motion. 91 x 1.1111112 = 101.11 carries
  // the leaf 1.11 past 0, and it stays there.
  f = step(o, 2 + 91);
  EXPECT_EQ(f[91].state, 6);
  EXPECT_EQ(f[92].state, 15);
  EXPECT_NEAR(jz(o, 0), -100.0f + 91 * 1.1111112f, 1e-3f);
}

// Flag 551 (the lift gate passed before) puts it on its second course: 3078 at once, and the
// late slide of 121 frames.
TEST_F(FinalStage, LiftGatePassedBeforeTakesItsLateCourse) {
  game_flag_set(551);
  GameObject* o = place(six(0xa5), test_model(1, 2));
  ASSERT_NE(o, nullptr);
  std::vector<FrameRecord> f = step(o, 1);
  EXPECT_TRUE(has(f[0].flags_set, 3078));
  EXPECT_EQ(f[0].state, 7);
  step(o, 2);
  EXPECT_EQ(o->state, 8);
  game_flag_set(3072);
  step(o, 1);
  EXPECT_EQ(o->state, 9);
  game_flag_set(3073);
  f = step(o, 1);
  EXPECT_TRUE(has_sound(f[0], 0x1406080f));
  EXPECT_EQ(f[0].state, 10);
  f = step(o, 121);
  EXPECT_EQ(f[119].state, 10);
  EXPECT_NEAR(jz(o, 0), -100.0f, 1e-3f);
  EXPECT_EQ(f[120].state, 4);
}

// ---- The collapsing wall ----

TEST_F(FinalStage, CollapsingWallDropsItsPiecesSetsItsFlagFadesAndLeavesRubble) {
  GameObject* o = place(six(0x9a), test_model(17, 17));
  ASSERT_NE(o, nullptr);
  step(o, 2);
  // Part 0 is the intact wall, part 1 the rubble, and parts 2 to 16 are the falling pieces.
  EXPECT_EQ(shown_parts(o), std::vector<uint32_t>{0});
  game_flag_set(3076);
  std::vector<FrameRecord> f = step(o, 2);
  EXPECT_EQ(f[1].state, 2);
  EXPECT_TRUE(hidden(o, 0));
  EXPECT_TRUE(hidden(o, 1));
  for (uint32_t p = 2; p < 17; ++p) EXPECT_FALSE(hidden(o, p)) << p;
  f = step(o, 28);
  EXPECT_EQ(f[27].state, 2);
  EXPECT_FALSE(game_flag_test(788));
  // Each piece falls a little more every frame: after 28 frames by 0.8 x (1 + ... + 28).
  for (uint32_t j = 2; j < 17; ++j) EXPECT_NEAR(jt(o, j).y, -0.8f * 406, 1e-2f) << j;
  EXPECT_EQ(jt(o, 0).y, 0.0f) << "the intact wall's joint stays";
  f = step(o, 1);
  EXPECT_EQ(f[0].state, 3);
  EXPECT_TRUE(has(f[0].flags_set, 788));
  // Landing goes by the frame count and sets a fixed depth: a 29th step would only give 0.8 x 435
  // = 348, not 370.
  for (uint32_t j = 2; j < 17; ++j) EXPECT_FLOAT_EQ(jt(o, j).y, -370.0f) << j;
  // 24 frames of waiting, then the fade runs its fix from 64 down to 0.
  f = step(o, 24 + 65);
  // Counting from 64 down to 0 takes 65 frames, so f[88] is the first in state 4. The parts are
  // read one frame later.
  EXPECT_EQ(f[24 + 63].state, 3);
  EXPECT_EQ(f[24 + 64].state, 4);
  step(o, 1);
  EXPECT_EQ(shown_parts(o), std::vector<uint32_t>{1});
}

TEST_F(FinalStage, CollapsingWallSeenAgainShowsOnlyItsRubble) {
  game_flag_set(788);
  GameObject* o = place(six(0x9a), test_model(17, 17));
  ASSERT_NE(o, nullptr);
  std::vector<FrameRecord> f = step(o, 1);
  EXPECT_EQ(f[0].state, 4);
  EXPECT_EQ(shown_parts(o), std::vector<uint32_t>{1});
  game_flag_set(3076);
  step(o, 5);
  EXPECT_EQ(o->state, 4);
  EXPECT_EQ(shown_parts(o), std::vector<uint32_t>{1});
}

// ---- The bridge ----

TEST_F(FinalStage, BridgeLowersItsSectionsInTurnInArea0xd03) {
  g_AreaState.area = 0xd03;
  GameObject* o = place(six(0x9b), test_model(3, 3));
  ASSERT_NE(o, nullptr);
  step(o, 2);
  EXPECT_EQ(o->angles.z, 0x11c);
  game_flag_set(3077);
  step(o, 1);
  EXPECT_EQ(o->state, 1);
  std::vector<FrameRecord> f = step(o, 30);
  EXPECT_EQ(f[28].state, 1);
  EXPECT_EQ(f[29].state, 2);
  EXPECT_NEAR(jt(o, 1).y, -30 * 2.9166667f, 1e-3f);
  EXPECT_EQ(jt(o, 1).z, 0.0f);
  f = step(o, 30);
  EXPECT_EQ(f[29].state, 4);
  EXPECT_NEAR(jt(o, 2).y, -30 * 2.95f, 1e-3f);
  EXPECT_NEAR(jt(o, 2).x, 30 * 0.05f, 1e-3f);
}

TEST_F(FinalStage, SkippingTheEventPutsTheBridgeStraightIntoItsLoweredPose) {
  // Both status values must cause the same jump. progress_init clears the 3077 of the first pass,
  // which would otherwise start the second bridge too early.
  for (uint8_t run : {3, 4}) {
    progress_init();
    g_AreaState.area = 0xd03;
    GameObject* o = place(six(0x9b), test_model(3, 3));
    ASSERT_NE(o, nullptr);
    step(o, 2);
    game_flag_set(3077);
    progress().script_status = run;
    const std::vector<FrameRecord> f = step(o, 1);
    EXPECT_EQ(f[0].state, 3) << int(run);
    EXPECT_FLOAT_EQ(jt(o, 1).y, -99.0f);
    EXPECT_FLOAT_EQ(jt(o, 2).y, -88.5f);
    EXPECT_EQ(jt(o, 2).z, 0.0f);
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

TEST_F(FinalStage, BridgeOutsideArea0xd03StandsInItsOwnPose) {
  g_AreaState.area = 0xd02;
  GameObject* o = place(six(0x9b), test_model(3, 3));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  game_flag_set(3077);
  // The flag and the skip status are both given, and either moves the bridge in area 0xd03. Here
  // the area alone keeps it in state 0.
  progress().script_status = 3;
  step(o, 40);
  EXPECT_EQ(o->state, 0);
  EXPECT_EQ(o->angles.x, 0xefb);
  EXPECT_EQ(o->angles.y, 0x638);
  EXPECT_EQ(o->angles.z, 0xe89);
  EXPECT_FLOAT_EQ(jt(o, 1).y, 0.0f);
}

}  // namespace
