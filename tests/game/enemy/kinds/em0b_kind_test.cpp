// em0b and em10 on the program's kind table: the light hits it shrugs off until the stun passes
// 800, the turning attacks by the hits since its last attack, the drop's landing and its fall to
// death, the body radius by area, a strafe drawn with no count, and the heavy step's shake.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/effect_data_builder.h"

#include "class/c_motion_services.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/kinds/em0b.h"
#include "game/flow/progress.h"
#include "game/object/targeting.h"
#include "game/stage/area_state.h"
#include "kinds_fixture.h"

namespace {

using kindtest::HitSpec;
using kindtest::KindWorld;
using kindtest::MotionScript;
using kindtest::script_rand;

constexpr uint16_t kHeavyStep = 0x80;

class Em0bKind : public KindWorld {
 protected:
  void TearDown() override {
    g_AreaState.area = 0;
    KindWorld::TearDown();
  }
  // Standing, owned by a step, its hit count and the target placed at (dx, dz) from it.
  EnemyObject* standing(uint8_t kind = kEm0bKind) {
    EnemyObject* e = spawn(kind);
    if (e == nullptr) return nullptr;
    enemy_state_set(e, 0);
    e->think_mode = 1;
    e->busy = 1;
    e->target = player;
    e->target_point = &player->position;
    return e;
  }
  void player_at(EnemyObject* e, float dx, float dz) {
    player->position = Vec4{e->position.x + dx, e->position.y, e->position.z + dz, 1.0f};
    enemy_target_measure(e);
  }
  void hold_slot0(EnemyObject* e) {
    TargetTable* table = target_table();
    table->player.victim = player;
    for (auto& s : table->player.slots) s.attacker = nullptr;
    table->player.slots[0].attacker = e;
  }
};

TEST_F(Em0bKind, LightHitsOnlyPushItUntilTheStunPassesEightHundred) {
  const struct {
    uint16_t stun;
    bool reacts;
  } cases[] = {{800, false}, {801, true}};
  for (const auto& c : cases) {
    EnemyObject* e = standing();
    ASSERT_NE(e, nullptr);
    hit_from_player(e, 10, 0, 0x8000);
    hit_stun(e) = 9;
    e->stun = c.stun;
    const int32_t result = em0b_hit_step(e);
    EXPECT_EQ(result, c.reacts ? 1 : 0) << c.stun;
    if (c.reacts) {
      EXPECT_EQ(e->state, 3) << c.stun;
      EXPECT_EQ(e->stun, 0) << c.stun;
    } else {
      EXPECT_EQ(e->state, 0) << c.stun;
      EXPECT_EQ(e->hit_stop, hit_stun(e)) << c.stun;
      EXPECT_EQ(e->stun, 800);
    }
    enemy_remove(e);
    frame(2);
  }
}

TEST_F(Em0bKind, TheHitsSinceItsLastAttackChooseTheTurningAttacks) {
  const struct {
    const char* name;
    float dx, dz;
    uint8_t hits;
    uint8_t sub, param;
    uint16_t motion;
  } cases[] = {
      {"behind, three hits", 0.0f, -200.0f, 3, 2, 4, 0x5a},
      {"behind, two hits: the turn", 0.0f, -200.0f, 2, 1, 5, 0x2c},
      {"side 2, two hits", 200.0f, 0.0f, 2, 2, 3, 0x57},
      {"side 3, two hits", -200.0f, 0.0f, 2, 2, 2, 0x56},
  };
  for (const auto& c : cases) {
    EnemyObject* e = standing();
    ASSERT_NE(e, nullptr);
    hold_slot0(e);
    player_at(e, c.dx, c.dz);
    e->place_param = c.hits;
    script_rand({1});  // the turn behind: 31 in 32 the slow one
    em0b_choose(e);
    EXPECT_EQ(e->state, c.sub == 2 ? 2 : 1) << c.name;
    EXPECT_EQ(e->sub_state, c.sub) << c.name;
    EXPECT_EQ(e->parameter, c.param) << c.name;
    frame();
    EXPECT_EQ(motion_of(e), c.motion) << c.name;
    enemy_remove(e);
    frame(2);
  }
}

// A turning attack stays busy and attacking for its whole motion and clears both the frame it
// ends.
TEST_F(Em0bKind, ATurningAttackAttacksUntilItsMotionEndsThenClearsItsHitState) {
  EnemyObject* e = standing();
  ASSERT_NE(e, nullptr);
  enemy_state_set(e, 2, 2, 3);
  frame();
  ASSERT_EQ(motion_of(e), 0x57u);
  uint32_t frames = 1;
  for (; frames < 200 && e->busy != 0; ++frames) {
    EXPECT_EQ(e->hit_state & 0x4, 0x4u) << "frame " << frames;
    frame();
  }
  EXPECT_GE(frames, uint32_t(kindtest::kMotionFrames) - 1);
  EXPECT_LE(frames, uint32_t(kindtest::kMotionFrames) + 2);
  EXPECT_EQ(e->hit_state, 0u);
}

TEST_F(Em0bKind, ADropOverNoFloorDiesAfterItsHundredTwentyFramesOverAFloorItLands) {
  // Drop sub-state 5 from 3000 above the floor: out of the probe's reach.
  EnemyObject* e = spawn(kEm0bKind, 5, 1000.0f, 3000.0f);
  ASSERT_NE(e, nullptr);
  uint32_t in_fall = 0;
  for (uint32_t n = 0; n < 400 && e->routine == kRoutineMain; ++n) {
    run();
    if (e->routine == kRoutineMain && e->state == 4 && e->step == 3) ++in_fall;
  }
  EXPECT_EQ(e->routine, kRoutineEnd);
  EXPECT_EQ(e->hp, -1);
  // The frame that ends step 2, then 119 falling frames; the 120th ends it.
  EXPECT_EQ(in_fall, 120u);
  enemy_remove(e);
  frame(2);

  EnemyObject* f = spawn(kEm0bKind, 5, 1000.0f, 0.0f);
  ASSERT_NE(f, nullptr);
  for (uint32_t n = 0; n < 200 && f->step != 4; ++n) run();
  EXPECT_EQ(f->step, 4);
  EXPECT_EQ(f->routine, kRoutineMain);
  EXPECT_EQ(motion_of(f), 0x02u);
  EXPECT_EQ(f->target_level, 3);
  EXPECT_EQ(f->think_mode, 1);
}

// The drop lands once its foot is within a hundred under the floor (the probe's reach above
// it): a foot deeper than that finds no floor and the drop falls to its death.
TEST_F(Em0bKind, ADropLandsWithItsFootUpToAHundredUnderTheFloor) {
  constexpr uint16_t kFoot = 0x8000 | 17;
  EnemyObject* probe = spawn(kEm0bKind, 5, 1000.0f, 0.0f);
  ASSERT_NE(probe, nullptr);
  Vec4 foot = probe->position;
  joint_world_position(probe, kFoot, &foot);
  const float foot_above = foot.y - probe->position.y;
  enemy_remove(probe);
  frame(2);
  const struct {
    float under;
    bool lands;
  } cases[] = {{95.0f, true}, {105.0f, false}};
  for (const auto& c : cases) {
    EnemyObject* e = spawn(kEm0bKind, 5, 1000.0f, -c.under - foot_above);
    ASSERT_NE(e, nullptr);
    for (uint32_t n = 0; n < 400 && e->routine == kRoutineMain && e->step != 4; ++n) run();
    EXPECT_EQ(e->step == 4 && e->routine == kRoutineMain, c.lands)
        << "foot " << c.under << " under";
    if (listed(e)) enemy_remove(e);
    frame(2);
  }
}

// Woken by its game flag, the waiting form stands up after its delay and hands over to its
// think (think mode 1, free to choose), which takes it out of the appearance.
TEST_F(Em0bKind, TheWaitingFormStandsUpOnItsFlagAndThinks) {
  constexpr uint16_t kFlag = 323;
  game_flag_clear(kFlag);
  EnemyObject* e = spawn(kEm0bKind, 0x23, 1000.0f);  // the wait, 2 x 10 frames of delay
  ASSERT_NE(e, nullptr);
  run(30);
  EXPECT_EQ(e->state, 4) << "it waits for the flag";
  EXPECT_EQ(e->busy, 1);
  game_flag_set(kFlag);
  uint32_t n = 0;
  for (; n < 300 && e->state == 4; ++n) run();
  EXPECT_NE(e->state, 4) << "its think took it on to another state";
  EXPECT_EQ(e->target_level, 3);
  EXPECT_EQ(e->think_mode, 1);
  game_flag_clear(kFlag);
}

TEST_F(Em0bKind, TheBodyRadiusFollowsTheArea) {
  const struct {
    uint16_t area;
    float radius;
  } cases[] = {{0x927, 60.0f}, {0xd05, 50.0f}, {0x100, 100.0f}};
  for (const auto& c : cases) {
    g_AreaState.area = c.area;
    EnemyObject* e = spawn(kEm10Kind);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->body.get(), nullptr);
    EXPECT_FLOAT_EQ(e->body->radius, c.radius) << std::hex << c.area;
    enemy_remove(e);
    frame(2);
  }
}

