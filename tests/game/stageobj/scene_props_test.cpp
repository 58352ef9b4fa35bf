/*
 * Drives single pieces of scenery through their states and compares what each frame leaves behind.
 * A test places an object with six(), sets the story flags, panel selection, player position or
 * event frame that the object watches, and then steps it. The returned FrameRecords give state,
 * angles, position and sounds for each frame, while joints, collision spheres and material words
 * are read from the live object. The first step after placement often does setup, so several tests
 * take it before changing any input. Frame indices count from the start of the latest step() call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "class/c_model.h"
#include "class/c_model_ops_words.h"
#include "class/c_sequence.h"
#include "game/flow/progress.h"
#include "game/puzzle/puzzle_record.h"
#include "game/record/game_record.h"
#include "game/stageobj/kind_ops.h"
#include "scenery_cases.h"
#include "stageobj_world.h"

namespace {

using sotest::FrameRecord;
using sotest::KindCase;
using sotest::six;
using sotest::StageObjWorld;
using sotest::test_model;

// Scans the sounds recorded for one frame, so a caller can pin a sound to the exact frame on which
// it starts.
bool sounded(const FrameRecord& f, uint32_t id) {
  for (const auto& s : f.sounds)
    if (s.id == id) return true;
  return false;
}
bool visible(const FrameRecord& f) { return (f.flags & kObjVisible) != 0; }

// The panel selection is a global shared by the panels, so the fixture zeroes it before and after
// each test. A selection left behind would turn panels in a later one.
class FlipPanels : public StageObjWorld {
 protected:
  void SetUp() override {
    StageObjWorld::SetUp();
    puzzle_panel_select() = 0;
  }
  void TearDown() override {
    puzzle_panel_select() = 0;
    StageObjWorld::TearDown();
  }
};

// The selected panel turns a quarter in 32 frames and stays turned whatever panel is selected
// next; it turns back by 0x60 a frame once the selection is 0. Another panel stays flat.
TEST_F(FlipPanels, SelectedPanelTurnsOverAndBackOnlyWhenTheSelectionClears) {
  // A panel answers to its number plus one, as 0 means that nothing is selected. Number 1
  // therefore turns on selection 2, and number 2 would need 3.
  GameObject* panel = place(six(0x5c, 1), test_model(1, 1));
  GameObject* other = place(six(0x5c, 2), test_model(1, 1));
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(other, nullptr);
  std::vector<FrameRecord> f = step(panel, 2);
  EXPECT_FALSE(visible(f[1]));
  // The first frames scale joint 0 by two along x and y, even while the panel is still hidden.
  EXPECT_FLOAT_EQ(model_joint(panel->model.get(), 0)->local.row[0].x, 2.0f);
  EXPECT_FLOAT_EQ(model_joint(panel->model.get(), 0)->local.row[1].y, 2.0f);
  game_flag_set(4);
  puzzle_panel_select() = 2;
  // The frame that notices the selection changes the state and plays the sound but does not turn
  // the panel yet.
  f = step(panel, 1);
  EXPECT_TRUE(visible(f[0]));
  EXPECT_EQ(f[0].state, 1);
  EXPECT_TRUE(sounded(f[0], 0x206));
  f = step(panel, 32);
  EXPECT_EQ(f[30].state, 1);
  // 31 turns of 32 give -992, and the 32nd reaches -1024, a quarter of the 4096 units in a full
  // circle. State 2 begins on that same frame.
  EXPECT_EQ(f[30].angles.x, -992);
  EXPECT_EQ(f[31].state, 2);
  EXPECT_EQ(f[31].angles.x, -1024);
  step(other, 40);
  EXPECT_EQ(other->state, 0);
  EXPECT_EQ(other->angles.x, 0);
  // Selecting a different panel must not turn this one back, so it stays in state 2 until the
  // selection is 0.
  puzzle_panel_select() = 3;
  f = step(panel, 5);
  EXPECT_EQ(f[4].state, 2);
  puzzle_panel_select() = 0;
  f = step(panel, 1);
  EXPECT_EQ(f[0].state, 3);
  EXPECT_TRUE(sounded(f[0], 0x1000206));
  f = step(panel, 11);
  // Ten frames of 96 bring -1024 up to -64. The eleventh would overshoot to 32, so the angle is
  // held at 0 and the state returns to 0 with it.
  EXPECT_EQ(f[9].angles.x, -64);
  EXPECT_EQ(f[10].angles.x, 0);
  EXPECT_EQ(f[10].state, 0);
}

TEST_F(FlipPanels, PanelsHideAndHoldWhileThePuzzleFlagIsClear) {
  GameObject* panel = place(six(0x5c, 0), test_model(1, 1));
  ASSERT_NE(panel, nullptr);
  game_flag_set(4);
  puzzle_panel_select() = 1;
  // Stops partway through the turn: one frame to start and nine turns of 32 leave the angle near
  // -288. Clearing the flag must then freeze both angle and state instead of resetting them.
  step(panel, 10);
  game_flag_clear(4);
  std::vector<FrameRecord> f = step(panel, 5);
  EXPECT_FALSE(visible(f[4]));
  EXPECT_EQ(f[4].angles.x, f[0].angles.x);
  EXPECT_EQ(f[4].state, 1);
}

// Number 0 sinks for the player's z in (3595, 3800), number 1 in (3400, 3605): both on the
// overlap, neither on an open end.
TEST_F(StageObjWorld, FloatsSinkWhileThePlayerStandsOnTheirBand) {
  // 3600 lies in both bands and sinks both floats. 3605 is the open upper end of number 1's band
  // and lies inside number 0's, so it separates the two.
  struct Case {
    float z;
    bool sinks[2];
  } cases[] = {{3500, {false, true}},  {3600, {true, true}},   {3700, {true, false}},
               {3800, {false, false}}, {3400, {false, false}}, {3605, {true, false}}};
  for (const Case& c : cases) {
    for (uint8_t n = 0; n < 2; ++n) {
      KindCase k = six(0x5f, n);
      k.position.y = 960.0f;
      GameObject* o = place(k, test_model(1, 1));
      ASSERT_NE(o, nullptr);
      game_player().position.z = c.z;
      const std::vector<FrameRecord> f = step(o, 2);
      // The first of the two frames does not move the float, so one unit of sinking, from 960 to
      // 959, is all that can show here.
      EXPECT_FLOAT_EQ(f[1].position.y, c.sinks[n] ? 959.0f : 960.0f) << c.z << " " << int(n);
      EXPECT_EQ(sounded(f[1], 0x5f06), c.sinks[n]) << c.z << " " << int(n);
      // The float is removed before the next placement, so each case starts from a fresh object at
      // 960.
      obj_destroy(o);
      obj_remove_marked_all();
    }
  }
}

// It sinks by 1 to 950 with one sound as it starts, then rises by 0.5 back to 960.
TEST_F(StageObjWorld, FloatSinksToItsBottomAndRisesBack) {
  KindCase k = six(0x5f, 0);
  k.position.y = 960.0f;
  GameObject* o = place(k, test_model(1, 1));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  // Setup doubles the joint along z and leaves its height scale at 1.
  EXPECT_FLOAT_EQ(model_joint(o->model.get(), 0)->local.row[2].z, 2.0f);
  EXPECT_FLOAT_EQ(model_joint(o->model.get(), 0)->local.row[1].y, 1.0f);
  game_player().position.z = 3700.0f;
  std::vector<FrameRecord> f = step(o, 12);
  int sounds = 0;
  for (const FrameRecord& r : f) sounds += sounded(r, 0x5f06) ? 1 : 0;
  EXPECT_EQ(sounds, 1);
  // Ten frames of 1 take 960 to 950 at index 9. The two frames after it show that the float stops
  // there although the player still stands on the band.
  EXPECT_FLOAT_EQ(f[9].position.y, 950.0f);
  EXPECT_FLOAT_EQ(f[11].position.y, 950.0f);
  game_player().position.z = 0.0f;
  f = step(o, 21);
  EXPECT_FLOAT_EQ(f[0].position.y, 950.5f);
  // The 10 units back up take 20 frames of 0.5, so index 19 reaches 960 and index 20 shows it
  // holding.
  EXPECT_FLOAT_EQ(f[19].position.y, 960.0f);
  EXPECT_FLOAT_EQ(f[20].position.y, 960.0f);
}

TEST_F(StageObjWorld, BlockerLetsThingsPassFrom3081UntilThe3080Clears) {
  GameObject* o = place(six(0x94), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  EXPECT_EQ(o->sphere_count, 1);
  // Bit 0 of the sphere flags is the one that lets things pass. The mask includes it, so 0x44 also
  // proves that the blocker starts solid.
  EXPECT_EQ(o->sphere_flags & 0x47, 0x44u);
  game_flag_set(3080);
  game_flag_set(3081);
  step(o, 1);
  EXPECT_EQ(o->sphere_flags & 1, 1u);
  // With 3080 still set, clearing 3081 alone must change nothing. The blocker turns solid again
  // when 3080 goes.
  game_flag_clear(3081);
  step(o, 3);
  EXPECT_EQ(o->sphere_flags & 1, 1u);
  game_flag_clear(3080);
  step(o, 1);
  EXPECT_EQ(o->sphere_flags & 1, 0u);
  EXPECT_EQ(o->state, 0);
  // 3079 ends the blocker and takes its sphere away on the same frame, so nothing invisible is
  // left standing in the way.
  game_flag_set(3079);
  const std::vector<FrameRecord> f = step(o, 1);
  EXPECT_EQ(f[0].routine, kRoutineEnd);
  EXPECT_EQ(o->sphere_count, 0);
}

// Shown on 3074, motion 0 from frame 60, motion 1 from 211, solid once it ends; 3075 jumps to
// the end at once.
TEST_F(StageObjWorld, RisingMechanismFollowsTheControllersFrames) {
  GameObject* o = place(six(0x9c), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  EXPECT_TRUE(o->model.get()->flags & kModelFlagHidden);
  EXPECT_EQ(o->sphere_flags & 0x47, 0x45u);
  // Frame 59 is one short of the first motion. It shows that the mechanism waits for 3074 first,
  // and then, once shown, stays in state 1 until frame 60.
  progress().event_frame = 59;
  std::vector<FrameRecord> f = step(o, 2);
  EXPECT_EQ(f[1].state, 0);
  game_flag_set(3074);
  f = step(o, 2);
  EXPECT_EQ(f[0].state, 1);
  EXPECT_FALSE(o->model.get()->flags & kModelFlagHidden);
  EXPECT_EQ(f[1].state, 1);
  progress().event_frame = 60;
  f = step(o, 2);
  EXPECT_EQ(f[0].state, 2);
  EXPECT_EQ(f[1].state, 2);
  progress().event_frame = 211;
  f = step(o, 1);
  EXPECT_EQ(f[0].state, 3);
  // Set while the second motion has just begun, so state 255 and the cleared pass bit must come
  // from the flag and not from the motion running out.
  game_flag_set(3075);
  f = step(o, 1);
  EXPECT_EQ(f[0].state, 255);
  EXPECT_EQ(o->sphere_flags & 1, 0u);
}

TEST_F(StageObjWorld, RisingMechanismTakesItsEndPoseOn3075BeforeItRose) {
  GameObject* o = place(six(0x9c), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  // 3074 was never set here, so the jump to the end has to work from state 0 as well.
  game_flag_set(3075);
  const std::vector<FrameRecord> f = step(o, 1);
  EXPECT_EQ(f[0].state, 255);
  EXPECT_EQ(o->sphere_flags & 1, 0u);
}

TEST_F(StageObjWorld, WheelsTurnJointOneBy16AndJointTwoBy8) {
  Model* m = test_model(1, 3);
  // Starts just short of a full turn to test the wrap. The first of the four frames does not turn,
  // so 4088 + 3 * 16 = 4136, which wraps at 4096 to 40, or 0x28. Joint 2 gets 3 * 8 = 24.
  model_joint(m, 1)->angles[2] = 0xff8;
  GameObject* o = place(six(0xb3), m);
  ASSERT_NE(o, nullptr);
  step(o, 4);
  EXPECT_EQ(model_joint(m, 1)->angles[2], 0x28);
  EXPECT_EQ(model_joint(m, 2)->angles[2], 24);
  EXPECT_EQ(model_joint(m, 0)->angles[2], 0);
  // The rotation row follows the angle: 24 of 4096 about z.
  EXPECT_NEAR(std::fabs(model_joint(m, 2)->local.row[0].y), std::sin(24 * 2 * 3.14159265f / 4096),
              1e-4f);
}

TEST_F(StageObjWorld, PropIsRemovedByTheFlagItsPlacementNames) {
  KindCase k = six(0xb4);
  k.keys[0] = 2333;
  game_flag_set(2333);
  GameObject* gone = place(k, test_model(1, 1));
  ASSERT_NE(gone, nullptr);
  EXPECT_EQ(step(gone, 1)[0].routine, kRoutineEnd);
  game_flag_clear(2333);
  // The first prop must be out of the object list before the same placement is used again with the
  // flag clear.
  obj_destroy(gone);
  obj_remove_marked_all();
  GameObject* o = place(k, test_model(1, 1));
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(step(o, 3)[2].routine, kRoutineMain);
  game_flag_set(2333);
  EXPECT_EQ(step(o, 1)[0].routine, kRoutineEnd);
}

TEST_F(StageObjWorld, LampTakesTheColourOfItsNumber) {
  // Numbers 1 to 3 have a colour of their own. 0 and 4 lie just outside that range and must leave
  // the model's 7, 8, 9 alone.
  struct Case {
    uint8_t number;
    float rgb[3];
  } cases[] = {{1, {110, 130, 160}},
               {2, {65, 80, 100}},
               {3, {80, 114, 140}},
               {0, {7, 8, 9}},
               {4, {7, 8, 9}}};
  for (const Case& c : cases) {
    Model* m = test_model(1, 1);
    const float mine[3] = {7, 8, 9};
    uint32_t* words = model_part(m, 0)->material_packet;
    // The packet is an array of 32-bit words that holds floats here, so the colour is copied in
    // and out as bytes instead of being converted.
    std::memcpy(words + model_ops::kColourWord, mine, sizeof mine);
    GameObject* o = place(six(0xb6, c.number), m);
    ASSERT_NE(o, nullptr);
    step(o, 1);
    float got[3];
    std::memcpy(got, words + model_ops::kColourWord, sizeof got);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(got[i], c.rgb[i]) << int(c.number);
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

TEST_F(StageObjWorld, FacePropPosesItsFacesOutOfViewEveryFrame) {
  GameObject* o = place(six(0x9d), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  SequencePlayer* p = o->sequence.get();
  ASSERT_NE(p, nullptr);
  p->visibility_test = 1;
  step(o, 1);
  EXPECT_EQ(p->visibility_test, 0u);
  p->visibility_test = 1;
  const KindOpsRecord& row = StageObjKindTable[1][0x9d];
  // Calls the kind's post routine directly from its table row, without a step, to show that this
  // routine clears the setting by itself.
  kind_routine_fn(row.post)(o);
  EXPECT_EQ(p->visibility_test, 0u);
}

}  // namespace
