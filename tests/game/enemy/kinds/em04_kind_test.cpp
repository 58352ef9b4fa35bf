// em04 on the program's kind table: the choice bands over scripted draws, the hit that starts
// the leap out of surfacing, the burrow's loops, the spit's two shots and the falls of the
// appearances.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "class/c_model.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/kinds/em04.h"
#include "game/object/obj_angle_heading.h"
#include "kinds_fixture.h"
#include "sdk/vu0_math.h"

namespace {

using kindtest::KindHarness;
using kindtest::KindWorld;
using kindtest::script_rand;

class Em04Choice : public KindHarness {
 protected:
  // The enemy facing the player at that distance.
  void at_distance(EnemyObject* e, float d) {
    player->position = Vec4{0.0f, 0.0f, 100.0f - d, 1.0f};
    aim_at_player(e);
  }
};

uint32_t word_of(const GameObject* e) {
  return uint32_t(e->state) | uint32_t(e->sub_state) << 8 | uint32_t(e->parameter) << 16;
}
constexpr uint32_t stand(uint8_t p) { return uint32_t(p) << 16; }
constexpr uint32_t walk(uint8_t p) { return 1u | uint32_t(p) << 16; }
constexpr uint32_t attack(uint8_t sub, uint8_t p = 0) {
  return 2u | uint32_t(sub) << 8 | uint32_t(p) << 16;
}

TEST_F(Em04Choice, TheBandsGiveEachKindItsChoiceOnOpenFloorWithOneEnemyOnTheTarget) {
  struct Case {
    uint8_t kind;
    float distance;
    uint32_t draw;
    uint32_t want;
  };
  const Case cases[] = {
      // 650: kind 0x04 runs (band 1), kind 0x1f is in band 2 (its run band starts at 700).
      {0x04, 650, 0, stand(0)},      {0x04, 650, 1, walk(8)},       {0x04, 650, 2, walk(8)},
      {0x04, 650, 7, walk(8)},       {0x1f, 650, 0, stand(0)},      {0x1f, 650, 1, attack(4, 3)},
      {0x1f, 650, 2, attack(5)},     {0x1f, 650, 3, attack(5)},
      // 259, alone: the pair, and kind 0x1f's first chain.
      {0x04, 259, 0, attack(3)},     {0x04, 259, 1, attack(0, 1)},  {0x04, 259, 2, stand(2)},
      {0x1f, 259, 0, attack(4, 0)},  {0x1f, 259, 1, attack(4, 1)},  {0x1f, 259, 3, stand(2)},
  };
  for (const Case& c : cases) {
    EnemyObject* e = make(c.kind);
    ASSERT_NE(e, nullptr);
    at_distance(e, c.distance);
    script_rand({c.draw});
    if (c.kind == 0x04)
      em04_choose(e);
    else
      em04_choose_1f(e);
    EXPECT_EQ(word_of(e), c.want) << "kind " << int(c.kind) << " at " << c.distance << " draw "
                                  << c.draw;
    enemy_remove(e);
    frame(2);
  }
}

TEST_F(Em04Choice, OutsideTheFacingKind04SideStepsByTheTurnSide) {
  EnemyObject* e = make(0x04);
  ASSERT_NE(e, nullptr);
  at_distance(e, 400);
  // Facing away the turn toward the target is positive, facing across it negative.
  uint32_t seen = 0;
  for (int32_t yaw : {0, 1024, 3072}) {
    obj_set_yaw_matrix(e, yaw);
    enemy_target_measure(e);
    const uint8_t side = obj_turn_step(e, e->target_angle, 1) >= 0 ? 4 : 6;
    script_rand({1});
    em04_choose(e);
    EXPECT_EQ(word_of(e), walk(side)) << "yaw " << yaw;
    EXPECT_EQ(e->think_param, 6);
    seen |= 1u << side;
  }
  EXPECT_EQ(seen, 1u << 4 | 1u << 6) << "both sides were met";
}

// The think hands kind 0x1f to its own choice whatever sub-mode it was in: at 650 a second draw
// of 1 is its chain 3, where kind 0x04's choice would run.
TEST_F(Em04Choice, TheThinkAlwaysRunsKind1fsOwnChoice) {
  for (uint8_t kind : {uint8_t(0x1f), uint8_t(0x04)}) {
    EnemyObject* e = make(kind);
    ASSERT_NE(e, nullptr);
    at_distance(e, 650);
    enemy_think_set(e, 1, 0);
    script_rand({1, 1});  // 1: no re-choice of the target
    em04_think(e);
    EXPECT_EQ(e->think_sub, kind == 0x1f ? 1 : 0);
    EXPECT_EQ(word_of(e), kind == 0x1f ? attack(4, 3) : walk(8)) << "kind " << int(kind);
    enemy_remove(e);
    frame(2);
  }
}

class Em04World : public KindWorld {
 protected:
  static uint32_t dust_count(EffectId id) {
    uint32_t n = 0;
    for (const EffectInstance* x = g_EffectManager.active_head.get(); x; x = x->next.get())
      n += x->id == id;
    return n;
  }
};

// The set-up turns the two side joints out to either side about their own place.
TEST_F(Em04World, TheSetUpTurnsItsTwoSideJointsOutToEitherSide) {
  EnemyObject* e = make_enemy(0x04);
  ASSERT_NE(e, nullptr);
  e->position = kindtest::kEnemyAt;
  Model* m = give_model(e, 34);
  ASSERT_NE(m, nullptr);
  const Vec4 place30 = model_joint(m, 30)->local.row[3], place32 = model_joint(m, 32)->local.row[3];
  frame();
  struct Case {
    uint32_t joint;
    int16_t yaw;
    float side;  // the joint's own x axis turned to -z or +z
    Vec4 place;
  };
  for (const Case& c : {Case{30, 0xc00, 1.0f, place30}, Case{32, 0x400, -1.0f, place32}}) {
    const ModelJoint* j = model_joint(m, c.joint);
    EXPECT_EQ(j->angles[1], c.yaw) << c.joint;
    EXPECT_NEAR(j->local.row[0].x, 0.0f, 1e-4f) << c.joint;
    EXPECT_NEAR(std::fabs(j->local.row[0].z), 1.0f, 1e-4f) << c.joint;
    EXPECT_NEAR(j->local.row[0].z * c.side, std::fabs(j->local.row[0].z), 1e-4f) << c.joint;
    EXPECT_EQ(j->local.row[3].x, c.place.x) << c.joint;
    EXPECT_EQ(j->local.row[3].y, c.place.y) << c.joint;
    EXPECT_EQ(j->local.row[3].z, c.place.z) << c.joint;
  }
  EXPECT_EQ(model_joint(m, 31)->angles[1], 0) << "the joint between them keeps its pose";
}

TEST_F(Em04World, AHitWhileSurfacingStartsTheLeapOutAtOnce) {
  EnemyObject* e = spawn(0x04, 12);
  ASSERT_NE(e, nullptr);
  for (int i = 0; i < 5 && !(e->state == 4 && e->sub_state == 12 && e->step == 1); ++i) run();
  ASSERT_EQ(e->state, 4);
  ASSERT_EQ(e->sub_state, 12);
  hit_from_player(e, 10, 0);
  e->hit_stop = 6;
  const int32_t hp = e->hp;
  EXPECT_NE(em04_hit_step(e), 0);
  EXPECT_EQ(e->state, 4);
  EXPECT_EQ(e->sub_state, 12);
  EXPECT_EQ(e->step, 10);
  EXPECT_EQ(e->no_hit_frames, 1);
  EXPECT_EQ(e->hit_stop, 0);
  EXPECT_EQ(e->hp, hp) << "the hit does no damage";
}

TEST_F(Em04World, TheBurrowLoopsItsMotionBySubStateThenRisesFacingOrTurning) {
  const struct {
    uint8_t sub;
    float player_ahead;
    int loops;
    uint32_t rise;
  } cases[] = {{9, 1000.0f, 3, 0x05}, {7, 1000.0f, 1, 0x05}, {7, -1000.0f, 1, 0x07}};
  for (const auto& c : cases) {
    EnemyObject* e = spawn(0x04, c.sub, c.player_ahead);
    ASSERT_NE(e, nullptr);
    int loops = 0;
    int32_t last = -1;
    uint32_t after = 0;
    for (int i = 0; i < 600 && after == 0; ++i) {
      run();
      const uint32_t m = motion_of(e);
      const int32_t f = act::motion_frame(e);
      if (m == 0x04 && (last < 0 || f < last)) ++loops;
      last = m == 0x04 ? f : -1;
      if (loops > 0 && m != 0x04) after = m;
    }
    EXPECT_EQ(loops, c.loops) << "sub-state " << int(c.sub);
    EXPECT_EQ(after, c.rise) << "sub-state " << int(c.sub);
    enemy_remove(e);
    frame(2);
  }
}

// The rise out of the burrow throws its dust once, on frame 35 of the rise.
TEST_F(Em04World, TheRiseOutOfTheBurrowThrowsItsDustOnFrame35) {
  constexpr EffectId kDust = 0x560c0000;
  area_effects({0});
  EnemyObject* e = spawn(0x04, 7, 1000.0f);
  ASSERT_NE(e, nullptr);
  std::vector<int32_t> frames;
  run();
  ASSERT_EQ(e->state, 4);
  for (int i = 0; i < 400 && e->state == 4; ++i) {
    // The frame the step sees is the one the motion stood at before the frame.
    const uint32_t before = dust_count(kDust);
    const int32_t frame_seen = act::motion_frame(e);
    run();
    if (dust_count(kDust) > before) frames.push_back(frame_seen);
    if (!frames.empty()) {
      EXPECT_EQ(motion_of(e), 0x05u);
    }
  }
  EXPECT_EQ(frames, std::vector<int32_t>{35});
}

TEST_F(Em04World, TheSpitMakesTwoShotsAtFrames44And74WithTheKindsHitParameter) {
  std::vector<enemytest::MotionScript> m = kindtest::every_motion(kindtest::kMotionFrames);
  m[0xd5].length = 100;
  motion = enemytest::FakeMotion(m);
  for (const auto& c : {std::pair<uint8_t, uint32_t>{0x04, 10}, {0x1f, 138}}) {
    EnemyObject* e = spawn(c.first);
    ASSERT_NE(e, nullptr);
    enemytest::g_seams.parts.clear();
    e->think_mode = 1;
    e->busy = 1;
    enemy_state_set(e, 2, 2);
    std::vector<int32_t> frames;
    for (int i = 0; i < 110; ++i) {
      // The frame the step sees is the one the motion stood at before the frame.
      const size_t before = enemytest::g_seams.parts.size();
      const int32_t frame_seen = act::motion_frame(e);
      run();
      if (enemytest::g_seams.parts.size() != before) frames.push_back(frame_seen);
      if (e->state != 2) break;
    }
    ASSERT_EQ(enemytest::g_seams.parts.size(), 2u) << "kind " << int(c.first);
    EXPECT_EQ(frames, (std::vector<int32_t>{44, 74}));
    for (const enemytest::PartCall& p : enemytest::g_seams.parts) {
      EXPECT_EQ(p.kind, kEm04SpitPart);
      ASSERT_NE(p.made, nullptr);
      auto* shot = static_cast<PartObject*>(p.made);
      EXPECT_EQ(shot->part_key, c.second);
      const Vec4& v = shot->second_vector;
      EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 35.0f, 1e-3f);
    }
    enemy_remove(e);
    frame(2);
  }
}

