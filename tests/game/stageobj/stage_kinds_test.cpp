/*
 * Checks the table that gives stage object classes 5 to 7 their routines, the setter for numbered
 * flag bits, and the life of placed objects from set-up to being freed. The table and bit tests
 * need no world, while the rest place objects through a fixture and read the record that each step
 * leaves. The hit shell tests go through `make`, which places an owner, hands the follower maker a
 * record naming it, and keeps pointers to the shell and its work data. Rounds that reuse `make`
 * must free both objects first, because the shell is looked up by class and kind.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "class/c_model.h"
#include "game/effect/fx05_world.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/object/object_code.h"
#include "game/stage/area_state.h"
#include "game/stageobj/kind_ops.h"
#include "game/stageobj/stage_kinds.h"
#include "stageobj_world.h"

namespace {

using sotest::FrameRecord;
using sotest::KindCase;
using sotest::StageObjWorld;
using sotest::test_model;

bool same(const KindOpsRecord& a, const KindOpsRecord& b) {
  return a.first == b.first && a.per_frame == b.per_frame && a.post == b.post;
}
// The table starts at class 5, so `cls` must be 5 to 7; a smaller value would wrap the unsigned
// index far out of the table.
const KindOpsRecord& row(uint32_t cls, uint32_t kind) { return StageObjKindTable[cls - 5][kind]; }

TEST(StageObjKindTableTest, SharedSetsFallbacksAndEmptyClassSevenRows) {
  const KindOpsRecord shell{kSobjHitShellRun, kSobjHitShellRun, kKindRoutineNone};
  const KindOpsRecord fixed{kStageObjDefaultDispatch, kStageObjDefaultDispatch, kKindRoutineNone};
  // Each pair must hold equal records, which pins the sharing without naming the routine. Some
  // pairs cross classes: class 7 kind 0 uses the record of class 6 kind 0x1b.
  struct Alias {
    uint32_t cls, kind, as_cls, as_kind;
  } aliases[] = {{6, 0x7f, 6, 0x6a}, {6, 0xb9, 6, 0x6a}, {6, 0x57, 5, 0xd7}, {6, 0x58, 5, 0xd7},
                 {5, 0x34, 5, 0x27}, {5, 0x5d, 5, 0x5b}, {5, 0x66, 5, 0x5e}, {5, 0x90, 5, 0x3d},
                 {5, 0xeb, 5, 0x6b}, {5, 0xf2, 5, 0xda}, {7, 0, 6, 0x1b},    {7, 2, 6, 0x5c}};
  for (const Alias& a : aliases)
    EXPECT_TRUE(same(row(a.cls, a.kind), row(a.as_cls, a.as_kind)))
        << a.cls << ":" << std::hex << a.kind;
  EXPECT_TRUE(same(row(5, 0x10), shell));
  EXPECT_TRUE(same(row(6, 0xb8), shell));
  EXPECT_TRUE(same(row(5, 0x00), shell));
  EXPECT_TRUE(same(row(5, 0x2c), fixed));
  EXPECT_TRUE(same(row(7, 3), fixed));
  EXPECT_EQ(row(5, 0x3a).first, kSobj5_3aRun);
  EXPECT_EQ(row(5, 0x3a).per_frame, kSobj5_3aRun);
  EXPECT_EQ(row(5, 0x46).first, kStageObjInertFirst);
  EXPECT_EQ(row(7, 1).first, kSobj6_56Run);
  // All 768 records: classes 5 and 6 name routines for every kind, class 7 none past kind 3,
  // and the only post hooks filled are the folding prop's (class 6, 0x54), that of the prop
  // handed between two actors (class 6, 0x15), the figure's ornaments' (class 6, 0x10), the
  // face prop's (class 6, 0x9d), the cut-scene debris' (class 6, 0xaf), the door wings' and the
  // em0d burst's (class 5, 0x50 and 0x25).
  for (uint32_t cls = 5; cls <= 7; ++cls)
    for (uint32_t k = 0; k < kStageObjKinds; ++k) {
      const KindOpsRecord& r = row(cls, k);
      // The post field is compared with 0 here and with `kKindRoutineNone` below, so both checks
      // hold only while that constant is 0.
      if (cls == 7 && k >= 4)
        EXPECT_TRUE(same(r, KindOpsRecord{0, 0, 0})) << k;
      else
        EXPECT_TRUE(r.first != 0 && r.per_frame != 0) << cls << ":" << k;
      EXPECT_EQ(r.post, cls == 6 && k == 0x54   ? kSobj6_54Post
                        : cls == 6 && k == 0x15 ? kSobj6_15Post
                        : cls == 6 && k == 0x10 ? kSobj6_10Post
                        : cls == 6 && k == 0x9d ? kSobj6_9dPost
                        : cls == 6 && k == 0xaf ? kSobj6_afPost
                        : cls == 5 && k == 0x50 ? kSobj5_50Post
                        : cls == 5 && k == 0x25 ? kSobj5_25Post
                                                : kKindRoutineNone)
          << cls << ":" << k;
      // Empty rows have no id to look up, so id 1 stands in for them. Only the `first` id is
      // resolved; `per_frame` and `post` are not looked up here.
      EXPECT_NE(kind_routine_fn(r.first == 0 ? 1 : r.first), nullptr);
    }
}

TEST(StageObjFlagBitTest, SetsTheFlagsBitAndIgnoresNoFlagAndNumbersPastTheArray) {
  // Flag n lives in word n / 32, counted from the top bit down: 31 is the lowest bit of word 0, 32
  // the highest of word 1, and 4095 the lowest of word 127.
  struct Case {
    uint32_t n, word, bit;
  } cases[] = {{0, 0, 0x80000000u}, {31, 0, 0x1}, {32, 1, 0x80000000u}, {4095, 127, 0x1}};
  for (const Case& c : cases) {
    // 4096 flags fill 128 words. The extra word catches a write for flag 4096, which would land in
    // word 128.
    uint32_t flags[129] = {};
    sobj_flag_bit_set(flags, c.n);
    EXPECT_EQ(flags[c.word], c.bit) << c.n;
    // Counting the bits over the whole array shows that no other word was touched.
    uint32_t set = 0;
    for (uint32_t w : flags) set += uint32_t(__builtin_popcount(w));
    EXPECT_EQ(set, 1u) << c.n;
  }
  // 640 would fit the array at word 20 but means "no flag", so it must be ignored too. 4096 and
  // 4127 are the first and last bits of the guard word.
  for (uint32_t n : {640u, 4096u, 4127u, 0xffffffffu}) {
    uint32_t flags[129] = {};
    sobj_flag_bit_set(flags, n);
    for (uint32_t w : flags) EXPECT_EQ(w, 0u) << n;
  }
}

class StageKindsTest : public StageObjWorld {
 protected:
  // The base set-up resets the whole area state, so the area number has to be written after it.
  void SetUp() override {
    StageObjWorld::SetUp();
    state_word_a() = 0;
    g_AreaState.area = 0x101;
  }
  void TearDown() override {
    state_word_a() = 0;
    StageObjWorld::TearDown();
  }
};

TEST_F(StageKindsTest, RoutineBytesRunInitMainEndAndTheTwoFreeSteps) {
  KindCase c;
  c.kind = 0x35;
  GameObject* o = place(c, test_model(1, 1));
  ASSERT_NE(o, nullptr);
  std::vector<FrameRecord> f = step(o, 2);
  EXPECT_EQ(f[0].routine, kRoutineMain);
  EXPECT_EQ(f[0].flags & 0x6, 0x6);
  o->routine = kRoutineEnd;
  // Non-zero values make the later zero check meaningful: the sum of four unsigned bytes is 0 only
  // if the step cleared each of them.
  o->state = o->sub_state = o->parameter = o->step = 7;
  // Four steps are asked for but only three records come back, because stepping stops once the
  // object is gone. They show the end, the first free step and the removal.
  f = step(o, 4);
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[0].routine, kRoutineFree);
  EXPECT_EQ(f[0].state + f[0].sub_state + f[0].parameter + f[0].step, 0);
  EXPECT_EQ(f[1].flags & 0x18, 0x18);
  EXPECT_FALSE(f[2].alive);
}

// The hook is registered as a plain function and cannot capture a counter, so the count is global
// and must be zeroed before use.
int g_post_calls = 0;
void count_post(GameObject*) { ++g_post_calls; }

TEST_F(StageKindsTest, EventHeldObjectRunsItsPostHookInThePassiveRoutine) {
  KindCase c;
  c.kind = 0x35;
  GameObject* o = place(c, test_model(1, 1));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  static_cast<ActorObject*>(o)->post_hook = obj_code_register(count_post);
  o->flags |= kObjEventHeld;
  g_post_calls = 0;
  const std::vector<FrameRecord> f = step(o, 3);
  EXPECT_EQ(f[0].routine, kRoutinePassive);
  // Two calls in three steps are enough, which leaves open whether the frame that switches to the
  // passive routine already runs the hook.
  EXPECT_GE(g_post_calls, 2);
}

// A placed kind that falls back to the hit shell waits without a model and ends at once with
// one: it has no owner.
TEST_F(StageKindsTest, PlacedShellKindWaitsWithoutModelAndEndsWithOne) {
  KindCase c;
  c.kind = 0x10;
  GameObject* idle = place(c);
  ASSERT_NE(idle, nullptr);
  std::vector<FrameRecord> f = step(idle, 3);
  EXPECT_EQ(f[2].routine, kRoutineInit);
  // The idle object still exists, and `place` finds its result by number, so the second one needs
  // a number of its own.
  c.number = 1;
  GameObject* shown = place(c, test_model(2, 1));
  f = step(shown, 1);
  EXPECT_EQ(f[0].routine, kRoutineEnd);
}

class HitShellTest : public StageKindsTest {
 protected:
  GameObject* owner = nullptr;
  GameObject* shell = nullptr;
  HitShellWork* work = nullptr;

  // Builds an owner and the shell that follows it. A failed ASSERT in here leaves only this
  // helper, so the calling test would carry on with whatever pointers are set.
  void make(uint32_t hit_value, uint8_t weapon = 0) {
    KindCase c;
    c.kind = 0x35;
    owner = place(c, test_model(1, 4));
    ASSERT_NE(owner, nullptr);
    // 512 of 4096 units is a yaw of 45 degrees; with the record's offset of 100 the shell's turn
    // is 612 units.
    owner->angles.y = 512;
    Fx05Follower r;
    r.struck = emu::to_addr(owner);
    r.hit_value = hit_value;
    r.angle = 100;
    r.weapon_flag = weapon;
    ASSERT_TRUE(sobj_hit_shell_follow(&r));
    shell = obj_find(5, 0, 0);
    ASSERT_NE(shell, nullptr);
    // The model is attached before the first step because a shell without one stays in its init
    // routine.
    shell->model = test_model(2, 1);
    work = reinterpret_cast<HitShellWork*>(shell->extra_work.get());
    ASSERT_NE(work, nullptr);
  }
  // Main frames until the shell sets routine 2 (0 when it did not within the limit).
  int frames_to_end(int limit) {
    for (int i = 1; i <= limit; ++i) {
      const std::vector<FrameRecord> f = step(shell, 1);
      // An empty result means the shell was already gone before the step, which counts as ended
      // too.
      if (f.empty() || f[0].routine == kRoutineEnd) return i;
    }
    return 0;
  }
};

TEST_F(HitShellTest, StartupInstallsTheFollowerMaker) {
  EXPECT_EQ(fx05_world().follower, sobj_hit_shell_follow);
}

TEST_F(HitShellTest, FollowerPacksJointElementPartAndStyleFromTheRecord) {
  // The bytes of the hit value, from the lowest, are joint 2, element 3 and shown part 1. The
  // style comes from the weapon flag instead.
  make(0x00010302u, 1);
  EXPECT_EQ(work->owner.get(), owner);
  EXPECT_EQ(work->joint, 2);
  EXPECT_EQ(work->element, 3);
  EXPECT_EQ(work->shown_part, 1);
  EXPECT_EQ(work->style, 1);
  EXPECT_EQ(work->angle_offset, 100);
}

TEST_F(HitShellTest, LivesNineHoldFiveFastAndFifteenSlowFadeFrames) {
  make(0x00000002u);
  std::vector<FrameRecord> f = step(shell, 1);
  ASSERT_EQ(f[0].routine, kRoutineMain);
  EXPECT_EQ(work->hold, 9);
  EXPECT_EQ(work->fade, 95);
  // Part 1 hides when part 0 shows; the shell stands on the owner's joint 2.
  EXPECT_TRUE(model_part(shell->model.get(), 1)->flags & kPartHidden);
  EXPECT_FALSE(model_part(shell->model.get(), 0)->flags & kPartHidden);
  EXPECT_FLOAT_EQ(f[0].position.z, 60.0f);
  // 9 + 5 + 15 = 29 frames of life follow the set-up step, so the 30th is the one that reports the
  // end.
  EXPECT_EQ(frames_to_end(40), 30);
}

// The dispatcher called by itself, so the frame's world-matrix pass does not rebuild the root.
TEST_F(HitShellTest, ShownPartHidesPartZeroScalesByPointFourAndTurnsByTheOwnersYaw) {
  make(0x00010000u, 1);
  sobj_hit_shell_run(shell);
  ASSERT_EQ(shell->routine, kRoutineMain);
  EXPECT_TRUE(model_part(shell->model.get(), 0)->flags & kPartHidden);
  EXPECT_FALSE(model_part(shell->model.get(), 1)->flags & kPartHidden);
  EXPECT_FLOAT_EQ(work->scale[0], 1.18f);
  const Mat4& root = shell->model.get()->root;
  // The root's scale is 0.4 alone. With the growth factor folded in it would be 0.4 x 1.18 =
  // 0.472.
  EXPECT_NEAR(root.row[1].y, 0.4f, 1e-5f);
  // Turned about the vertical axis by owner yaw 512 + offset 100 (12-bit angle units).
  const float a = 612.0f * 6.2831853f / 4096.0f;
  // Row 0 keeps length 0.4 whatever the turn. 612 units are about 53.8 degrees, so its x is about
  // 0.236 in size.
  EXPECT_NEAR(std::hypot(root.row[0].x, root.row[0].z), 0.4f, 1e-5f);
  EXPECT_NEAR(std::fabs(root.row[0].x), 0.4f * std::cos(a), 1e-4f);
}

TEST_F(HitShellTest, GrowthFactorBelowOneIsResetToOnePointZeroOne) {
  make(0x00000000u);
  step(shell, 17);  // init, then 16 growth steps from 1.15
  EXPECT_NEAR(work->scale[0], 1.01f, 1e-4f);
  // These 12 steps bring the total to 29, still inside the shell's life, so the scales read are
  // those of a running shell.
  for (int i = 0; i < 12; ++i) {
    step(shell, 1);
    for (float f : work->scale) EXPECT_GE(f, 1.0f - 1e-4f) << i;
  }
}

TEST_F(HitShellTest, EndsOnTheNextStepWhenItsOwnerGoes) {
  // Four ways an owner can stop being the one the shell was made for. In the last the object stays
  // valid and only its kind changes from 0x35, so a validity check alone would miss it.
  struct Case {
    const char* what;
    void (*leave)(GameObject* owner);
  } cases[] = {
      {"hidden", [](GameObject* o) { o->flags |= kObjTakenAway | kObjHidden; }},
      {"model gone", [](GameObject* o) { o->model = nullptr; }},
      {"destroyed", [](GameObject* o) { obj_destroy(o), obj_remove_marked_all(); }},
      {"slot of another kind", [](GameObject* o) { o->kind = 0x27; }},
  };
  for (const Case& c : cases) {
    make(0x00000001u);
    step(shell, 3);
    c.leave(owner);
    const std::vector<FrameRecord> f = step(shell, 1);
    EXPECT_EQ(f[0].routine, kRoutineEnd) << c.what;
    EXPECT_EQ(f[0].state + f[0].sub_state + f[0].parameter + f[0].step, 0) << c.what;
    obj_destroy(shell);
    // The "destroyed" case has already freed the owner, so it must not be destroyed a second time.
    if (obj_is_valid(owner)) obj_destroy(owner);
    obj_remove_marked_all();
  }
}

TEST_F(HitShellTest, StreamPacedSceneEndsItOutsideAreaTwoHundredOne) {
  for (uint16_t area : {uint16_t(0x201), uint16_t(0x101)}) {
    g_AreaState.area = area;
    make(0x00000001u);
    step(shell, 2);
    // Set only after two steps, so the scene begins while the shell is already running.
    state_word_a() |= kSAEventRuns;
    const std::vector<FrameRecord> f = step(shell, 1);
    EXPECT_EQ(f[0].routine, area == 0x201 ? kRoutineMain : kRoutineEnd) << std::hex << area;
    // Cleared before the next round, or the shell made for area 0x101 would meet the scene from
    // its first step.
    state_word_a() = 0;
    obj_destroy(shell);
    obj_destroy(owner);
    obj_remove_marked_all();
  }
}

}  // namespace
