/*
 * Checks scene props that run on timers, on the event frame or on another object: a spawner and
 * what it launches, a turning prop, broken-off pieces, a burst, and props hung on the player's
 * bones. Tests place a prop, set the outside state it reads, step it, and compare the records and
 * the model's joints. That outside state is the player pointer, the area, the event frame and a
 * bit of state word A, all global, and the SceneProps fixture puts it back after each test. Props
 * that hang on the player need the player set before their first step.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "class/c_model.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/object/object_manager.h"
#include "game/stage/area_state.h"
#include "game/stageobj/scene_props.h"
#include "stageobj_world.h"

namespace {

using sotest::FrameRecord;
using sotest::joint_mode;
using sotest::KindCase;
using sotest::StageObjWorld;
using sotest::test_model;
using sotest::typed;

// Variant comes before number: prop(0x1c, 1) is variant 1, while prop(0x1d, 0, 1) is number 1.
KindCase prop(uint8_t kind, uint8_t variant = 0, uint8_t number = 0) {
  KindCase c;
  c.kind = kind;
  c.variant = variant;
  c.number = number;
  return c;
}
// The masked bit becomes true or false on return, so callers can compare the result with a
// condition on the part index.
bool part_hidden(const GameObject* o, uint32_t p) {
  return model_part(o->model.get(), p)->flags & kPartHidden;
}

class SceneProps : public StageObjWorld {
 protected:
  // These globals outlive the test's objects. A player pointer or scene bit left here would be
  // seen by the next test's props.
  void TearDown() override {
    obj_player_set(nullptr);
    g_AreaState = AreaState{};
    progress().event_frame = 0;
    state_word_a() &= ~kSAEventRuns;
    StageObjWorld::TearDown();
  }
};

TEST_F(SceneProps, SpawnerMakesItsFirstLeaperAfter151FramesThenOneEvery152) {
  GameObject* o = place(prop(0x1c, 0));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  EXPECT_FALSE(o->flags & kObjVisible);  // never drawn
  std::vector<int> made;
  // i starts after the init step. The makes fall at 151, 303 and 455, and 455 is the last index of
  // the 456 frames, so the loop is just long enough for three.
  for (int i = 0; i < 152 * 3; ++i) {
    // A make shows as a rise in the count across one step, so the count has to be taken before
    // stepping.
    const uint32_t before = obj_count(5, 0x1c, 1);
    step(o, 1);
    if (obj_count(5, 0x1c, 1) > before) made.push_back(i);
  }
  ASSERT_EQ(made.size(), 3u);
  EXPECT_EQ(made[0], 151);
  EXPECT_EQ(made[1] - made[0], 152);
  EXPECT_EQ(made[2] - made[1], 152);
}

TEST_F(SceneProps, LeaperFliesItsArcTowardItsTargetAndEnds) {
  KindCase c = prop(0x1c, 1);
  c.position = Vec4{3445.0f, 605.0f, 2350.0f, 1.0f};
  GameObject* o = place(c, test_model(1, 1));
  ASSERT_NE(o, nullptr);
  std::vector<FrameRecord> f = step(o, 2);  // init, launch
  // The target and the acceleration are read from the object's work area, after the launch step
  // that the test waits for.
  const auto* w = reinterpret_cast<const LeaperWork*>(o->extra_work.get());
  const float tx = w->target[0] - c.position.x, tz = w->target[2] - c.position.z;
  EXPECT_NEAR(w->accel[1], -0.5412659f, 1e-5f);
  f = step(o, 120);
  const float dx = f[119].position.x - c.position.x, dz = f[119].position.z - c.position.z;
  // 25 across a frame for 120 frames is 3000.
  EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 3000.0f, 0.5f);
  // The climb starts at 25 * tan 60 = 43.30 a frame and is moved by before it is lowered: 43.30 *
  // 120 - 0.5412659 * (0 + 1 + ... + 119) = 5196.2 - 3864.6 = 1331.5. Lowering the speed first
  // would end about 65 lower.
  EXPECT_NEAR(f[119].position.y - c.position.y, 1331.5f, 0.1f);
  // Flown toward the target: the heading agrees to within a 4096th of a turn.
  const float cross = dx * tz - dz * tx, dot = dx * tx + dz * tz;
  EXPECT_GT(dot, 0.0f);
  EXPECT_LT(std::fabs(std::atan2(cross, dot)), 2.0f * 3.1416f / 4096.0f + 1e-4f);
  // The nose follows the arc: 60 degrees up (a negative x angle) at the start, 40 down at the
  // end, where 43.3 up against 25 across has become -21.1.
  EXPECT_NEAR(f[0].angles.x, 4096 - 682, 1);
  // atan(21.1 / 25) is 40.2 degrees, or 457 units; nose down is positive.
  EXPECT_NEAR(f[119].angles.x, 457, 1);
  f = step(o, 2);
  EXPECT_EQ(f[0].state, 2);
  EXPECT_EQ(f[1].routine, kRoutineEnd);
}

TEST_F(SceneProps, TurningPropTurnsOnceAFrameAndBuildsItsJointsFromTheirLocalMatrices) {
  GameObject* o = place(prop(0x1d, 0, 1), test_model(1, 2));
  ASSERT_NE(o, nullptr);
  Model* m = o->model.get();
  // The translation is planted before the first step, so finding 6 in the world matrix shows that
  // the joint was built from its local matrix.
  model_joint(m, 1)->local.row[3] = Vec4{5.0f, 6.0f, 7.0f, 1.0f};
  const std::vector<FrameRecord> f = step(o, 11);
  // f[0] is the init frame, so f[10] comes after ten turns of one unit. The tilt of -256 is a
  // sixteenth of a turn.
  EXPECT_EQ(f[10].angles.y, 10);
  EXPECT_EQ(f[10].angles.x, -256);
  EXPECT_TRUE(m->flags & 0x40);
  EXPECT_FLOAT_EQ(model_world_matrix(m, 1)->row[3].y, 6.0f);
}

TEST_F(SceneProps, BrokenOffPieceEndsWithItsOwnerOrAStreamScene) {
  struct Case {
    bool owner, owner_ending, stream;
    uint8_t routine;
  } cases[] = {{true, false, false, kRoutineMain},
               {false, false, false, kRoutineEnd},
               {true, true, false, kRoutineEnd},
               {true, false, true, kRoutineEnd}};
  for (const Case& c : cases) {
    GameObject* owner = place(prop(0x35), test_model(1, 1));
    ASSERT_NE(owner, nullptr);
    step(owner, 1);
    GameObject* o = place(prop(0x25, 0, 3), test_model(1, 4));
    ASSERT_NE(o, nullptr);
    if (c.owner) o->owner = owner;
    if (c.owner_ending) owner->routine = kRoutineEnd;
    step(o, 1);
    // The stream bit is raised only after a first ordinary step, so this case tests a running
    // piece.
    if (c.stream) state_word_a() |= kSAEventRuns;
    EXPECT_EQ(step(o, 1)[0].routine, c.routine) << c.owner << c.owner_ending << c.stream;
    // Cleared in each round, or the bit would end the piece of a later case for the wrong reason.
    state_word_a() &= ~kSAEventRuns;
    obj_destroy(o);
    obj_destroy(owner);
    obj_remove_marked_all();
  }
}

TEST_F(SceneProps, BrokenOffPieceWhoseOwnerWasFreedEnds) {
  GameObject* owner = place(prop(0x35), test_model(1, 1));
  GameObject* o = place(prop(0x25, 0, 3), test_model(1, 4));
  ASSERT_NE(o, nullptr);
  o->owner = owner;
  step(o, 1);
  // Here the owner is destroyed and removed outright, not left standing in an ending routine as in
  // the cases above.
  obj_destroy(owner);
  obj_remove_marked_all();
  EXPECT_EQ(step(o, 1)[0].routine, kRoutineEnd);
}

// Created directly and not stepped by the tests; the burst uses its presence and its position. A
// failed create comes back as null for the caller to check.
GameObject* make_em0d(Vec4 at) {
  GameObject* em = obj_create({2, 0x0d, 0, 1, 0, 0, 0});
  if (em) em->position = at;
  return em;
}

TEST_F(SceneProps, BurstHidesThePiecesThenLaunchesThemAtFrame440AndFreesAt555) {
  GameObject* em = make_em0d(Vec4{100.0f, 50.0f, -20.0f, 1.0f});
  ASSERT_NE(em, nullptr);
  KindCase c = prop(0x25);
  c.flags = kObjEventHeld;
  GameObject* o = place(c, typed(test_model(16, 8)));
  ASSERT_NE(o, nullptr);
  // 400 lies before the burst frame, so the pieces are hidden and wait.
  progress().event_frame = 400;
  std::vector<FrameRecord> f = step(o, 3);
  EXPECT_EQ(f[2].routine, kRoutinePassive);
  for (uint32_t p = 0; p < 16; ++p) EXPECT_TRUE(part_hidden(o, p)) << p;
  EXPECT_EQ(o->owner.get(), em);
  progress().event_frame = 440;
  f = step(o, 1);
  // Parts 0 to 6 stay hidden, and from 7 on only the odd ones show: 7, 9, 11, 13 and 15.
  for (uint32_t p = 0; p < 16; ++p) EXPECT_EQ(part_hidden(o, p), p < 7 || p % 2 == 0) << p;
  EXPECT_FLOAT_EQ(f[0].position.x, 100.0f);
  const Model* m = o->model.get();
  const ModelJoint* j2 = model_joint(m, 2);
  EXPECT_EQ(joint_mode(m, 2), 8);
  EXPECT_EQ(joint_mode(m, 1), 1);
  // With no parent matrix the joint's local row is its place in the world, so it can be compared
  // with the position given to make_em0d.
  EXPECT_EQ(j2->parent_matrix, 0u);
  // The burst frame already moves the pieces once.
  EXPECT_FLOAT_EQ(j2->local.row[3].x, 97.5f);
  // 70 is 20 above the starting height of 50. The next frame adds 19.5, so the rise loses half a
  // unit a frame.
  EXPECT_FLOAT_EQ(j2->local.row[3].y, 70.0f);
  EXPECT_FLOAT_EQ(model_joint(m, 7)->local.row[3].z, -12.5f);
  progress().event_frame = 441;
  step(o, 1);
  EXPECT_FLOAT_EQ(j2->local.row[3].y, 70.0f + 19.5f);
  // Measures the turn from the starting yaw of 1024. The remainder of a negative number is
  // negative in C++, so 4096 is added before the second one: -40 becomes 4056, inside the upper
  // range tested below.
  const int16_t spin = int16_t(((j2->angles[1] - 1024) % 4096 + 4096) % 4096);
  // Two frames of a spin of 16 to 31 either way.
  EXPECT_TRUE((spin >= 32 && spin <= 62) || (spin >= 4096 - 62 && spin <= 4096 - 32)) << spin;
  progress().event_frame = 555;
  f = step(o, 4);
  EXPECT_EQ(f[0].routine, kRoutineFree);
  EXPECT_FALSE(f.back().alive);
}

TEST_F(SceneProps, BurstDoesNothingWithoutEm0d) {
  KindCase c = prop(0x25);
  c.flags = kObjEventHeld;
  GameObject* o = place(c, test_model(16, 8));
  ASSERT_NE(o, nullptr);
  // Both the launch frame and the freeing frame must pass without effect, and part 0 must not even
  // be hidden.
  for (uint32_t frame : {440u, 555u}) {
    progress().event_frame = frame;
    const std::vector<FrameRecord> f = step(o, 2);
    EXPECT_EQ(f[1].routine, kRoutinePassive) << frame;
    EXPECT_EQ(f[1].step, 0) << frame;
  }
  EXPECT_FALSE(part_hidden(o, 0));
}

TEST_F(SceneProps, HandPropRidesThePlayersBoneAndGoesOnItsFlagOnlyInItsArea) {
  // Thirteen joints, so that bone 12 exists.
  GameObject* player = place(prop(0x35), test_model(1, 13));
  ASSERT_NE(player, nullptr);
  obj_player_set(player);
  struct Case {
    uint16_t area;
    bool hidden;
  } cases[] = {{0x209, true}, {0x208, false}};
  for (const Case& c : cases) {
    g_AreaState.area = c.area;
    // The first case leaves the flag set, and the second must start with the prop shown.
    game_flag_clear(3073);
    GameObject* o = place(prop(0x2a, 0, 1), test_model(1, 1));
    ASSERT_NE(o, nullptr);
    step(o, 2);
    EXPECT_EQ(test::joint_hung_on(o->model.get(), 0, player->model.get()), 12);
    EXPECT_FLOAT_EQ(model_joint(o->model.get(), 0)->local.row[3].z, 10.4f);
    game_flag_set(3073);
    step(o, 1);
    EXPECT_EQ(bool(o->model.get()->flags & kModelFlagHidden), c.hidden) << c.area;
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

TEST_F(SceneProps, HeldPropsHangOnTheirBonesByNumber) {
  // Seventeen joints, so that bone 16 exists.
  GameObject* player = place(prop(0x35), test_model(1, 17));
  ASSERT_NE(player, nullptr);
  obj_player_set(player);
  // bone0 and bone1 are the player bones expected under the prop's joints 0 and 1; -1 means the
  // joint hangs on none.
  struct Case {
    uint8_t kind, number;
    int bone0, bone1;
  } cases[] = {{0x2e, 1, 0, 0}, {0x2e, 0, -1, -1}, {0x2f, 0, 16, -1}, {0x2f, 1, -1, -1}};
  for (const Case& c : cases) {
    GameObject* o = place(prop(c.kind, 0, c.number), test_model(1, 2));
    ASSERT_NE(o, nullptr);
    step(o, 1);
    const Model* m = o->model.get();
    EXPECT_EQ(test::joint_hung_on(m, 0, player->model.get()), c.bone0) << int(c.kind);
    EXPECT_EQ(test::joint_hung_on(m, 1, player->model.get()), c.bone1) << int(c.kind);
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

TEST_F(SceneProps, HeldPropWithoutAPlayerStandsUnattached) {
  GameObject* o = place(prop(0x2a, 0, 1), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(step(o, 2)[1].routine, kRoutineMain);
  EXPECT_EQ(model_joint(o->model.get(), 0)->parent_matrix, 0u);
}

TEST_F(SceneProps, SequencePropsFaceTheirRowAndANumberPastTheRowsFacesNothing) {
  // Angles are in 4096ths of a turn: number 0 faces half a turn round (2048), number 3 a quarter
  // (1024). Number 4 has no row and must read 0, not the 700 it was placed with.
  struct Case {
    uint8_t number;
    AngleVec angles;
  } cases[] = {{0, {1467, 2048, 0}}, {3, {1467, 1024, 0}}, {4, {0, 0, 0}}};
  for (const Case& c : cases) {
    KindCase k = prop(0x31, 0, c.number);
    k.yaw = 700;  // the placement's turn gives way to the row's
    GameObject* o = place(k, test_model(1, 1));
    ASSERT_NE(o, nullptr);
    const std::vector<FrameRecord> f = step(o, 2);
    EXPECT_EQ(f[1].routine, kRoutineMain) << int(c.number);
    EXPECT_EQ(f[1].angles.x, c.angles.x) << int(c.number);
    EXPECT_EQ(f[1].angles.y, c.angles.y) << int(c.number);
    EXPECT_TRUE(o->model.get()->flags & 0x4);
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

}  // namespace