TEST_F(Em0bKind, AStrafeDrawnWithNoCountEndsAtItsFirstMotionEnd) {
  EnemyObject* e = standing();
  ASSERT_NE(e, nullptr);
  player_at(e, 0.0f, 1500.0f);
  enemy_state_set(e, 1, 2);
  script_rand({uint32_t(-2)});  // (draw + 2) & 7 = 0
  frame();
  ASSERT_EQ(e->turn_count, 0);
  ASSERT_EQ(e->busy, 1);
  uint32_t n = 0;
  for (; n < 3 * kindtest::kMotionFrames && e->busy != 0; ++n) {
    e->think_mode = 1;
    run();
  }
  EXPECT_EQ(e->busy, 0) << "still strafing after " << n << " frames";
  EXPECT_LE(n, uint32_t(kindtest::kMotionFrames) + 1);
}

TEST_F(Em0bKind, AHeavyStepShakesTheScreenVibratesThePadAndThrowsDebrisUnlessSplit) {
  // The pool and the debris' effect data, as an area's start lays them.
  g_System.resident_top = 0x1000000;  // main memory the object world leaves free
  effect_pool_build(64);
  const std::vector<uint8_t> blob = fixture::effect_blob({{fixture::EffectFrame{0, 3}}});
  auto* at = static_cast<uint8_t*>(emu::console_static_bytes(blob.size(), 16));
  std::memcpy(at, blob.data(), blob.size());
  effect_register_data(emu::to_addr(at), 0, 0, uint32_t(blob.size()));
  for (const bool split : {false, true}) {
    // The stand motion steps heavily on its fourth frame.
    kindtest::FakeMotion heavy({MotionScript{0x18, 60, {0, 0, 0, kHeavyStep}, {}}});
    EnemyObject* e = standing();
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(heavy.install(e));
    if (split) e->kind_flags |= 0x2;
    effect_kill_mask(0xffffffff);
    kindtest::g_seams.shakes.clear();
    kindtest::g_seams.rumbles.clear();
    e->hit_state = 0;
    enemy_state_set(e, 0);
    // The debris burst is counted while it lives.
    uint32_t debris = 0;
    for (uint32_t n = 0; n < 6; ++n) {
      run();
      for (EffectInstance* fx = g_EffectManager.active_head.get(); fx; fx = fx->next.get())
        debris += fx->update == effect_routine_id(fx08_debris_update);
    }
    if (split) {
      EXPECT_TRUE(kindtest::g_seams.shakes.empty());
      EXPECT_TRUE(kindtest::g_seams.rumbles.empty());
      EXPECT_EQ(debris, 0u);
    } else {
      ASSERT_EQ(kindtest::g_seams.shakes.size(), 1u);
      EXPECT_EQ(kindtest::g_seams.shakes[0].x, 0x200);
      EXPECT_EQ(kindtest::g_seams.shakes[0].y, 0x400);
      EXPECT_EQ(kindtest::g_seams.shakes[0].frames, 10);
      ASSERT_EQ(kindtest::g_seams.rumbles.size(), 1u);
      EXPECT_EQ(kindtest::g_seams.rumbles[0].kind, 2u);
      EXPECT_EQ(kindtest::g_seams.rumbles[0].strength, 1u);
      EXPECT_GT(debris, 0u);
    }
    enemy_remove(e);
    frame(2);
  }
}

}  // namespace

namespace {

// An attribute hit of class 3 sweeps it away: its motion 0x92 from frame 25, no root motion.
TEST_F(Em0bKind, AnAttributeHitOfClassThreeSweepsItAwayOnMotion92FromFrame25) {
  EnemyObject* e = standing();
  ASSERT_NE(e, nullptr);
  hit_attr_class(e) = 3;
  e->busy = 1;
  enemy_state_set(e, 3, 12);
  run();
  EXPECT_EQ(motion_of(e), 0x92u);
  auto* c = static_cast<MotionControllerLayers*>(e->motion_links.motion_current.get());
  EXPECT_GE(motion_get_frame(c, 0), 25);
  EXPECT_LE(motion_get_frame(c, 0), 26);
  EXPECT_EQ(e->hit_state & 0xau, 0xau) << "swept";
}

}  // namespace
