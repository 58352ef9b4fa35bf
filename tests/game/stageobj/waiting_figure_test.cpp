/*
 * Runs the object of kind 0xf3 frame by frame and checks when it becomes visible, which game flags
 * it sets and where it stands. Each test has the fixture place the object for one area, puts the
 * player at a spot in a given state, then steps the object and reads its state, flags and
 * position. The area decides the outcome: 0x501 and 0x306 each have their own position and flag,
 * while in 0x305 the object stays hidden.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"
#include "sdk/vu0_math.h"
#include "stageobj_world.h"

namespace {

using sotest::FrameRecord;
using sotest::KindCase;
using sotest::StageObjWorld;
using sotest::test_model;

constexpr uint8_t kStandingStill = 7;  // the player state of class 2
constexpr uint8_t kIdle = 0;

class FigureTest : public StageObjWorld {
 protected:
  GameObject* figure(uint16_t area) {
    // The area must be set before the object's first step below, which already picks position and
    // visibility by it.
    g_AreaState.area = area;
    KindCase c;
    c.kind = 0xf3;
    c.position = Vec4{100.0f, 200.0f, 300.0f, 1.0f};
    GameObject* o = place(c, test_model(1, 1));
    if (o != nullptr) step(o, 1);
    return o;
  }
  static void player(float x, float z, uint8_t state) {
    CharacterObject& p = game_player();
    p.position = Vec4{x, 0.0f, z, 1.0f};
    p.state = state;
  }
  // Everything lies in view, or nothing does.
  static void view(bool all) {
    Vu0ClipPlaneMatrix = Mat4{};
    // The other rows are zero, so a point transforms to this row wherever it lies, and the sign of
    // x alone decides the clip result.
    Vu0ClipPlaneMatrix.row[3] = Vec4{all ? -1e9f : 1e9f, -1e9f, -1e9f, -1e9f};
  }
  void TearDown() override {
    // Player state and clip matrix are globals, so they are reset here or the next test would
    // inherit them.
    game_player().state = 0;
    Vu0ClipPlaneMatrix = Mat4{};
    StageObjWorld::TearDown();
  }
};

TEST_F(FigureTest, ShowsAfterMoreThan900StillFramesInsideTheRegion) {
  GameObject* o = figure(0x501);
  ASSERT_NE(o, nullptr);
  EXPECT_FLOAT_EQ(o->position.x, 5809.3f);
  EXPECT_EQ(o->angles.y, 3076);
  EXPECT_FLOAT_EQ(o->scale.x, 0.5f);
  EXPECT_EQ(o->flags & kObjVisible, 0);
  player(6200.0f, 5650.0f, kStandingStill);
  step(o, 1);  // starts waiting
  std::vector<FrameRecord> f = step(o, 900);
  EXPECT_EQ(f.back().state, 1);
  EXPECT_EQ(f.back().flags & kObjVisible, 0);
  EXPECT_FALSE(game_flag_test(565));
  f = step(o, 1);
  EXPECT_EQ(f[0].state, 2);
  EXPECT_NE(f[0].flags & kObjVisible, 0);
  EXPECT_EQ(f[0].flags_set, std::vector<uint32_t>{565});
}

// A step out of the region or any state class but 2 restarts the count; a point on an edge
// counts as inside.
TEST_F(FigureTest, CountRestartsOnAStepOutOrAnotherStateClass) {
  struct Break {
    float x, z;
    uint8_t state;
  };
  // The first break leaves the region by x, 6300 against the corner's 6288.23; the second stays
  // inside but changes the state.
  for (const Break& b : {Break{6300.0f, 5650.0f, kStandingStill}, Break{6200.0f, 5650.0f, kIdle}}) {
    GameObject* o = figure(0x501);
    ASSERT_NE(o, nullptr);
    player(6288.23f, 5602.3f, kStandingStill);  // the region's corner
    step(o, 1 + 500);
    player(b.x, b.z, b.state);
    step(o, 1);
    player(6118.23f, 5650.0f, kStandingStill);  // on the region's west edge
    // Had the 500 earlier frames still counted, the figure would show about 401 frames into this
    // run.
    std::vector<FrameRecord> f = step(o, 900);
    EXPECT_EQ(f.back().state, 1) << b.x << " " << int(b.state);
    EXPECT_EQ(step(o, 1)[0].state, 2);
    // The flag outlives the object, so it is cleared before the next pass places a new one.
    game_flag_clear(565);
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

TEST_F(FigureTest, GroundEffectOnceAndOnlyInView) {
  item_add(1, 404, 1);
  ASSERT_GT(item_count(1, 404), 0);
  GameObject* o = figure(0x501);
  ASSERT_NE(o, nullptr);
  player(6200.0f, 5650.0f, kStandingStill);
  // 902 is one step to start waiting, 900 still frames and the one that shows the figure.
  step(o, 902);
  EXPECT_TRUE(game_flag_test(566));
  view(false);
  step(o, 5);
  EXPECT_FALSE(game_flag_test(567));
  view(true);
  std::vector<FrameRecord> f = step(o, 3);
  EXPECT_EQ(f[0].flags_set, std::vector<uint32_t>{567});
  EXPECT_TRUE(f[1].flags_set.empty());
  item_remove(1, 404);
}

TEST_F(FigureTest, NoItemHeldNoGroundEffect) {
  GameObject* o = figure(0x501);
  ASSERT_NE(o, nullptr);
  player(6200.0f, 5650.0f, kStandingStill);
  view(true);
  step(o, 905);
  EXPECT_TRUE(game_flag_test(565));
  EXPECT_FALSE(game_flag_test(566));
  EXPECT_FALSE(game_flag_test(567));
}

TEST_F(FigureTest, RisesTo1586AfterShowingIn306) {
  GameObject* o = figure(0x306);
  ASSERT_NE(o, nullptr);
  EXPECT_FLOAT_EQ(o->position.y, 1424.0f);
  player(2000.0f, 2300.0f, kStandingStill);
  step(o, 902);
  EXPECT_TRUE(game_flag_test(564));
  EXPECT_EQ(o->sub_state, 0);
  // The climb is 162 units at about 0.03 a step, roughly 5400 steps, so 6000 lets it finish.
  std::vector<FrameRecord> f = step(o, 6000);
  EXPECT_NEAR(f[0].position.y, 1424.03f, 1e-3);
  EXPECT_EQ(o->sub_state, 1);
  EXPECT_GT(o->position.y, 1586.0f);
  EXPECT_LT(o->position.y, 1586.1f);
}

TEST_F(FigureTest, ShownAt306LoadSitsAtItsHeightAndDoesNotRise) {
  // Set before the object is placed, since its first step reads the flag.
  game_flag_set(564);
  GameObject* o = figure(0x306);
  ASSERT_NE(o, nullptr);
  EXPECT_FLOAT_EQ(o->position.y, 1586.0f);
  EXPECT_EQ(o->sub_state, 1);
  EXPECT_NE(o->flags & kObjVisible, 0);
  step(o, 100);
  EXPECT_FLOAT_EQ(o->position.y, 1586.0f);
}

TEST_F(FigureTest, ElsewhereItKeepsItsPlaceAndNeverCounts) {
  GameObject* o = figure(0x305);
  ASSERT_NE(o, nullptr);
  player(6200.0f, 5650.0f, kStandingStill);
  // Longer than the 902 steps that suffice in 0x501 with the same player.
  step(o, 1000);
  EXPECT_FLOAT_EQ(o->position.x, 100.0f);
  EXPECT_EQ(o->state, 0);
  EXPECT_EQ(o->flags & kObjVisible, 0);
}

}  // namespace
