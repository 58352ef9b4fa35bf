// em29 on the program's kind table: the aim weight by elevation (and at no distance), the shot
// test by distance, view and difficulty, the wake test of a spawn mode, and a hit that empties
// the bow, with the take-arrow step that finds no arrow.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/heap.h"
#include "game/enemy/kinds/em29.h"
#include "game/flow/heap.h"
#include "game/part/part.h"
#include "game/record/game_record.h"
#include "kinds_fixture.h"
#include "sdk/vu0_math.h"

namespace {

using enemytest::script_fast_random;
using kindtest::HitSpec;
using kindtest::KindWorld;

class Em29Kind : public KindWorld {
 protected:
  void SetUp() override {
    KindWorld::SetUp();
    // The arrow is built with its model, as the archer's area data provides.
    ASSERT_TRUE(class_model(4, kEm29ArrowPart, chain_spec(1)));
  }
  void TearDown() override {
    Vu0ClipPlaneMatrix = Mat4{};
    game_record().difficulty = 1;
    KindWorld::TearDown();
  }
  EnemyObject* make(uint8_t spawn_mode = 0, float ahead = 150.0f) {
    EnemyObject* e = spawn(kEm29Kind, spawn_mode, ahead);
    EXPECT_NE(e, nullptr);
    return e;
  }
};

constexpr float kRadPerDeg = 3.14159265f / 180.0f;

TEST(Em29AimWeight, RunsFromOneAtTheSteepestElevationDownToZeroAtLevel) {
  struct Case {
    float degrees, weight;
  } const cases[] = {
      {-60.0f, 1.0f}, {-39.086f, 1.0f}, {-19.543f, 0.5f}, {0.0f, 0.0f}, {25.0f, 0.0f}};
  const Vec4 from{100.0f, 50.0f, 100.0f, 1.0f};
  for (const Case& c : cases) {
    const float a = c.degrees * kRadPerDeg;
    const Vec4 to{from.x, from.y + 400.0f * std::sin(a), from.z + 400.0f * std::cos(a), 1.0f};
    EXPECT_NEAR(em29_aim_weight_between(from, to), c.weight, 1e-4f) << c.degrees;
  }
}

// The target's joint 0 on the archer's joint 19: no elevation, the level aim (not a NaN).
TEST(Em29AimWeight, ATargetOnTheArchersOwnPointGivesTheLevelAim) {
  const Vec4 p{100.0f, 50.0f, 100.0f, 1.0f};
  EXPECT_EQ(em29_aim_weight_between(p, p), 0.0f);
}

TEST_F(Em29Kind, TheShotTestByDistanceViewAndTheDifficultysMask) {
  EnemyObject* e = make();
  game_record().difficulty = 0;
  Vu0ClipPlaneMatrix = Mat4{};  // no sphere lies wholly in view
  uint32_t mid = 0, near = 0, far = 0;
  for (uint32_t bit = 0; bit < 32; ++bit) {
    for (float d : {700.0f, 400.0f, 1200.0f}) {
      e->target_distance = d;
      script_fast_random(bit << 8);
      const int32_t shoots = em29_shot_test(e);
      (d == 700.0f ? mid : d == 400.0f ? near : far) += uint32_t(shoots);
    }
  }
  EXPECT_EQ(mid, 8u) << "between 500 and 1000: mask 0xff";
  EXPECT_EQ(near, 32u) << "below 500: always";
  EXPECT_EQ(far, 0u) << "above 1000 and out of view: never";
}

TEST_F(Em29Kind, SpawnModeFourWaitsInItsWakeTestUntilTheTargetIsNearerThan2000) {
  EnemyObject* e = make(4);
  for (const auto& [hdist, mode] : {std::pair{2000.0f, 0}, std::pair{1999.0f, 1}}) {
    enemy_think_set(e, 0, 1);
    e->target_hdist = hdist;
    em29_think_mode0(e);
    EXPECT_EQ(e->think_mode, mode) << hdist;
  }
}

TEST_F(Em29Kind, AHitEmptiesTheBowAndTheNextThinkTakesAnotherArrow) {
  EnemyObject* e = make();
  Em29KindWork& w = em29_kw(e);
  w.aim_stage = 2;
  w.bow_drawn = 1;
  w.shooting = 1;
  hit_from_player(e, 1, 0);
  EXPECT_EQ(em29_hit_step(e), 1);
  EXPECT_EQ(w.aim_stage, 0);
  EXPECT_EQ(w.bow_drawn, 0);
  EXPECT_EQ(w.shooting, 0);
  EXPECT_EQ(w.bow_reset, 2);
  EXPECT_EQ(e->state, 3);
  e->hits_taken = 0;
  em29_think(e);
  EXPECT_EQ(e->state, 0);
  EXPECT_EQ(e->sub_state, 1) << "take an arrow";
}

// Without a bow sequence the draw's parameter stays 0; the step still ends with its motion.
TEST_F(Em29Kind, TheTakeArrowStepEndsWithItsMotionWithoutABowSequence) {
  EnemyObject* e = make();
  ASSERT_EQ(em29_bow(e), nullptr);
  const uint32_t arrows = obj_count(4, 0xab, kObjMatchAny);
  enemy_state_set(e, 0, 1, 0);
  e->busy = 1;
  uint32_t n = 0;
  for (; n < 200 && !(n > 0 && e->busy == 0); ++n) run();
  EXPECT_EQ(e->busy, 0);
  EXPECT_LT(n, 200u);
  EXPECT_EQ(obj_count(4, 0xab, kObjMatchAny), arrows + 1) << "the arrow on the string";
  EXPECT_EQ(e->parameter, 0);
  EXPECT_EQ(em29_kw(e).arrow_held, 1);
  EXPECT_EQ(em29_kw(e).bow_drawn, 0) << "the scripted draw is 60 frames long";
}

TEST_F(Em29Kind, WithNoArrowToBeHadTheTakeArrowStepEndsAtOnce) {
  EnemyObject* e = make();
  enemy_state_set(e, 0, 1, 0);
  // A full game heap: no part can be made.
  std::vector<void*> taken;
  for (uint32_t size = 1u << 24; size >= 16; size /= 2)
    while (void* p = heap_alloc(game_heap(), size, 16)) taken.push_back(p);
  em29_take_arrow(e);
  for (void* p : taken) heap_free(game_heap(), p);
  EXPECT_EQ(e->busy, 0);
  EXPECT_EQ(em29_kw(e).aim_stage, 0);
  EXPECT_EQ(e->step, 0) << "the next think starts it again";
}

// The shot holds the archer for its whole motion (60 scripted frames): the think, which would
// stand a shooting archer down, does not run until it ends.
TEST_F(Em29Kind, TheShotHoldsTheArcherUntilItsMotionEnds) {
  EnemyObject* e = make();
  e->busy = 0;
  enemy_state_set(e, 2);
  em29_shoot(e);  // the step's first frame, as the frame of the think that chose it runs it
  ASSERT_EQ(em29_kw(e).shooting, 1);
  uint32_t frames = 0;  // after the first
  while (frames < 200 && e->busy != 0) {
    run();
    ++frames;
    EXPECT_EQ(e->state, 2) << "frame " << frames;
  }
  EXPECT_EQ(frames, 60u) << "free on the motion's last frame";
  EXPECT_EQ(em29_kw(e).shooting, 0);
}

// A side blow knocks the archer down by its swing's column, and it gets up with motion 0xc0.
TEST_F(Em29Kind, ASideBlowFallsByTheSwingsColumnAndGetsUpWithTheSameMotion) {
  struct Case {
    uint8_t swing;
    std::vector<uint32_t> motions;  // in the order played
  };
  const Case cases[] = {{1, {0x96, 0xc0}}, {0, {0x97, 0xc0}}};
  for (const Case& c : cases) {
    EnemyObject* e = make();
    e->busy = 1;
    hit_from_player(e, 1, 15);
    e->last_hit.direction = c.swing;
    std::vector<uint32_t> played;
    for (uint32_t n = 0; n < 400; ++n) {
      run();
      if (e->state != 3) break;
      const uint32_t m = motion_of(e);
      if (played.empty() || played.back() != m) played.push_back(m);
    }
    EXPECT_EQ(played, c.motions) << "swing " << int(c.swing);
    EXPECT_NE(e->state, 3) << "still down, swing " << int(c.swing);
    enemy_remove(e);
    frame(2);
  }
}

}  // namespace

namespace {

// The set-up hides the three parts the placement gives the archer (its bow and arrows), shadows
// too, and leaves them running.
TEST_F(Em29Kind, TheSetUpHidesThePlacedPartsButLeavesThemRunning) {
  EnemyObject* e = make_enemy(kEm29Kind);
  ASSERT_NE(e, nullptr);
  e->position = kindtest::kEnemyAt;
  give_model(e, kindtest::kModelJoints);
  ASSERT_TRUE(motion.install(e));
  std::vector<PartObject*> parts;
  for (uint8_t key = 0; key < 3; ++key) {
    PartObject* p = part_create(e, 0xaa, 0, 1, 0, 0, 0);
    ASSERT_NE(p, nullptr);
    p->part_key = key;
    p->flags |= kObjVisible | kObjCastsShadow;
    parts.push_back(p);
  }
  frame();
  ASSERT_EQ(e->routine, kRoutineMain);
  for (const PartObject* p : parts) {
    EXPECT_EQ(p->flags & (kObjVisible | kObjCastsShadow), 0) << "key " << int(p->part_key);
    EXPECT_NE(p->flags & kObjActive, 0) << "key " << int(p->part_key);
  }
}

}  // namespace
