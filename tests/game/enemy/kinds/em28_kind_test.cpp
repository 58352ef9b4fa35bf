// em28 on the program's kind table: the spins against a wall and in the open, the weapon draw of
// an engaged enemy, the second half of the attack list, kind 0x33 high above the player on its
// ledges, and the ambush whose flag is already set.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "class/c_model.h"
#include "class/c_motion_services.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/kinds/em28.h"
#include "game/flow/progress.h"
#include "game/object/object_manager.h"
#include "game/object/targeting.h"
#include "game/part/part.h"
#include "game/part/thrown_part_work.h"
#include "game/stage/area_state.h"
#include "kinds_fixture.h"
#include "sdk/vu0_math.h"

namespace {

using kindtest::KindWorld;
using kindtest::script_rand;

constexpr uint8_t kSpinWind = 1, kSpinDrive = 2, kSpinEnding = 3, kSpinRewind = 5;

class Em28Kind : public KindWorld {
 protected:
  void TearDown() override {
    g_AreaState.area = 0;
    KindWorld::TearDown();
  }
  EnemyObject* make(uint8_t kind = kEm28Kind) {
    EnemyObject* e = spawn(kind, 0, 1000.0f);
    EXPECT_NE(e, nullptr);
    return e;
  }
  // The state from its first step; busy held so that no think replaces it first.
  static void start(EnemyObject* e, uint8_t state, uint8_t sub, uint8_t param) {
    enemy_state_set(e, state, sub, param);
    e->busy = 1;
  }
  // Frames until the spin reaches the step (false when it never does).
  bool run_to(EnemyObject* e, uint8_t step, uint32_t most = 400) {
    for (uint32_t n = 0; n < most && e->parameter != step; ++n) run();
    return e->parameter == step;
  }
  // The wall the spin touched in the last frame's push, as the kind main reads it.
  static void wall(EnemyObject* e) { e->body.get()->result = 1; }
  void engage(EnemyObject* e, uint8_t slot) {
    TargetTable* table = target_table();
    for (auto& s : table->player.slots) s = TargetAttacker{};
    table->player.slots[slot] = TargetAttacker{400.0f, emu::cptr<GameObject>(e)};
    e->target = player;
    e->target_point = &player->position;
    ASSERT_EQ(target_slot_index(e), slot);
  }
};

TEST_F(Em28Kind, ASpinThatMeetsAWallOnItsFirstDrivingFrameEndsAtOnce) {
  EnemyObject* e = make();
  start(e, 2, 1, 0);
  ASSERT_TRUE(run_to(e, kSpinDrive));
  EXPECT_EQ(e->turn_count, 3);
  wall(e);
  run();
  EXPECT_EQ(e->parameter, kSpinEnding);
  EXPECT_EQ(motion_of(e), 38u);
}

TEST_F(Em28Kind, TheReboundingSpinWindsUpFromFrameFortyAndEndsWithItsFiveHits) {
  EnemyObject* e = make();
  start(e, 2, 6, 0);
  ASSERT_TRUE(run_to(e, kSpinDrive));
  ASSERT_EQ(e->turn_count, 5);
  uint32_t contacts = 0;
  for (uint32_t n = 0; n < 600 && e->parameter != kSpinEnding; ++n) {
    const bool contact = e->parameter == kSpinDrive;
    if (contact) {
      wall(e);
      ++contacts;
    }
    run();
    if (contact && contacts < 5) {
      EXPECT_EQ(e->parameter, kSpinRewind);
      EXPECT_EQ(e->turn_count, int16_t(5 - contacts));
      EXPECT_EQ(motion_of(e), 36u);
      EXPECT_EQ(act::motion_frame(e), 41) << "restarted from frame 40, stepped once since";
    }
  }
  EXPECT_EQ(e->parameter, kSpinEnding);
  EXPECT_EQ(contacts, 5u) << "one hit lost on each wall";
  EXPECT_EQ(motion_of(e), 38u);
}

TEST_F(Em28Kind, ASpinThatHitsNothingDrivesFor480Frames) {
  EnemyObject* e = make();
  start(e, 2, 1, 0);
  ASSERT_TRUE(run_to(e, kSpinDrive));
  uint32_t frames = 0;
  for (; frames < 1000 && e->parameter == kSpinDrive; ++frames) run();
  EXPECT_EQ(frames, 480u);
  EXPECT_EQ(e->parameter, kSpinEnding);
}

// The 480 frames bound the rebounds' wind-ups too: a spin that could rebound for ever ends.
TEST_F(Em28Kind, ARouteSpinReboundingOnEveryDriveStillEndsWithinItsFrames) {
  EnemyObject* e = make();
  start(e, 2, 7, 0);
  ASSERT_TRUE(run_to(e, kSpinDrive));
  e->turn_count = 30000;
  uint32_t n = 0;
  for (; n < 1000 && e->parameter != kSpinEnding; ++n) {
    if (e->parameter == kSpinDrive) wall(e);
    run();
  }
  EXPECT_EQ(e->parameter, kSpinEnding);
  EXPECT_LE(n, 480u);
}

TEST_F(Em28Kind, AnEngagedEnemyDrawsItsWeaponAfterTenThinksAndThenResetsTheCountOnlyPastTwenty) {
  EnemyObject* e = make();
  engage(e, 0);
  Em28KindWork& w = em28_kw(e);
  w.think_count = 11;
  script_rand({1});  // odd: the draw of sub-state 0
  EXPECT_EQ(em28_sight_step(e), 1);
  EXPECT_EQ(e->state, 5);
  EXPECT_EQ(e->sub_state, 0);

  e->kind_bits |= kEm28WeaponDrawn;
  enemy_state_set(e, 0);
  w.think_count = 20;
  EXPECT_EQ(em28_sight_step(e), 0);
  EXPECT_EQ(e->think_sub, 2);
  EXPECT_EQ(e->state, 0) << "drawn, it attacks instead";
  EXPECT_EQ(w.think_count, 20);
  w.think_count = 21;
  EXPECT_EQ(em28_sight_step(e), 0);
  EXPECT_EQ(e->think_sub, 2);
  EXPECT_EQ(w.think_count, 0);
}

TEST_F(Em28Kind, AttackParameterSevenPlaysTheThirdMotionWithHitParameterEight) {
  EnemyObject* e = make();
  start(e, 2, 0, 7);
  run();
  EXPECT_EQ(motion_of(e), 82u);
  EXPECT_EQ(e->hit_param, 8);
}

TEST_F(Em28Kind, Kind33OnItsLedgesWithoutSightStandsFiveThousandAboveThePlayer) {
  struct Case {
    float above;
    uint8_t state, sub;
  };
  const Case cases[] = {{5000.0f, 0, 0}, {4999.0f, 2, 7}, {-100.0f, 1, 0}};
  for (const Case& c : cases) {
    EnemyObject* e = make(kEm33Kind);
    g_AreaState.area = 0x0d04;
    e->target = player;
    e->target_point = &player->position;
    // The model stays where it stood; the wall just before the player blocks its line.
    e->position.y = player->position.y + c.above;
    wall_box(player->position.x - 200.0f, player->position.z - 60.0f,
             player->position.x + 200.0f, player->position.z - 30.0f);
    ASSERT_EQ(enemy_los_blocked(e), 1);
    EXPECT_EQ(em28_sight_step(e), 1);
    EXPECT_EQ(e->state, c.state) << c.above;
    EXPECT_EQ(e->sub_state, c.sub) << c.above;
    enemy_remove(e);
    frame(2);
  }
}

TEST_F(Em28Kind, AnAmbushWhoseFlagIsSetStepsOutAheadAndGrowsIn) {
  EnemyObject* e = make();
  e->place_param = 3;
  game_flag_set(1203);
  const Vec4 from = e->position;
  start(e, 4, 4, 0);
  em28_ambush(e);
  EXPECT_FLOAT_EQ(e->position.z - from.z, 150.0f) << "facing +z";
  EXPECT_FLOAT_EQ(e->position.x, from.x);
  EXPECT_EQ(e->state, 4);
  EXPECT_EQ(e->sub_state, 1);
  EXPECT_EQ(e->parameter, 0);
  EXPECT_EQ(e->think_mode, 1);
  EXPECT_EQ(e->think_sub, 0);
  EXPECT_EQ(e->target_level, 3);
  game_flag_clear(1203);
}

}  // namespace