// The fall probes what it swept: from 3000 the drop passes from 36 above the floor to 120 below
// it in one frame, and lands on it.
TEST_F(Em04World, ADropFromHighLandsOnTheFloorItWouldHavePassed) {
  EnemyObject* e = spawn(0x04, 3, 100.0f, 3000.0f);
  ASSERT_NE(e, nullptr);
  run();
  ASSERT_EQ(e->state, 4);
  ASSERT_EQ(e->sub_state, 3);
  for (int i = 0; i < 200 && e->state == 4; ++i) run();
  EXPECT_NE(e->state, 4);
  EXPECT_NEAR(e->position.y, 0.0f, 1e-3f);
  EXPECT_GE(e->hp, 0);
  EXPECT_EQ(e->target_level, 3);
}

TEST_F(Em04World, ADropOrLeapWithNoFloorUnderItEndsAsADropIntoAPit) {
  for (uint8_t sub : {uint8_t(3), uint8_t(4), uint8_t(13)}) {
    EnemyObject* e = spawn(0x04, sub, 100.0f, 200.0f);
    ASSERT_NE(e, nullptr);
    // Beyond the floor's grid there is nothing to land on.
    e->position.x = e->position.z = 12000.0f;
    place_player(e, 100.0f);
    int n = 0;
    for (; n < 700 && listed(e) && e->routine == kRoutineMain; ++n) run();
    EXPECT_LE(n, 300 + 240 + 40) << "sub-state " << int(sub);
    // The death has started: the dying routine runs the body, its state word cleared.
    EXPECT_EQ(e->routine, kRoutineEnd) << "sub-state " << int(sub);
    EXPECT_EQ(e->state, 0);
    EXPECT_EQ(e->hp, -1);
    if (listed(e)) enemy_remove(e);
    frame(2);
  }
}

}  // namespace
namespace {

// The appearances the shared suite cannot end (they wait to be seen) run here with the whole
// world in view: the rises with the target near, the surfacing and the long-waiting leap with it
// farther off.
TEST_F(Em04World, TheLaterAppearancesEndStandingWhenInView) {
  const Mat4 saved = Vu0ClipPlaneMatrix;
  Vu0ClipPlaneMatrix = Mat4{};
  const struct {
    uint8_t sub;
    float player_ahead;
  } cases[] = {{10, 150.0f}, {11, 150.0f}, {12, 600.0f}, {13, 150.0f}};
  for (const auto& c : cases) {
    EnemyObject* e = spawn(0x04, c.sub, c.player_ahead, 150.0f);
    ASSERT_NE(e, nullptr);
    bool appeared = false;
    for (int n = 0; n < 900 && listed(e); ++n) {
      run();
      appeared |= e->state == 4 && e->sub_state == c.sub;
      if (appeared && e->state != 4) break;
    }
    EXPECT_TRUE(appeared) << "appearance " << int(c.sub);
    EXPECT_NE(e->state, 4) << "appearance " << int(c.sub);
    EXPECT_EQ(e->think_mode, 1) << "appearance " << int(c.sub);
    EXPECT_EQ(e->target_level, 3) << "appearance " << int(c.sub);
    EXPECT_EQ(e->no_hit_frames, 0) << "appearance " << int(c.sub);
    enemy_remove(e);
    frame(2);
  }
  Vu0ClipPlaneMatrix = saved;
}

}  // namespace
