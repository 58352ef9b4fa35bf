/*
 * Checks the key curves and the moving objects built on flags and timers: pistons, swing arms,
 * circling and shuttling objects, doors and props. The curve and piston-place functions are tested
 * on plain numbers; the rest place an object, run its set-up with one step and then read frame
 * records or its work area. Flags drive the objects, and their order matters: one set before the
 * placing can start an object in its finished state, while one set afterwards moves a waiting
 * object on. Angles and phases count 4096 to a turn throughout.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "class/c_model.h"
#include "class/c_pause.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/object/collision_sphere.h"
#include "game/object/hit_volume.h"
#include "game/stageobj/machinery7_kinds.h"
#include "stageobj_world.h"

namespace {

using sotest::FrameRecord;
using sotest::KindCase;
using sotest::StageObjWorld;
using sotest::test_model;

// Places an object of the default class; tests that need keys or a yaw fill them in on the
// returned case.
KindCase five(uint8_t kind, uint8_t number = 0, Vec4 at = {0, 0, 0, 1}) {
  KindCase c;
  c.kind = kind;
  c.number = number;
  c.position = at;
  return c;
}

// ---- key curves ----

constexpr KeyCurveRow kA[] = {
    {0, 180, 180}, {10240, 0, 58}, {10240, 0, 2}, {10260, 20, 120}, {10754, 0, -1}};
// A row holds a value, a slope per frame and the frames to the next row, with -1 on the last. Two
// equal values with zero slopes make a flat stretch, so this curve stays at 2558 for its first 320
// frames.
constexpr KeyCurveRow kC[] = {{2558, 0, 320}, {2558, 0, 180}, {11264, 90, 100}, {20264, 90, -1}};

TEST(KeyCurve, ValuesAtRowsAndBetweenThem) {
  struct Case {
    const KeyCurveRow* rows;
    int16_t row, frame;
    float value;
  };
  const Case cases[] = {
      {kA, 0, 0, 0.0f},     {kA, 1, 0, 10240.0f},
      {kA, 0, 90, 9170.0f},  // 0.125 x 180 x 180 + 0.5 x 10240
      {kA, 2, 1, 10245.0f},  // the end tangent is the next row's slope x this row's frames
      {kC, 0, 0, 2558.0f},  {kC, 0, 319, 2558.0f},
      {kA, 4, 0, 10754.0f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(key_curve_value(c.rows, KeyCurveCursor{c.row, c.frame, 0.0f}), c.value, 0.01f)
        << "row " << c.row << " frame " << c.frame;
  // The phase is the value reduced to one turn with its fraction dropped: 10240 - 8192 = 2048, and
  // 4095.9 gives 4095.
  EXPECT_EQ(key_curve_phase(10240.0f), 2048);
  EXPECT_EQ(key_curve_phase(10754.0f), 2562);
  EXPECT_EQ(key_curve_phase(4095.9f), 4095);
}

TEST(KeyCurve, StepsThroughItsRowsAndHoldsAtTheEnd) {
  KeyCurveCursor at{};
  std::vector<float> v;
  // Each call returns the value at the cursor and then advances it, so v[n] is the value at frame
  // n. The rows last 180 + 58 + 2 + 120 = 360 frames, and the 40 calls beyond them stay on the
  // last row.
  for (int i = 0; i < 400; ++i) v.push_back(key_curve_step(kA, at));
  EXPECT_FLOAT_EQ(v[0], 0.0f);
  EXPECT_FLOAT_EQ(v[180], 10240.0f);
  EXPECT_FLOAT_EQ(v[238], 10240.0f);
  EXPECT_NEAR(v[359], 10754.0f, 20.0f);
  EXPECT_FLOAT_EQ(v[360], 10754.0f);
  EXPECT_FLOAT_EQ(v[399], 10754.0f);
  EXPECT_EQ(at.row, 4);
}

// ---- pistons ----

TEST(PistonPlace, ByPhaseSideAndAxis) {
  // Pistons 0 and 1 mirror each other about 400. At phase 1024 they stand at 500 and 300, 200
  // apart; at 3072 they stand at 620 and 180, 440 apart.
  EXPECT_FLOAT_EQ(piston_position(1, 1024), 300.0f);
  EXPECT_FLOAT_EQ(piston_position(0, 1024), 500.0f);
  EXPECT_FLOAT_EQ(piston_position(1, 3072), 180.0f);
  EXPECT_FLOAT_EQ(piston_position(0, 3072), 620.0f);
  EXPECT_FLOAT_EQ(piston_position(5, 1024), 220.0f);
  EXPECT_FLOAT_EQ(piston_position(4, 3072), 490.0f);
}

class PistonTest : public StageObjWorld {
 protected:
  // Key 2 selects the sphere size. The crushing volume sits on a child object, which needs a
  // set-up step of its own after the piston has created it. Null means that the placing failed.
  GameObject* piston(uint8_t number, Vec4 at = {0, 0, 550, 1}, uint16_t size = 0) {
    KindCase c = five(0xce, number, at);
    c.keys[2] = size;
    GameObject* o = place(c, test_model(2, 1));
    if (o == nullptr) return nullptr;
    step(o, 1);
    if (GameObject* c = o->children[0].get()) step(c, 1);
    return o;
  }
  // A missing child, or one without volumes, counts as not live, so a false result alone does not
  // prove that a volume exists.
  static bool live(GameObject* o) {
    const GameObject* c = o->children[0].get();
    return c != nullptr && c->hit_volume_count > 0 && c->hit_volumes[0]->active != 0;
  }
};

// Free running at 80 a frame the cycle is 256 frames long; the crushing volume is live on the
// quarter from phase 0 to 1024, and the sound plays once a pass at 1024.
TEST_F(PistonTest, FreeRunningPistonCrushesAQuarterOfItsCycle) {
  // Set before the placing, so that the piston is already running free, in state 3, when the
  // counting starts.
  game_flag_set(483);
  GameObject* o = piston(9);
  ASSERT_NE(o, nullptr);
  ASSERT_NE(o->children[0].get(), nullptr);
  EXPECT_EQ(o->sphere_count, 1);
  int on = 0, sounds = 0;
  for (int i = 0; i < 256; ++i) {
    const FrameRecord f = step(o, 1)[0];
    EXPECT_EQ(f.state, 3);
    const int32_t phase = reinterpret_cast<PistonWork*>(o->extra_work.get())->phase;
    EXPECT_FLOAT_EQ(f.position.x, piston_position(9, phase));
    EXPECT_EQ(live(o), phase < 1024) << phase;
    on += live(o) ? 1 : 0;
    for (const auto& s : f.sounds) sounds += s.id == 0xce05 ? 1 : 0;
  }
  // 256 frames at 80 make 20480, five whole turns, hence five sounds. The phases visited are 16
  // apart and each comes up once, so 1024 / 16 = 64 of them fall in the live quarter.
  EXPECT_EQ(on, 64);
  EXPECT_EQ(sounds, 5);
  // The same stretch that gave five sounds must now be silent. The bit is in a state word outside
  // the piston and is cleared again straight after the run.
  state_word_a() |= kSAEventRuns;
  std::vector<FrameRecord> f = step(o, 256);
  state_word_a() &= ~kSAEventRuns;
  for (const FrameRecord& r : f) EXPECT_TRUE(r.sounds.empty());
}

TEST_F(PistonTest, PlacedPistonFollowsItsCurveThenRunsFreeOnTheEvent) {
  GameObject* o = piston(8, {0, 0, 700, 1});
  ASSERT_NE(o, nullptr);
  std::vector<FrameRecord> f = step(o, 3);
  EXPECT_EQ(f[0].state, 1);
  EXPECT_FLOAT_EQ(o->position.x, piston_position(8, 2558));
  EXPECT_FALSE(live(o));
  // Flag 483 ends the curve and 3073 starts the free run, so the states are passed one at a time.
  game_flag_set(483);
  EXPECT_EQ(step(o, 1)[0].state, 2);
  game_flag_set(3073);
  EXPECT_EQ(step(o, 1)[0].state, 3);
  PistonWork* w = reinterpret_cast<PistonWork*>(o->extra_work.get());
  EXPECT_EQ(w->speed, 90);
  step(o, 1);
  // Exactly one frame's speed from 0, so the free run starts at the beginning of the cycle, where
  // the volume is live.
  EXPECT_EQ(w->phase, 90);
  EXPECT_TRUE(live(o));
  EXPECT_EQ(w->sound_mode, 0);  // even pistons are silent
}

TEST_F(PistonTest, SphereSizeByItsSecondKey) {
  for (uint16_t size : {0, 1, 2, 3}) {
    GameObject* o = piston(1, {0, 0, 550, 1}, size);
    ASSERT_NE(o, nullptr);
    // Sizes 1 and 2 share a radius of 150 and size 0 has 130; size 3 gets no sphere at all.
    EXPECT_EQ(o->sphere_count, size <= 2 ? 1 : 0) << size;
    if (o->sphere_count == 1) EXPECT_FLOAT_EQ(o->spheres.get()[0].size.x, size == 0 ? 130 : 150);
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

TEST_F(PistonTest, RoomPistonParksOnTheEventAndStaysParkedOnALaterVisit) {
  GameObject* o = piston(2);
  ASSERT_NE(o, nullptr);
  PistonWork* w = reinterpret_cast<PistonWork*>(o->extra_work.get());
  step(o, 1);
  EXPECT_EQ(o->state, 1);
  step(o, 1);
  // One frame's advance of 180 from a start at half a turn.
  EXPECT_EQ(w->phase, 2048 + 180);
  game_flag_set(3073);
  step(o, 3);
  EXPECT_EQ(o->state, 4);
  // The parking phase lies outside the live quarter from 0 to 1024, and the ten further steps show
  // that it is held.
  EXPECT_EQ(w->phase, 3586);
  step(o, 10);
  EXPECT_EQ(w->phase, 3586);
  // Flag 455 stands for the later visit. The new piston goes straight to state 4, parked at phase
  // 2558 rather than at the 3586 where piston 2 stopped.
  game_flag_set(455);
  GameObject* later = piston(1);
  ASSERT_NE(later, nullptr);
  step(later, 2);
  EXPECT_EQ(later->state, 4);
  EXPECT_FLOAT_EQ(later->position.x, piston_position(1, 2558));
  EXPECT_FALSE(live(later));
}

// ---- swing arms ----

struct ArmCase {
  uint8_t kind, number;
  // `start` sets a waiting arm swinging. `seen`, when already set at the set-up, puts the arm at
  // rest; set during play, as the swing test does, it must not cut the swing short.
  uint32_t seen, start;
  int16_t rest;
  bool overshoots_up;  // the overshoot passes the rest angle upwards
};

// The world fixture is already a test class, so the parameter interface is added beside it.
class SwingArms : public StageObjWorld, public ::testing::WithParamInterface<ArmCase> {};

TEST_P(SwingArms, OvershootAndSettleExactlyAtRest) {
  const ArmCase& c = GetParam();
  GameObject* o = place(five(c.kind, c.number), test_model(3, 1));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  // Without its flags the arm has to wait in sub-state 0.
  step(o, 5);
  EXPECT_EQ(o->sub_state, 0);
  game_flag_set(c.seen);
  game_flag_set(c.start);
  const std::vector<FrameRecord> f = step(o, 1200);
  const auto done =
      std::find_if(f.begin(), f.end(), [](const FrameRecord& r) { return r.sub_state == 4; });
  ASSERT_NE(done, f.end());
  EXPECT_EQ(done->angles.x, c.rest);
  EXPECT_EQ(f.back().angles.x, c.rest);
  // Before it settles it has swung past its rest angle.
  bool passed = false;
  for (auto r = f.begin(); r != done; ++r) {
    const int a = r->angles.x, rest = c.rest;
    // Wraps the difference into -2048 to 2047, adding a turn first because % can give a negative
    // result. For a rest angle of 0, an angle of 4090 gives -6, just below rest, and not a large
    // positive distance.
    const int d = ((a - rest) % 4096 + 4096 + 2048) % 4096 - 2048;  // signed distance
    // Only sub-state 3 counts, since the approach itself may lie on the side where the overshoot
    // is expected.
    if (r->sub_state == 3 && (c.overshoots_up ? d > 0 : d < 0)) passed = true;
  }
  EXPECT_TRUE(passed);
}

INSTANTIATE_TEST_SUITE_P(Arms, SwingArms,
                         ::testing::Values(ArmCase{0xac, 0, 479, 3072, 910, true},
                                           ArmCase{0xac, 1, 514, 3074, 3186, false},
                                           ArmCase{0xd5, 0, 514, 3074, 0, false}));

TEST_F(StageObjWorld, SwingArmSeenAtInitStartsAtRestAndNeverMoves) {
  // Both flags are set before the placing, and the seen flag wins: even the first recorded frame
  // shows the rest angle.
  game_flag_set(479);
  game_flag_set(3072);
  GameObject* o = place(five(0xac, 0), test_model(3, 1));
  ASSERT_NE(o, nullptr);
  const std::vector<FrameRecord> f = step(o, 300);
  for (const FrameRecord& r : f) {
    EXPECT_EQ(r.angles.x, 910);
    EXPECT_EQ(r.sub_state, 4);
  }
}

// ---- circling objects ----

TEST_F(StageObjWorld, CirclerComesBackToItsStartEveryTwoHalfCircles) {
  KindCase c = five(0xd1, 0, {1234.5f, 10.0f, 678.25f, 1.0f});
  c.keys[1] = 1;
  c.keys[3] = 9;
  c.yaw = 1000;
  GameObject* o = place(c, test_model(1, 1));
  ASSERT_NE(o, nullptr);
  o->angles.y = 1000;
  step(o, 1);
  // Ten straight frames, then 512 turning by 4 each, make 2048, half a circle. The set-up step
  // above is not part of this count.
  std::vector<FrameRecord> f = step(o, 10 + 512);
  EXPECT_EQ(f[9].angles.y, 1000);   // the straight run of key 3 + 1 frames
  EXPECT_EQ(f[10].angles.y, 1004);  // then the turn
  EXPECT_EQ(o->angles.y & 0xfff, (1000 + 2048) & 0xfff);
  EXPECT_NE(o->position.x, 1234.5f);
  // Whatever moved it on the way (here a push), the second half circle ends on the start point.
  o->position.x += 0.3f;
  o->position.z -= 0.7f;
  f = step(o, 10 + 512);
  EXPECT_EQ(o->angles.y & 0xfff, 1000);
  // Compared exactly: the push of 0.3 and -0.7 would survive if the position were merely summed
  // up, so the start point must be written back.
  EXPECT_EQ(o->position.x, 1234.5f);
  EXPECT_EQ(o->position.z, 678.25f);
  // Only x and z are put back.
  EXPECT_EQ(o->position.y, 10.0f);
}

TEST_F(StageObjWorld, CirclerInItsRoomEndsOnceTheEventWasSeen) {
  // Area and flag are both in place before the object is, because it decides to end on its very
  // first step.
  g_AreaState.area = 0x715;
  game_flag_set(514);
  GameObject* o = place(five(0xd2), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(step(o, 1)[0].routine, kRoutineEnd);
}

// ---- shuttling blocks ----

TEST_F(StageObjWorld, ShuttlingBlockTurnsAtItsRangeAndSoundsAtTheTop) {
  game_flag_set(483);
  KindCase c = five(0xd3, 3, {0, 1350.0f, 0, 1});
  c.keys[0] = 0;
  GameObject* o = place(c, test_model(1, 1));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  EXPECT_EQ(o->angles.z, 2048);
  // At 2.5 a frame the block needs 19 frames down to 1302.5 and 41 up to 1405, so 200 frames hold
  // two visits to the top.
  const std::vector<FrameRecord> f = step(o, 200);
  float lo = 1e9f, hi = -1e9f;
  int tops = 0;
  for (const FrameRecord& r : f) {
    lo = std::min(lo, r.position.y);
    hi = std::max(hi, r.position.y);
    for (const auto& s : r.sounds) tops += s.id == 0x100d305 ? 1 : 0;
  }
  EXPECT_FLOAT_EQ(f[0].position.y, 1347.5f);  // odd numbers start downwards
  // The block turns after it has passed a limit, not on reaching it, so each end is overshot by at
  // most one step of 2.5.
  EXPECT_GE(lo, 1305.0f - 2.5f);
  EXPECT_LE(hi, 1402.5f + 2.5f);
  EXPECT_LT(lo, 1305.0f);
  EXPECT_GT(hi, 1402.5f);
  EXPECT_GE(tops, 2);
  // Flag 483 is the block's power: without it the block stops where it is instead of finishing its
  // run.
  game_flag_clear(483);
  const float y = o->position.y;
  step(o, 10);
  EXPECT_EQ(o->position.y, y);
}

// ---- the prop of the piston event ----

TEST_F(StageObjWorld, PistonEventPropHidesThenShowsForGood) {
  GameObject* o = place(five(0xcf, 1), test_model(1, 1));
  GameObject* gone = place(five(0xcf, 0), test_model(1, 1));
  ASSERT_TRUE(o && gone);
  auto hidden = [&] { return (o->model.get()->flags & kModelFlagHidden) != 0; };
  step(o, 2);
  step(gone, 2);
  EXPECT_FALSE(hidden());
  game_flag_set(3074);
  step(o, 1);
  EXPECT_TRUE(hidden());
  // Flag 3074 is still set, so 3072 has to override the hiding.
  game_flag_set(3072);
  step(o, 1);
  EXPECT_FALSE(hidden());
  EXPECT_EQ(o->state, 2);
  step(o, 3);
  EXPECT_FALSE(hidden()) << "shown for good";
  // The other number ignored both flags so far; 3073 is the one that ends it.
  EXPECT_EQ(step(gone, 1)[0].routine, kRoutineMain);
  game_flag_set(3073);
  EXPECT_EQ(step(gone, 1)[0].routine, kRoutineEnd);
}

// ---- motion doors, the hidden solid prop, the turning mechanism ----

TEST_F(StageObjWorld, MotionDoorsStartOnTheirNumbersFlagAndEndOnTheEndFlag) {
  struct Door {
    uint8_t number;
    uint32_t start, end, seen;
  };
  for (const Door& d : {Door{1, 3074, 3077, 479}, Door{7, 3079, 3082, 514}}) {
    GameObject* o = place(five(0xad, d.number), test_model(1, 1));
    ASSERT_NE(o, nullptr);
    step(o, 3);
    EXPECT_EQ(o->state, 0);
    game_flag_set(d.start);
    std::vector<FrameRecord> f = step(o, 2);
    EXPECT_EQ(f[0].state, 1);
    EXPECT_EQ(f[1].state, 2);
    game_flag_set(d.end);
    EXPECT_EQ(step(o, 1)[0].state, 3);
    // With start and end cleared, the seen flag alone can put the later door in state 3. Flag 479
    // stays set into the second round, where door 7 must still wait in state 0.
    game_flag_set(d.seen);
    game_flag_clear(d.start);
    game_flag_clear(d.end);
    GameObject* later = place(five(0xad, d.number), test_model(1, 1));
    EXPECT_EQ(step(later, 1)[0].state, 3);
    obj_destroy(o);
    obj_destroy(later);
    obj_remove_marked_all();
  }
}

TEST_F(StageObjWorld, SolidPropHidesDuringTheSceneOnlyInItsArea) {
  for (uint16_t area : {0xa05, 0x700}) {
    g_AreaState.area = area;
    GameObject* o = place(five(0xab), test_model(1, 1));
    ASSERT_NE(o, nullptr);
    step(o, 1);
    EXPECT_EQ(o->sphere_count, 1);
    state_word_a() |= kSAEventRuns;
    step(o, 1);
    // The prop is solid in both areas, but the running event hides it in 0xa05 alone.
    EXPECT_EQ((o->model.get()->flags & kModelFlagHidden) != 0, area == 0xa05);
    state_word_a() &= ~kSAEventRuns;
    step(o, 1);
    EXPECT_EQ(o->model.get()->flags & kModelFlagHidden, 0u);
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

TEST_F(StageObjWorld, MechanismTurnsItsJointsInOppositeSenses) {
  GameObject* o = place(five(0xd0, 0), test_model(1, 2));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  const ModelJoint* a = model_joint(o->model.get(), 0);
  const ModelJoint* b = model_joint(o->model.get(), 1);
  EXPECT_FLOAT_EQ(b->local.row[3].y, 408.771f);
  step(o, 2);  // the spin while the room's flag is clear
  EXPECT_EQ(a->angles[1], 32);
  // The second joint turns the other way, and its angle is kept in range as 4096 - 32 = 4064
  // rather than as a negative number.
  EXPECT_EQ(b->angles[1], 4096 - 32);
  game_flag_set(455);
  step(o, 1);  // the curve restarts at its first row
  EXPECT_EQ(o->sub_state, 1);
  EXPECT_EQ(a->angles[1], 524);
  EXPECT_EQ(b->angles[1], 4096 - 524);
  game_flag_set(3073);
  step(o, 1);
  EXPECT_EQ(a->angles[1], 0);
  EXPECT_EQ(o->sub_state, 2);
  // Clearing the room's flag would allow the spin again if the mechanism still looked at it; after
  // 3073 it stays at 0.
  game_flag_clear(455);
  step(o, 5);
  EXPECT_EQ(a->angles[1], 0);
}

}  // namespace