namespace {

// The throw's key releases the spit at joint 13 with joint 13's matrix, the velocity (0, -6, 10)
// turned by joint 11, the rise of 0.1 a frame and its thrower.
TEST_F(Em28Kind, TheSpitLeavesJoint13FlyingByJoint11sTurnOfItsVelocity) {
  std::vector<enemytest::MotionScript> m = kindtest::every_motion(kindtest::kMotionFrames);
  m[91].length = 30;
  m[91].keys.assign(30, 0);
  m[91].keys[10] = 0x40;
  motion = enemytest::FakeMotion{m};
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  e->angles.y = 1024;
  start(e, 2, 5, 0);
  PartObject* spit = nullptr;
  for (uint32_t n = 0; n < 40 && spit == nullptr; ++n) {
    run();
    for (GameObject* o = obj_first(4); o; o = obj_next())
      if (o->kind == 0xda) spit = static_cast<PartObject*>(o);
  }
  ASSERT_NE(spit, nullptr);
  ThrownPartWork w;
  ASSERT_NE(spit->extra_work.get(), nullptr);
  std::memcpy(&w, spit->extra_work.get(), sizeof w);
  EXPECT_EQ(w.owner, emu::to_addr(e));
  const Mat4* hand = model_world_matrix(e->model.get(), 13);
  const Mat4* aim = model_world_matrix(e->model.get(), 11);
  ASSERT_TRUE(hand != nullptr && aim != nullptr);
  Vec4 want;
  Vu0ApplyMatrix(want, *aim, Vec4{0, -6, 10, 0});
  EXPECT_NEAR(w.velocity.x, want.x, 1e-3f);
  EXPECT_NEAR(w.velocity.y, want.y, 1e-3f);
  EXPECT_NEAR(w.velocity.z, want.z, 1e-3f);
  EXPECT_NEAR(w.matrix.row[0].x, hand->row[0].x, 1e-4f);
  EXPECT_FLOAT_EQ(spit->second_vector.y, 0.1f);
}

}  // namespace

