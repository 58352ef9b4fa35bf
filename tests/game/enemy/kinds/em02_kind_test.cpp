// em02 on the program's kind table: the guard, the last strike of a dying em02, the think mode
// its appearance leaves, the track rules by attacker slot and the pounce dash's strike window.
#include <gtest/gtest.h>

#include <string>

#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_motion_services.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/kinds/em02.h"
#include "game/enemy/kinds/em02_tables.h"
#include "game/object/hit_volume.h"
#include "game/object/targeting.h"
#include "kinds_fixture.h"

namespace {

using kindtest::FakeMotion;
using kindtest::HitSpec;
using kindtest::KindHarness;
using kindtest::script_rand;

constexpr uint32_t kGuardKey = 0x10000000;

class Em02Kind : public KindHarness {
 protected:
  // An em02 standing in the stand motion (0:26), whose frames all carry the guard key, facing
  // the player, with the motion set installed on it.
  EnemyObject* guarding(FakeMotion& motion) {
    EnemyObject* e = make(0x02);
    if (e == nullptr || !motion.install(e)) return nullptr;
    obj_set_yaw_matrix(e, kindtest::kTowardOrigin);
    enemy_state_set(e, 0);
    e->think_mode = 1;
    e->busy = 1;
    frame(2);
    return e;
  }
  static std::vector<uint32_t> guard_keys() { return std::vector<uint32_t>(60, kGuardKey); }
};

TEST_F(Em02Kind, AFrontHitInAGuardMotionFacingTheTargetIsBlockedUnlessItBreaksTheGuard) {
  struct Case {
    const char* name;
    int32_t yaw;
    uint32_t key;
    uint32_t flags;
    bool blocked;
  };
  const Case cases[] = {
      {"facing, guard motion", kindtest::kTowardOrigin, kGuardKey, 0, true},
      {"facing, guard motion, guard-breaking hit", kindtest::kTowardOrigin, kGuardKey, 0x400,
       false},
      {"facing away", 0, kGuardKey, 0, false},
      {"facing, no guard key", kindtest::kTowardOrigin, 0, 0, false},
  };
  for (const Case& c : cases) {
    // The stand motion (0:26) carries the case's key on every frame.
    FakeMotion motion({{0x001a, 60, std::vector<uint32_t>(60, c.key), {}}});
    EnemyObject* e = make(0x02);
    ASSERT_TRUE(motion.install(e)) << c.name;
    obj_set_yaw_matrix(e, c.yaw);
    enemy_state_set(e, 0);
    e->think_mode = 1;
    e->busy = 1;
    frame(2);
    const int32_t hp = e->hp;
    hit(e, HitSpec{player, 40, 0, 0, c.flags});
    frame();
    if (c.blocked) {
      EXPECT_EQ(e->state, 3) << c.name;
      EXPECT_EQ(e->sub_state, 33) << c.name;
      EXPECT_EQ(e->hit_stop, 0) << c.name;
      EXPECT_EQ(e->hp, hp) << c.name;
    } else {
      EXPECT_NE(e->sub_state, 33) << c.name;
      EXPECT_LT(e->hp, hp) << c.name << ": the hit is taken";
    }
    enemy_remove(e);
    frame(2);
  }
}

// A hit it guards ends the hit stop its own landed blow left, so the guard plays at once.
TEST_F(Em02Kind, AGuardedHitEndsItsOwnHitStopAndGuardsOnThatFrame) {
  constexpr uint16_t kGuardMotion = 200;
  FakeMotion motion({{0x001a, 60, guard_keys(), {}}, {kGuardMotion, 30, {}, {}}});
  EnemyObject* e = guarding(motion);
  ASSERT_NE(e, nullptr);
  e->hit_stop = 12;  // as the hit reception leaves the owner of a blow that landed
  hit(e, HitSpec{player, 40, 0, 0, 0});
  frame();
  EXPECT_EQ(e->state, 3);
  EXPECT_EQ(e->sub_state, 33);
  EXPECT_EQ(e->hit_stop, 0);
  EXPECT_EQ(motion_get_track_motion(
                static_cast<MotionControllerLayers*>(e->motion_links.motion_current.get()), 0),
            kGuardMotion);
}

// The guard lasts as long as its motion's key: once the stand without the key plays, a front
// hit is taken again.
TEST_F(Em02Kind, OnceTheGuardKeyEndsAFrontHitIsTakenAgain) {
  FakeMotion motion({{0x001a, 60, guard_keys(), {}}, {0x001b, 60, {}, {}}});
  EnemyObject* e = guarding(motion);
  ASSERT_NE(e, nullptr);
  ASSERT_NE(e->hit_volumes[0]->flags & 0x8, 0u) << "guarding in the keyed stand";
  act::motion_start(e, 0x001b, 0, 0, act::kModeRoot);
  frame(2);
  const int32_t hp = e->hp;
  hit(e, HitSpec{player, 40, 0, 0, 0});
  frame();
  EXPECT_NE(e->sub_state, 33);
  EXPECT_LT(e->hp, hp) << "the hit is taken";
}

// Wary and come near, it stands once and then goes back to tracking.
TEST_F(Em02Kind, WaryOnceNearItStandsAndTracksAgainOnItsNextThink) {
  EnemyObject* e = make(0x02);
  e->think_mode = 2;
  e->think_sub = 0;
  e->think_param = 2;
  script_rand({1, 1, 1});
  Em02ThinkTable[2](e);
  EXPECT_EQ(e->think_mode, 1);
  EXPECT_EQ(e->state, 0);
}

TEST_F(Em02Kind, ADyingEm02StrikesLastInOneOfThirtyTwoLightHitsScriptedDraws) {
  EnemyObject* e = make(0x02);
  struct Case {
    uint8_t reaction;
    uint32_t flags;
    int expected;
  };
  const Case cases[] = {{0, 0, 1}, {1, 0, 1}, {14, 0, 1}, {2, 0, 0}, {0, 0x1, 0}};
  for (const Case& c : cases) {
    int strikes = 0;
    for (uint32_t draw = 0; draw < 32; ++draw) {
      for (uint32_t bit = 0; bit < 2; ++bit) {
        e->hp = 5;
        e->hit_state = 0;
        e->no_hit_frames = 0;
        enemy_state_set(e, 0);
        hit(e, HitSpec{player, 500, c.reaction, 0, c.flags});
        script_rand({draw, bit});
        em02_hit_step(e);
        ASSERT_LT(e->hp, 0);
        const bool last = e->state == 3 && (e->sub_state == 35 || e->sub_state == 36);
        if (!last) continue;
        EXPECT_EQ(e->sub_state, bit ? 35 : 36) << "reaction " << int(c.reaction);
        if (bit == 0) ++strikes;
      }
    }
    EXPECT_EQ(strikes, c.expected) << "reaction " << int(c.reaction) << " flags " << c.flags;
  }
}

TEST_F(Em02Kind, TheFastFormLeavesItsAppearanceInThinkModeFiveTheOthersInModeOne) {
  const struct {
    uint8_t kind;
    uint8_t mode;
  } cases[] = {{0x02, 1}, {0x07, 1}, {0x1e, 5}};
  for (const auto& c : cases) {
    EnemyObject* e = make(c.kind);
    frame();
    EXPECT_EQ(e->state, 4) << int(c.kind);
    EXPECT_EQ(e->sub_state, 0) << int(c.kind);
    EXPECT_EQ(e->think_mode, c.mode) << int(c.kind);
    enemy_remove(e);
    frame(2);
  }
}

TEST_F(Em02Kind, TrackEngagesFromTheFourthSlotOnlyOnAZeroDrawAndKeepsOffFromTheThirdScripted) {
  EnemyObject* e = make(0x02);
  TargetTable* table = target_table();
  table->player.victim = player;
  for (uint8_t slot : {uint8_t(2), uint8_t(3)}) {
    for (auto& s : table->player.slots) s.attacker = nullptr;
    table->player.slots[slot].attacker = e;
    const uint32_t mask = slot == 2 ? 3 : 31;
    int engaged = 0;
    for (uint32_t draw = 0; draw < 32; ++draw) {
      aim_at_player(e);
      e->think_param = 1;
      e->think_timer = 100;
      script_rand({1, draw});  // 1: no re-target
      ASSERT_EQ(em02_think_track(e), 0);
      const bool engages = e->think_sub == 0;
      EXPECT_EQ(engages, (draw & mask) == 0) << "slot " << int(slot) << " draw " << draw;
      engaged += engages;
    }
    EXPECT_EQ(engaged, slot == 2 ? 8 : 1);
  }
}

TEST_F(Em02Kind, TrackTurnsWaryAndBacksOffThreeHundredFramesAfterItsFirstRound) {
  EnemyObject* e = make(0x02);
  e->think_param = 0;
  script_rand({1});
  em02_think_track(e);
  EXPECT_EQ(e->think_timer, 300);
  // The timer runs on frames without a hit, while the rounds go on.
  e->think_param = 1;
  e->think_timer = 1;
  e->busy = 1;
  enemy_state_set(e, 0);
  frame();
  EXPECT_EQ(e->think_timer, 0);
  script_rand({1});
  EXPECT_EQ(em02_think_track(e), 1);
  EXPECT_EQ(e->think_mode, 2);
  EXPECT_EQ(e->think_sub, 0);
  EXPECT_EQ(e->state, 1);
  EXPECT_EQ(e->parameter, 1) << "backs off";
}

TEST_F(Em02Kind, ThePounceDashOpensTheStrikeWindowBetweenTwoAndThreeHundred) {
  EnemyObject* e = make(0x02);
  struct Case {
    float distance;
    uint8_t step;
    uint8_t expected;
  };
  const Case cases[] = {{250, 2, kWindowStrike}, {300, 2, kWindowNone}, {200, 2, kWindowNone},
                        {250, 1, kWindowNone}, {250, 3, kWindowNone}};
  for (const Case& c : cases) {
    enemy_state_set(e, 2, 2);
    e->step = c.step;
    e->target_distance = c.distance;
    EXPECT_EQ(enemy_strike_window(e), c.expected) << c.distance << " step " << int(c.step);
  }
  e->target = nullptr;
  e->step = 2;
  e->target_distance = 250;
  EXPECT_EQ(enemy_strike_window(e), kWindowNone) << "another target";
}

TEST_F(Em02Kind, WaryAndNearItsTargetItTakesASpecialOnOneDrawInEightItsSideByTheNextDrawsLowBit) {
  struct Case {
    float distance;
    uint32_t gate, side;
    bool special;
    uint8_t sub;
  };
  // Draw 1 first: no re-target.
  const Case cases[] = {
      {100, 0, 1, true, 0}, {100, 0, 2, true, 1},  {100, 0, 3, true, 0},
      {100, 8, 1, true, 0}, {100, 1, 1, false, 0}, {100, 4, 1, false, 0},
  };
  for (const Case& c : cases) {
    EnemyObject* e = make(0x02);
    e->think_mode = 2;
    e->think_sub = 0;
    e->think_param = 1;
    script_rand({1, c.gate, c.side});
    Em02ThinkTable[2](e);
    const std::string at = "gate " + std::to_string(c.gate) + " side " + std::to_string(c.side);
    EXPECT_EQ(e->think_param, 2) << at;
    EXPECT_EQ(e->state == 5, c.special) << at << ": state " << int(e->state);
    if (c.special) EXPECT_EQ(e->sub_state, c.sub) << at;
    enemy_remove(e);
    frame(2);
  }
  // The later tests draw from the generator as the program leaves it, not from these words.
  mt_seed(kMtDefaultSeed);
}

// The first form's layered controller plays track 0 on its first layer and nothing else.
TEST_F(Em02Kind, TheFirstFormsSetUpPlaysTrackZeroOnItsFirstLayer) {
  EnemyObject* e = make(0x02);
  MotionController* c = e->motion_links.motion_current.get();
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->kind, 1) << "layered";
  auto* layers = static_cast<MotionControllerLayers*>(c);
  ASSERT_GT(layers->layer_count, 0u);
  EXPECT_EQ(motion_track_layer(layers, 0), layers->layers.get());
  for (uint32_t t = 1; t < 4; ++t) EXPECT_EQ(motion_track_layer(layers, t), nullptr) << t;
}

