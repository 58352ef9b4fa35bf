/*
 * Each test places one stage object by kind number, gives it a test model, steps it frame by frame
 * and compares the returned FrameRecords and the live object with expected states, positions, part
 * flags and sphere flags. The objects are driven from outside through game flags, the area number
 * and the event clock, so a test sets these before the step that should see them. A flag set
 * before place() checks the look an object loads with, while one set between steps checks a live
 * transition. The fixture puts the area and the clock back after each test, then hands over to
 * StageObjWorld's own teardown.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "class/c_model.h"
#include "class/c_motion.h"
#include "game/flow/progress.h"
#include "game/object/collision_sphere.h"
#include "game/stage/area_state.h"
#include "stageobj_world.h"

namespace {

using sotest::FrameRecord;
using sotest::joint_mode;
using sotest::KindCase;
using sotest::StageObjWorld;
using sotest::test_model;
using sotest::typed;

// Y and z are 0 and w is 1; fields not set here keep their KindCase defaults, so a test that needs
// a heading sets yaw on the result.
KindCase prop(uint8_t kind, uint8_t number = 0, float x = 0.0f) {
  KindCase c;
  c.kind = kind;
  c.number = number;
  c.position = Vec4{x, 0.0f, 0.0f, 1.0f};
  return c;
}
// Reads through the model pointer unchecked, so the object must have been placed with a model.
bool hidden(const GameObject* o) { return o->model.get()->flags & kModelFlagHidden; }
bool part_hidden(const GameObject* o, uint32_t p) {
  return model_part(o->model.get(), p)->flags & kPartHidden;
}
void set_clock(uint32_t frame) { progress().event_frame = frame; }

class EventDoorsTest : public StageObjWorld {
 protected:
  // The area and the clock are globals that outlive the object, so a value left behind would steer
  // the next test in the same process.
  void TearDown() override {
    g_AreaState = AreaState{};
    set_clock(0);
    StageObjWorld::TearDown();
  }
};

TEST_F(EventDoorsTest, WingsStandAtTheirPlacesAndOnlyNumberZeroCollides) {
  struct Case {
    uint16_t area;
    uint8_t number;
    uint8_t spheres;
  } cases[] = {{0x307, 0, 1}, {0x306, 0, 2}, {0x306, 1, 0}, {0x307, 2, 0}};
  // The sphere count depends on area and number together: number 0 gets one sphere in 0x307 and
  // two in 0x306, other numbers none.
  for (const Case& c : cases) {
    g_AreaState.area = c.area;
    GameObject* o = place(prop(0x50, c.number), typed(test_model(3, 3)));
    ASSERT_NE(o, nullptr);
    step(o, 1);
    EXPECT_EQ(o->sphere_count, c.spheres) << c.area << int(c.number);
    if (c.spheres == 2) {
      EXPECT_FLOAT_EQ(o->spheres.get()[1].offset.z, 90.0f);
    }
    if (c.spheres) {
      // The mask picks bits 0, 1, 2 and 6; 0x44 means bits 2 and 6 are on and bit 0, which the
      // open wings set, is off.
      EXPECT_EQ(o->sphere_flags & 0x47, 0x44u);
    }
    const ModelJoint* j1 = model_joint(o->model.get(), 1);
    EXPECT_EQ(joint_mode(o->model.get(), 1), 8);
    // With no parent matrix the joint's local translation is its final place, which is why row 3
    // is compared directly.
    EXPECT_EQ(j1->parent_matrix, 0u);
    EXPECT_FLOAT_EQ(j1->local.row[3].z, 762.31f);
    EXPECT_EQ(j1->angles[1], 0);
    // Destroying only marks the object; the removal call clears it out before the next case is
    // placed.
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

TEST_F(EventDoorsTest, WingsOpenedOnAnEarlierVisitStartOpenWithTheirSphereOff) {
  g_AreaState.area = 0x307;
  game_flag_set(340);
  GameObject* o = place(prop(0x50), test_model(3, 3));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  // With 4096 units to a turn, 1024 and 3072 are a quarter turn either way, so the two wings swing
  // in opposite directions.
  EXPECT_EQ(model_joint(o->model.get(), 0)->angles[1], 1024);
  EXPECT_EQ(model_joint(o->model.get(), 1)->angles[1], 3072);
  EXPECT_TRUE(part_hidden(o, 2));
  EXPECT_FALSE(part_hidden(o, 1));
  EXPECT_TRUE(o->sphere_flags & 0x1);
}

TEST_F(EventDoorsTest, WingsSnapOpenOnTheirFlag) {
  GameObject* o = place(prop(0x50), test_model(3, 3));
  ASSERT_NE(o, nullptr);
  // These steps run with the flag clear and show the sphere still on, so the change below can only
  // come from flag 3073.
  step(o, 2);
  EXPECT_FALSE(o->sphere_flags & 0x1);
  game_flag_set(3073);
  const std::vector<FrameRecord> f = step(o, 1);
  EXPECT_EQ(f[0].state, 1);
  EXPECT_TRUE(o->sphere_flags & 0x1);
  const ModelJoint* j0 = model_joint(o->model.get(), 0);
  EXPECT_EQ(j0->angles[1], 1024);
  // The turn of 1024 is a quarter turn about Y: the local x axis now points along -z.
  EXPECT_NEAR(j0->local.row[0].z, -1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(j0->local.row[3].x, 2004.74f);
}

TEST_F(EventDoorsTest, HeldWingsFollowTheModelOnceTheEventStarts) {
  GameObject* o = place(prop(0x50), typed(test_model(3, 3)));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  o->flags |= kObjEventHeld;
  step(o, 2);
  const Model* m = o->model.get();
  // Being held is not enough: the joints stay in mode 8 until flag 3072 is set as well.
  EXPECT_EQ(joint_mode(m, 2), 8);
  game_flag_set(3072);
  o->sub_state = 0;  // a fresh hold: its first passive frame
  step(o, 1);
  for (uint32_t j = 0; j < 3; ++j) {
    EXPECT_EQ(joint_mode(m, j), 0) << j;
    EXPECT_EQ(model_joint(m, j)->parent_matrix, emu::to_addr(&m->root)) << j;
    EXPECT_FLOAT_EQ(model_joint(m, j)->local.row[3].x, 0.0f) << j;
  }
}

TEST_F(EventDoorsTest, WallSlidesAtItsClockFramesAndJumpsWhenLate) {
  GameObject* o = place(prop(0x63, 0, 3100.0f), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  ASSERT_EQ(o->sphere_count, 1);
  EXPECT_FLOAT_EQ(o->spheres.get()[0].offset.y, -150.0f);
  set_clock(89);
  EXPECT_EQ(step(o, 1)[0].state, 0);
  set_clock(90);
  std::vector<FrameRecord> f = step(o, 1);
  EXPECT_EQ(f[0].state, 1);
  f = step(o, 4);
  EXPECT_FLOAT_EQ(f[3].position.x, 3098.0f);
  // The wall has slid only to about 3098 by now, so reaching 3015 in one step shows that the
  // second stage sets its start position outright.
  set_clock(292);
  f = step(o, 1);
  EXPECT_EQ(f[0].state, 2);
  EXPECT_FLOAT_EQ(f[0].position.x, 3015.0f);
  // From 3015 to 2790 is 225 units, covered in 450 steps of 0.5, so index 449 is the first record
  // in state 3.
  f = step(o, 450);
  EXPECT_EQ(f[448].state, 2);
  EXPECT_EQ(f[449].state, 3);
  EXPECT_FLOAT_EQ(f[449].position.x, 2790.0f);
  EXPECT_FLOAT_EQ(step(o, 1)[0].position.x, 2790.0f);
}

TEST_F(EventDoorsTest, WallGoesHomeTheFrameItsFlagIsSetWhileSliding) {
  GameObject* o = place(prop(0x63, 0, 3100.0f), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  set_clock(90);
  ASSERT_EQ(step(o, 3)[2].state, 1);
  // The flag takes the wall from state 1 straight to 3, skipping the second slide.
  game_flag_set(3075);
  const std::vector<FrameRecord> f = step(o, 1);
  EXPECT_FLOAT_EQ(f[0].position.x, 2790.0f);
  EXPECT_EQ(f[0].state, 3);
}

TEST_F(EventDoorsTest, WallGoneInTheStoryIsHiddenAndPassable) {
  game_flag_set(463);
  GameObject* o = place(prop(0x63), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  EXPECT_TRUE(hidden(o));
  EXPECT_TRUE(o->sphere_flags & 0x1);
}

MotionControllerLayers* layers(GameObject* o) {
  // The cast is unchecked and passes null through, so callers assert the result first.
  return static_cast<MotionControllerLayers*>(o->motion_links.motion_current.get());
}

TEST_F(EventDoorsTest, MotionDoorRunsOnItsFlagAndBlocksOnlyOnceShut) {
  GameObject* o = place(prop(0x64), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  ASSERT_NE(layers(o), nullptr);
  step(o, 1);
  ASSERT_EQ(o->sphere_count, 1);
  // Same mask as for the wings, but bit 0 is on: this door starts passable.
  EXPECT_EQ(o->sphere_flags & 0x47, 0x45u);
  EXPECT_EQ(motion_get_speed(layers(o), 0), 0);
  game_flag_set(3073);
  std::vector<FrameRecord> f = step(o, 2);
  EXPECT_EQ(f[1].state, 1);
  EXPECT_EQ(motion_get_speed(layers(o), 0), 128);
  EXPECT_TRUE(o->sphere_flags & 0x1);
  game_flag_set(3074);
  f = step(o, 1);
  EXPECT_EQ(f[0].sub_state, 1);
  EXPECT_FALSE(o->sphere_flags & 0x1);
  EXPECT_EQ(motion_get_speed(layers(o), 0), 0);
}

TEST_F(EventDoorsTest, SpinnerTurnsOnlyWhileItsFlagIsSetAndShowsWithItsStoryFlag) {
  GameObject* o = place(prop(0x65), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  std::vector<FrameRecord> f = step(o, 3);
  EXPECT_EQ(f[2].angles.z, 300);
  EXPECT_TRUE(hidden(o));
  game_flag_set(463);
  game_flag_set(3077);
  // The first step gives 300 + 46.022, cut to 346; after 100 steps the angle is 4902, past a full
  // turn of 4096 and not reduced.
  f = step(o, 100);
  EXPECT_FALSE(hidden(o));
  EXPECT_EQ(f[0].angles.z, 346);
  // The angle keeps the float's whole part, so it wraps at 16 bits, not at a turn.
  EXPECT_EQ(f[99].angles.z, int16_t(int32_t(300.0f + 100 * 46.022f)));
  game_flag_clear(3077);
  EXPECT_EQ(step(o, 1)[0].angles.z, f[99].angles.z);
}

TEST_F(EventDoorsTest, LoopingMachineSoundsAtItsTwoMotionFrames) {
  GameObject* o = place(prop(0x70), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  MotionLayer* l = motion_track_layer(layers(o), 0);
  ASSERT_NE(l, nullptr);
  struct Case {
    int32_t frame;
    uint32_t sound;
    float x;
  } cases[] = {{60, 0x1106080f, 880.0f}, {10, 0x1206080f, 1120.0f}, {11, 0, 0.0f}};
  for (const Case& c : cases) {
    // Layer positions carry 8 fraction bits, so frame 60 is stored as 15360. Zero speed keeps the
    // step from moving the layer off the frame under test.
    l->position = c.frame << 8;
    l->speed = 0;
    const std::vector<FrameRecord> f = step(o, 1);
    if (c.sound == 0) {
      EXPECT_TRUE(f[0].sounds.empty()) << c.frame;
      continue;
    }
    ASSERT_EQ(f[0].sounds.size(), 1u) << c.frame;
    EXPECT_EQ(f[0].sounds[0].id, c.sound);
    EXPECT_FLOAT_EQ(f[0].sounds[0].position.x, c.x);
    EXPECT_EQ(f[0].sounds[0].key, emu::to_addr(o));
  }
}

// Parts are indexed from 0, so 225, the highest one checked, is the last.
constexpr uint32_t kSetPieceParts = 226;

TEST_F(EventDoorsTest, SetPieceHangsItsThreeAttachmentsAndShowsItsBeforeLook) {
  GameObject* o = place(prop(0x72), test_model(kSetPieceParts, 1));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  for (uint8_t kind : {0xd8, 0xd9, 0xde}) {
    GameObject* a = obj_find(5, kind, 0);
    ASSERT_NE(a, nullptr) << int(kind);
    EXPECT_EQ(a->owner.get(), o) << int(kind);
  }
  // Parts 209 and 221 belong to the look before the event, 222 and 225 to the one after; 208 is
  // outside both and stays visible.
  EXPECT_FALSE(part_hidden(o, 209));
  EXPECT_FALSE(part_hidden(o, 221));
  EXPECT_TRUE(part_hidden(o, 222));
  EXPECT_TRUE(part_hidden(o, 225));
  EXPECT_FALSE(part_hidden(o, 208));
}

TEST_F(EventDoorsTest, SetPieceGoneInTheStorySitsAtRestFromItsFirstMainStep) {
  game_flag_set(308);
  GameObject* o = place(prop(0x72, 0, 100.0f), test_model(kSetPieceParts, 1));
  ASSERT_NE(o, nullptr);
  const std::vector<FrameRecord> f = step(o, 2);
  EXPECT_TRUE(part_hidden(o, 209));
  EXPECT_FALSE(part_hidden(o, 222));
  EXPECT_EQ(f[1].state, 2);
  // The rest position replaces the placed x of 100.
  EXPECT_FLOAT_EQ(f[1].position.x, 2000.0f);
  EXPECT_FLOAT_EQ(f[1].position.z, -6762.499f);
}

TEST_F(EventDoorsTest, SetPieceMovesOffAlongItsHeadingAfterItsFrameAndComesToRest) {
  KindCase c = prop(0x72);
  c.yaw = 1024;  // a quarter turn: its -z travel goes along -x
  GameObject* o = place(c, test_model(kSetPieceParts, 1));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  set_clock(3429);
  EXPECT_EQ(step(o, 1)[0].state, 0);
  set_clock(3430);
  std::vector<FrameRecord> f = step(o, 1);
  EXPECT_EQ(f[0].state, 1);
  EXPECT_TRUE(part_hidden(o, 209));
  f = step(o, 3);
  // Speeds 1/600, 2/600 and 3/600 along the turned -z.
  EXPECT_NEAR(f[2].position.x, -6.0f / 600.0f, 1e-5f);
  EXPECT_NEAR(f[2].position.z, 0.0f, 1e-5f);
  // With the 3 steps above this makes 1802 moving steps, for a speed of about 3. The last one
  // still moves the object although its state is already 2; the jump to the rest position comes a
  // step later.
  f = step(o, 1799);
  EXPECT_EQ(f[1797].state, 1);
  EXPECT_EQ(f[1798].state, 2);
  // The speed tops out at 5 after 3000 frames, so it never reaches the cap here.
  EXPECT_LT(f[1798].position.x, f[1797].position.x);
  f = step(o, 1);
  EXPECT_FLOAT_EQ(f[0].position.x, 2000.0f);
  EXPECT_FLOAT_EQ(f[0].position.z, -6762.499f);
}

TEST_F(EventDoorsTest, BarShowsOnItsStoryFlagThenSlidesHome) {
  struct Case {
    bool shown_at_load;
    // A bar hidden at load starts 10 units from home, and the extra 50 frames cover that at 0.2
    // each.
    float start_x;
    int frames_to_rest;  // frames after the flag until state 3
  } cases[] = {{true, 4727.0f, 26}, {false, 4737.0f, 27 + 50}};
  for (const Case& c : cases) {
    // The first case leaves flag 2573 set, so the second must clear it before placing its bar.
    if (c.shown_at_load)
      game_flag_set(2573);
    else
      game_flag_clear(2573);
    GameObject* o = place(prop(0x82), test_model(1, 1));
    ASSERT_NE(o, nullptr);
    std::vector<FrameRecord> f = step(o, 2);
    EXPECT_FLOAT_EQ(f[0].position.x, c.start_x);
    EXPECT_EQ(hidden(o), !c.shown_at_load);
    game_flag_set(2573);
    // One step beyond the count records both the last frame of state 2 and the first of state 3.
    f = step(o, c.frames_to_rest + 1);
    EXPECT_FALSE(hidden(o));
    EXPECT_EQ(f[size_t(c.frames_to_rest) - 1].state, 2) << c.shown_at_load;
    EXPECT_EQ(f[size_t(c.frames_to_rest)].state, 3) << c.shown_at_load;
    EXPECT_NEAR(f[size_t(c.frames_to_rest)].position.x, 4727.0f, 0.02f);
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

TEST_F(EventDoorsTest, BarGoesHomeOnTheEventFlagWhileWaiting) {
  game_flag_set(2573);
  GameObject* o = place(prop(0x82, 0, 4737.0f), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  step(o, 5);
  // Moves the bar off its home x, so that ending at 4727 proves the flag sent it there.
  o->position.x = 4735.0f;
  game_flag_set(3075);
  const std::vector<FrameRecord> f = step(o, 1);
  EXPECT_EQ(f[0].state, 3);
  EXPECT_FLOAT_EQ(f[0].position.x, 4727.0f);
}

}  // namespace