namespace {

// Unseen and with its flag unset, the ambush waits out its drawn 10 to 14 seconds; a placed one
// also comes out once its window has been asked 600 times.
TEST_F(Em28Kind, AnUnseenAmbushWaitsItsDrawnSecondsOrAPlacedOneSixHundredAsks) {
  struct Case {
    uint8_t placed;
    uint32_t draw;
    int frames;
  } const cases[] = {{0, 5, 600}, {0, 4, 840}, {1, 4, 601}};
  for (const Case& c : cases) {
    EnemyObject* e = make();
    ASSERT_NE(e, nullptr);
    e->place_param = 3;
    e->spawn_mode = 0x50;  // it would come out with its target within 500
    e->placed_flags = c.placed;
    e->window_count = 0;
    e->target_hdist = 3000.0f;
    start(e, 4, 4, 0);
    script_rand({c.draw});
    em28_ambush(e);
    ASSERT_EQ(e->step, 1);
    int n = 0;
    for (; n < 1000 && e->step == 1; ++n) em28_ambush(e);
    EXPECT_EQ(n, c.frames) << "placed " << int(c.placed) << " draw " << c.draw;
    enemy_remove(e);
    frame(2);
  }
}

// The leap and the lunge lay the body's shape down over two frames as they start and stand it
// up over ten on the frame they end.
TEST_F(Em28Kind, TheLeapAndTheLungeLieDownAsTheyStartAndStandUpAsTheyEnd) {
  for (uint8_t sub : {uint8_t(3), uint8_t(4)}) {
    EnemyObject* e = make();
    ASSERT_NE(e, nullptr);
    start(e, 2, sub, 0);
    kindtest::g_seams.shapes.clear();
    ASSERT_TRUE(run_to(e, 3)) << "sub-state " << int(sub);
    std::vector<std::pair<bool, int32_t>> shapes;
    for (const enemytest::ShapeCall& s : kindtest::g_seams.shapes)
      if (s.enemy == e) shapes.emplace_back(s.standing, s.frames);
    const std::vector<std::pair<bool, int32_t>> want{{false, 2}, {true, 10}};
    EXPECT_EQ(shapes, want) << "sub-state " << int(sub);
    EXPECT_EQ(e->busy, 0);
    enemy_remove(e);
    frame(2);
  }
}

}  // namespace