class Em02World : public kindtest::KindWorld {};

// A knock-back turns the enemy to face the attacker or away from it, and plays the half of the
// side it was struck from.
TEST_F(Em02World, AKnockBackPlaysTheFrontOrBackHalfByTheSideTheHitCameFrom) {
  constexpr uint8_t kKnockBack = 10;
  const struct {
    float player_ahead;
    uint16_t motion;
  } cases[] = {{1000.0f, 0x86}, {-1000.0f, 0x81}};
  for (const auto& c : cases) {
    EnemyObject* e = spawn(0x02);
    ASSERT_NE(e, nullptr);
    place_player(e, c.player_ahead);
    hit_from_player(e, 0, kKnockBack);
    e->hits_taken = 0;
    e->busy = 1;
    e->hit_stop = 0;
    enemy_state_set(e, 3, kKnockBack);
    frame();
    EXPECT_EQ(motion_of(e), c.motion) << "player " << c.player_ahead;
    enemy_remove(e);
    frame(2);
  }
}

// Its set-up picks the model's detail by its distance from the camera at once: the near group
// within 600 of the camera, the far one beyond, each with the other hidden.
TEST_F(Em02World, ItsSetUpShowsTheDetailOfItsDistanceFromTheCamera) {
  constexpr uint8_t kNear = 1u << 2, kFar = 1u << 3;
  struct Case {
    const char* what;
    float eye_z;  // the enemy stands at kEnemyAt
    int8_t lod;
    uint8_t shown;
  };
  const Case cases[] = {{"near", kindtest::kEnemyAt.z + 300.0f, 0, kNear},
                        {"far", kindtest::kEnemyAt.z + 3000.0f, 1, kFar}};
  for (const Case& c : cases) {
    cam_game_camera()->eye = Vec4{kindtest::kEnemyAt.x, 0.0f, c.eye_z, 1.0f};
    EnemyObject* e = spawn(0x02);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->model.get(), nullptr);
    EXPECT_EQ(e->lod, c.lod) << c.what;
    EXPECT_EQ(e->model->visible_groups & (kNear | kFar), c.shown) << c.what;
    enemy_remove(e);
    frame(2);
  }
  cam_game_camera()->eye = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
}

}  // namespace

namespace {

// The program's own frames, random draws and all: every kind of the code appears, thinks and
// acts near the player without reaching an empty routine.
TEST_F(Em02Kind, EveryKindCodeAppearsAndFightsNearThePlayer) {
  for (uint8_t kind : {uint8_t(0x02), uint8_t(0x07), uint8_t(0x1e)}) {
    EnemyObject* e = make(kind);
    bool fought = false;
    for (int i = 0; i < 600 && !fought; ++i) {
      frame();
      fought = e->state == 1 || e->state == 2 || e->state == 5;
    }
    EXPECT_TRUE(fought) << int(kind);
    EXPECT_NE(e->think_mode, 0) << int(kind);
    enemy_remove(e);
    frame(2);
  }
}

}  // namespace
