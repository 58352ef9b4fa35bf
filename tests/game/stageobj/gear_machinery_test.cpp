/*
 * Places stage objects on small test models, steps them frame by frame and checks how they answer
 * to story flags. Gears, handles, mechanisms, planks and floats read the flags, while debris
 * follows a source object that the test plants by hand. Results show in the model's joints, in the
 * work area behind extra_work, or in the FrameRecord that step returns for each frame. A flag
 * raised before the first step checks loading after the event; one raised later checks the change
 * itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "class/c_model.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/object/object_manager.h"
#include "game/stageobj/gear_machinery.h"
#include "stageobj_world.h"

namespace {

using sotest::FrameRecord;
using sotest::joint_mode;
using sotest::KindCase;
using sotest::StageObjWorld;
using sotest::test_model;
using sotest::typed;

// Leaves the position at its default; a test that checks world coordinates sets it on the result
// before calling place.
KindCase prop(uint8_t kind, uint8_t number) {
  KindCase c;
  c.kind = kind;
  c.number = number;
  return c;
}
int16_t yaw(const GameObject* o, uint32_t j) { return model_joint(o->model.get(), j)->angles[1]; }

TEST_F(StageObjWorld, GearMachineLoadedAfterItsEventRunsAtFullSpin) {
  struct Case {
    uint8_t number;
    uint32_t flag;
  } cases[] = {{0, 305}, {1, 458}};
  for (const Case& c : cases) {
    // Progress restarts for each pass, because the first pass leaves 3073 raised and the second
    // must see its own object raise it.
    progress_init();
    game_flag_set(c.flag);
    GameObject* o = place(prop(0x49, c.number), test_model(1, 4));
    ASSERT_NE(o, nullptr);
    step(o, 1);
    EXPECT_TRUE(game_flag_test(3073)) << int(c.number);
    // Two steps turn the joints by only one frame's worth, 16, -32 and 16: the first sets up and
    // raises 3073, the second turns.
    step(o, 1);
    EXPECT_EQ(yaw(o, 1), 16);
    EXPECT_EQ(yaw(o, 2), -32);
    EXPECT_EQ(yaw(o, 3), 16);
    GameObject* lamp = obj_find(5, 0x57, 0);
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->owner.get(), o);
    // Both objects go before the next pass, so that obj_find cannot return the first pass's lamp.
    obj_destroy(lamp);
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

TEST_F(StageObjWorld, GearMachineSpinsUpWhileItsFlagIsSet) {
  GameObject* o = place(prop(0x49, 0), test_model(1, 4));
  ASSERT_NE(o, nullptr);
  step(o, 3);
  EXPECT_FALSE(game_flag_test(3073));
  EXPECT_EQ(yaw(o, 2), 0);
  game_flag_set(3073);
  step(o, 1000);
  // Points into the object's own work, so it shows new values after each later step, but only
  // while the object lives.
  const auto* w = reinterpret_cast<const GearWork*>(o->extra_work.get());
  EXPECT_FLOAT_EQ(w->spin[1], -32.0f);  // reached after 800 frames and held
  EXPECT_NEAR(w->spin[0], 16.0f, 1e-3f);
  // Until now spin[0] need only be within 1e-3 of 16; with 3074 up, a single step must leave it at
  // 16 itself.
  game_flag_set(3074);
  step(o, 1);
  EXPECT_FLOAT_EQ(w->spin[0], 16.0f);
}

TEST_F(StageObjWorld, GearLampLightsWithItsMachineAndEndsWithIt) {
  KindCase c = prop(0x49, 0);
  c.position = Vec4{100.0f, 10.0f, 0.0f, 1.0f};
  GameObject* o = place(c, test_model(1, 4));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  GameObject* lamp = obj_find(5, 0x57, 0);
  ASSERT_NE(lamp, nullptr);
  lamp->model = test_model(1, 1);
  step(lamp, 1);
  // The lamp hangs 250 above its machine: 10 + 250 = 260.
  EXPECT_FLOAT_EQ(lamp->position.y, 260.0f);
  const auto* w = reinterpret_cast<const GearLampWork*>(lamp->extra_work.get());
  EXPECT_FLOAT_EQ(w->colour, 0.0f);
  game_flag_set(3073);
  step(o, 5);
  // Four lamp steps take the colour from 0 to 2, and one step with 3074 up then adds 150. The
  // machine steps first because the lamp's yaw is compared with the machine's joint 2.
  step(lamp, 4);
  EXPECT_FLOAT_EQ(w->colour, 2.0f);
  EXPECT_EQ(yaw(lamp, 0), yaw(o, 2));
  game_flag_set(3074);
  step(lamp, 1);
  EXPECT_FLOAT_EQ(w->colour, 152.0f);
  obj_destroy(o);
  obj_remove_marked_all();
  // Destroying the machine leaves the lamp in place; the lamp ends itself on its next step, once
  // its owner is gone.
  EXPECT_EQ(step(lamp, 1)[0].routine, kRoutineEnd);
}

TEST_F(StageObjWorld, HandlesTurnByTheirFlags) {
  GameObject* h0 = place(prop(0x4a, 0), test_model(1, 1));
  GameObject* h1 = place(prop(0x4a, 1), test_model(1, 1));
  ASSERT_NE(h0, nullptr);
  ASSERT_NE(h1, nullptr);
  step(h0, 1);
  EXPECT_EQ(step(h1, 3)[2].angles.z, 0);
  game_flag_set(3076);
  std::vector<FrameRecord> f = step(h1, 10);
  // Ten frames at 8 each give 80. The stop at 384 comes after 48 frames, so the 70 run in total
  // also show that the handle holds there.
  EXPECT_EQ(f[9].angles.z, 80);
  f = step(h1, 60);
  EXPECT_EQ(f[59].angles.z, 384);
  game_flag_set(3074);
  // Unlike the gradual turn under 3076, 3074 puts handle 0 at 3712 within one step.
  EXPECT_EQ(step(h0, 1)[0].angles.z, 3712);
  EXPECT_EQ(step(h1, 1)[0].state, 1);
}

TEST_F(StageObjWorld, HandleLoadedAfterItsEventStartsTurned) {
  game_flag_set(458);
  GameObject* o = place(prop(0x4a, 1), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  // The very first frame must already show 384, with no turn from 0 on the way.
  const std::vector<FrameRecord> f = step(o, 1);
  EXPECT_EQ(f[0].angles.z, 384);
  EXPECT_EQ(f[0].state, 1);
}

// Rest plus the keys before the stop key (a looping table: every key but the jump).
struct Pose {
  float angle[3] = {};
  float move[3] = {};
};
// Sums the same key table that the object plays, so it predicts where the motion ends without
// checking the table's own values. Keys are changes, not absolute poses, and the sum starts from
// 0, which suits models whose joints rest at 0. Joint 1 gives 64 - 32 = 32.
Pose final_pose(uint32_t joint) {
  uint32_t n = 0;
  const MechanismKey* keys = sobj5_4b_keys(joint, &n);
  Pose p;
  // frames carries the stop and jump bits beside the length, hence the masks; n bounds the walk
  // when a table has neither.
  for (uint32_t i = 0; i < n && !(keys[i].frames & kKeyStop); ++i) {
    if (keys[i].frames & kKeyJump) break;
    for (int c = 0; c < 3; ++c) {
      p.angle[c] += keys[i].angle[c];
      p.move[c] += keys[i].move[c];
    }
  }
  return p;
}

TEST_F(StageObjWorld, MechanismStartsOnItsFlagAndSnapsToItsFinalPose) {
  GameObject* o = place(prop(0x4b, 3), test_model(10, 10));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  const Model* m = o->model.get();
  EXPECT_FALSE(model_part(m, 0)->flags & kPartHidden);
  EXPECT_TRUE(model_part(m, 5)->flags & kPartHidden);
  game_flag_set(526);  // another number's flag
  EXPECT_EQ(step(o, 1)[0].state, 0);
  game_flag_set(527);
  EXPECT_EQ(step(o, 1)[0].state, 1);
  // Parts 0 and 5 swap visibility in the same step that starts the motion.
  EXPECT_TRUE(model_part(m, 0)->flags & kPartHidden);
  EXPECT_FALSE(model_part(m, 5)->flags & kPartHidden);
  // Twelve frames into the first key of joint 1: half of its +64.
  step(o, 12);
  EXPECT_NEAR(model_joint(m, 1)->angles[0], 32, 1);
  // Raised in the middle of a key, so the step must skip all remaining motion and land on the
  // final pose.
  game_flag_set(3073);
  EXPECT_EQ(step(o, 1)[0].state, 2);
  for (uint32_t j = 1; j <= 9; ++j) {
    const Pose p = final_pose(j);
    const ModelJoint* joint = model_joint(m, j);
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(joint->angles[c], int16_t(p.angle[c])) << j << ":" << c;
      // test_model's joints rest at their local matrices' translations (0).
      EXPECT_FLOAT_EQ((&joint->local.row[3].x)[c], p.move[c]) << j << ":" << c;
    }
  }
  EXPECT_EQ(model_joint(m, 1)->angles[0], 32);  // +64 then -32
}

TEST_F(StageObjWorld, MechanismAnimatesThroughItsKeysAndLoopsAJumpTable) {
  GameObject* o = place(prop(0x4b, 0), test_model(10, 10));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  game_flag_set(519);
  step(o, 1);
  // Joint 1: 24 frames of +64, a frame to move on, 24 of -32, then it stops.
  step(o, 24);
  EXPECT_EQ(model_joint(o->model.get(), 1)->angles[0], 64);
  // The second key needs 25 of these frames; the other 35 show that the joint stays at 32.
  step(o, 60);
  EXPECT_EQ(model_joint(o->model.get(), 1)->angles[0], 32);
  // Joint 9 rocks +32 and -32 about Y for ever, its jump key leading back to its first key.
  const int16_t at = model_joint(o->model.get(), 9)->angles[1];
  step(o, 8);
  EXPECT_GE(std::abs(model_joint(o->model.get(), 9)->angles[1] - at), 8);
  // Less the 8 frames already run, this puts the second reading 68 frames after the first, a whole
  // number of loops, so the angle must match again.
  step(o, 17 * 4 - 8);
  EXPECT_NEAR(model_joint(o->model.get(), 9)->angles[1], at, 2);
}

TEST_F(StageObjWorld, MechanismNumberPastItsStartFlagsNeverStarts) {
  // With every flag from 0 to 4095 raised, number 5 still waits in state 0, neither starting nor
  // ending.
  for (uint32_t n = 0; n < 4096; ++n) game_flag_set(n);
  GameObject* o = place(prop(0x4b, 5), test_model(10, 10));
  ASSERT_NE(o, nullptr);
  const std::vector<FrameRecord> f = step(o, 3);
  EXPECT_EQ(f[2].routine, kRoutineMain);
  EXPECT_EQ(f[2].state, 0);
}

TEST_F(StageObjWorld, PlanksBobThenTumbleAwayInTheirEvent) {
  KindCase c = prop(0x4d, 0);
  c.position = Vec4{1000.0f, 50.0f, 0.0f, 1.0f};
  GameObject* o = place(c, typed(test_model(1, 30)));
  ASSERT_NE(o, nullptr);
  const Model* m = o->model.get();
  // Set before the first step, which turns this rest offset into a world position: 1000 + 30 =
  // 1030, and a height of 50 + 5 = 55.
  model_joint(m, 3)->local.row[3] = Vec4{30.0f, 5.0f, 0.0f, 1.0f};
  step(o, 1);
  ASSERT_EQ(o->sphere_count, 1);
  const ModelJoint* j3 = model_joint(m, 3);
  EXPECT_EQ(joint_mode(m, 3), 8);
  EXPECT_FLOAT_EQ(j3->local.row[3].x, 1030.0f);
  // Bobbing half a unit about its height.
  float low = 1e9f, high = -1e9f;
  for (int i = 0; i < 61; ++i) {
    step(o, 1);
    low = std::min(low, j3->local.row[3].y);
    high = std::max(high, j3->local.row[3].y);
  }
  EXPECT_NEAR(low, 54.5f, 0.01f);
  EXPECT_NEAR(high, 55.5f, 0.01f);
  // The tumble is set off with both the running-event bit and 3074 up; the step that sees them
  // drops the collision sphere.
  state_word_a() |= kSAEventRuns;
  game_flag_set(3074);
  std::vector<FrameRecord> f = step(o, 1);
  EXPECT_EQ(f[0].state, 1);
  EXPECT_EQ(o->sphere_count, 0);
  // Joint 3 waits (30 + 170) / 3 frames past frame 350, then speeds up.
  progress().event_frame = 350 + 66;
  step(o, 1);
  EXPECT_FLOAT_EQ(j3->local.row[3].x, 1030.0f);
  // 200 / 3 is about 66.7, so frame 416 is still too early and 417 is the first that moves the
  // joint.
  progress().event_frame = 350 + 67;
  step(o, 2);
  // The speed grows by 0.02 a step, so the two steps move it 0.02 and then 0.04.
  EXPECT_NEAR(j3->local.row[3].x, 1030.0f + 0.02f + 0.04f, 1e-3f);
  EXPECT_EQ(j3->angles[1], 2);
  EXPECT_EQ(j3->angles[2], -2);
  // Clearing the event bit is enough to end the object, although 3074 is still up.
  state_word_a() &= ~kSAEventRuns;
  EXPECT_EQ(step(o, 1)[0].routine, kRoutineEnd);
  // The event frame belongs to the shared progress, not to the object, so it is put back by hand.
  progress().event_frame = 0;
}

TEST_F(StageObjWorld, PlanksGoneInTheStoryEndAtOnce) {
  game_flag_set(462);
  GameObject* o = place(prop(0x4d, 0), test_model(1, 30));
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(step(o, 1)[0].routine, kRoutineEnd);
}

TEST_F(StageObjWorld, FloatsDriftAlongXSinkNearTheirLimitAndWrap) {
  struct Case {
    bool far;
    // The limit is base + spread in both cases, and both ranges begin at 6800.
    float base, spread, limit;
  } cases[] = {{false, 8400, 1600, 10000}, {true, 10400, 3600, 14000}};
  for (const Case& c : cases) {
    if (c.far)
      game_flag_set(291);
    else
      game_flag_clear(291);
    KindCase k = prop(0x4e, 0);
    k.position = Vec4{0.0f, 100.0f, 500.0f, 1.0f};
    GameObject* o = place(k, test_model(1, 9));
    ASSERT_NE(o, nullptr);
    step(o, 1);
    const ModelJoint* j5 = model_joint(o->model.get(), 5);
    EXPECT_GE(j5->local.row[3].x, c.base - c.spread);
    EXPECT_LE(j5->local.row[3].x, c.base + c.spread);
    EXPECT_LE(std::abs(j5->local.row[3].z - 500.0f), 140.0f);
    // Speed 2.0: within 400 of the limit it sinks, past it it comes back behind the base.
    model_joint(o->model.get(), 5)->local.row[3].x = c.limit - 401.0f;
    // The move comes before the test: limit - 401 + 2 lies within 400 of the limit, so the float
    // sinks 0.2 in this step.
    step(o, 1);
    EXPECT_FLOAT_EQ(j5->local.row[3].y, 100.0f - 0.2f);
    model_joint(o->model.get(), 5)->local.row[3].x = c.limit - 1.0f;
    step(o, 1);
    // Comes to 6700 in both cases, so a wrapped float lands between 6500 and 6700, with its height
    // restored to 100.
    const float wrap = c.base - (c.limit - c.base) - 100.0f;
    EXPECT_LE(j5->local.row[3].x, wrap);
    EXPECT_GE(j5->local.row[3].x, wrap - 200.0f);
    EXPECT_FLOAT_EQ(j5->local.row[3].y, 100.0f);
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

DebrisWork* debris(GameObject* o) { return reinterpret_cast<DebrisWork*>(o->extra_work.get()); }

TEST_F(StageObjWorld, DebrisWithoutALiveSourceEndsAtOnce) {
  GameObject* gone = place(prop(0x35, 0), test_model(1, 24));
  ASSERT_NE(gone, nullptr);
  // The first pass has no source at all; the second has one freed after it was assigned, which the
  // debris must notice. The order matters, as the second pass destroys the shared source.
  for (bool freed : {false, true}) {
    GameObject* o = place(prop(0x47, 0), typed(test_model(1, 10)));
    ASSERT_NE(o, nullptr);
    if (freed) {
      debris(o)->source = gone;
      obj_destroy(gone);
      obj_remove_marked_all();
    }
    EXPECT_EQ(step(o, 1)[0].routine, kRoutineEnd) << freed;
    // Mode 1 means the pieces were never set flying; a launched piece has mode 8.
    EXPECT_EQ(joint_mode(o->model.get(), 1), 1) << freed;
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

TEST_F(StageObjWorld, DebrisFliesOffItsSourcesJointsAwayFromTheBlow) {
  GameObject* source = place(prop(0x35, 0), test_model(1, 24));
  ASSERT_NE(source, nullptr);
  // Struck from behind by an attacker moving along +z: the pieces fly back along -z... turned
  // half round, so (bx, by / 2, 2 bz) has x and z reversed.
  source->last_hit.attacker_prev_position = Vec4{0, 0, 0, 1};
  source->last_hit.attacker_position = Vec4{0, 0, 10, 1};
  GameObject* o = place(prop(0x47, 0), typed(test_model(3, 10)));
  ASSERT_NE(o, nullptr);
  debris(o)->source = source;
  step(o, 1);
  const Model* m = o->model.get();
  const ModelJoint* j1 = model_joint(m, 1);
  EXPECT_EQ(joint_mode(m, 1), 8);
  // Joint 13 of the source stands at (130, 260, 390).
  EXPECT_FLOAT_EQ(j1->local.row[3].x, 126.0f);
  // The piece's offset from the source joint is reversed in x and z by the half turn: 130 - 4 and
  // 390 - 16.45.
  EXPECT_FLOAT_EQ(j1->local.row[3].z, 390.0f - 16.45f);
  const ShatterPiece& p = debris(o)->pieces[0];
  EXPECT_NEAR(p.velocity[0], 1.0f, 1e-4f);
  EXPECT_NEAR(p.velocity[1], 9.0f, 1e-4f);
  EXPECT_NEAR(p.velocity[2], 8.0f, 1e-4f);
  EXPECT_EQ(p.bounces, 4);
  EXPECT_LE(p.accel[1], -9.0f / 22.0f);
  // The fall rate is the upward speed over 15 to 22, so a rise of 9 is spent in that many frames.
  EXPECT_GE(p.accel[1], -9.0f / 15.0f);
  EXPECT_TRUE(model_joint(m, 5)->flags & 0x40);
  step(o, 1);
  // The first step only places the piece; the second adds its velocity, 126 + 1 = 127.
  EXPECT_NEAR(j1->local.row[3].x, 127.0f, 1e-4f);
}

TEST_F(StageObjWorld, LandedDebrisFadesByFoursThenIsFreed) {
  GameObject* source = place(prop(0x35, 0), test_model(1, 24));
  GameObject* o = place(prop(0x47, 0), test_model(3, 10));
  ASSERT_NE(o, nullptr);
  debris(o)->source = source;
  // Sets the pieces up from the source before the state is forced below.
  step(o, 1);
  // As the last bounce leaves it.
  o->state = 1;
  debris(o)->timer0 = 128;
  const std::vector<FrameRecord> f = step(o, 32);
  EXPECT_EQ(f[29].routine, kRoutineMain);  // alphas 128, 124, ..., 12
  // The next alpha would be 128 - 30 * 4 = 8, and here the object turns to being freed instead.
  EXPECT_EQ(f[30].routine, kRoutineFree);
  EXPECT_EQ(f[30].state, 0);
}

}  // namespace