namespace {

// Its guard part struck by the player (a hit dealt on the guard's volume) turns the blow aside:
// the guard reaction, whatever the body took; a guard that dealt no hit leaves it alone.
TEST_F(Em28Kind, AStrikeOnItsGuardPartGivesTheGuardReactionOnlyWhenTheGuardDealtAHit) {
  for (uint8_t dealt : {uint8_t(0), uint8_t(1), uint8_t(2)}) {
    EnemyObject* e = make();
    ASSERT_NE(e, nullptr);
    // The guard as the kind's area data would give it.
    PartObject* g = part_find(e, kEm28GuardPart, kPartKeyAny);
    if (g == nullptr) g = part_create(e, kEm28GuardPart, 0, 1, 0, 0, 0);
    ASSERT_NE(g, nullptr);
    start(e, 0, 0, 0);
    g->hits_dealt = dealt;
    g->struck_volume_flags = 0x8;
    EXPECT_EQ(em28_hit_step(e), dealt != 0 ? -1 : 0) << int(dealt);
    EXPECT_EQ(e->state, dealt != 0 ? 3 : 0) << int(dealt);
    if (dealt != 0) {
      EXPECT_EQ(e->sub_state, 32);
    }
    enemy_remove(e);
    frame(2);
  }
}

}  // namespace

namespace {

// A growing appearance waits for its target in its window; a placed one grows anyway once the
// window has been asked 600 times, an unplaced one waits on.
TEST_F(Em28Kind, APlacedGrowingEnemyNeverSeenGrowsAfterSixHundredAsks) {
  struct Case {
    uint8_t placed;
    int frames;  // 0: still waiting after 1000
  } const cases[] = {{1, 601}, {0, 0}};
  for (const Case& c : cases) {
    EnemyObject* e = make();
    ASSERT_NE(e, nullptr);
    e->spawn_mode = 0x50;  // it would grow with its target within 500
    e->placed_flags = c.placed;
    e->window_count = 0;
    e->target_hdist = 3000.0f;
    start(e, 4, 1, 0);
    int n = 0;
    while (n < 1000 && e->step == 0) {
      em28_appear_grow(e);
      ++n;
    }
    EXPECT_EQ(e->step == 0 ? 0 : n, c.frames) << "placed " << int(c.placed);
    enemy_remove(e);
    frame(2);
  }
}

}  // namespace

namespace {

// A dismembering blow of either limb attack ends it in the limb death, on motion 0xb9.
TEST_F(Em28Kind, TheLimbAttacksDismemberItOnMotionB9) {
  for (const uint8_t id : {uint8_t(0x71), uint8_t(0x99)}) {
    EnemyObject* e = make();
    ASSERT_NE(e, nullptr);
    hit_from_player(e, 0, 13);
    e->last_hit.attack_id = id;
    e->hits_taken = 0;
    e->hp = -1;
    start(e, 3, 13, 0);
    e->hit_stop = 0;
    frame();
    EXPECT_EQ(motion_of(e), 0xb9u) << int(id);
    if (listed(e)) enemy_remove(e);
    frame(2);
  }
}

}  // namespace
