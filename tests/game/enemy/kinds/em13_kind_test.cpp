// em13, em14 and em2e on the program's kind table: the fall apart under a live master and the
// revival, the death of every warrior when the master ends and of a lying one when it is gone,
// the guarded hit, the throw's fast form, the guard windows, the still prop's pose and the aura
// reset after an event.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "class/c_model.h"
#include "class/c_motion.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/effect_data_builder.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/enemy_services.h"
#include "game/enemy/kinds/em13.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/wpd1_bolts.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"
#include "kinds_fixture.h"
#include "sdk/vu0_math.h"

namespace {

using kindtest::g_seams;
using kindtest::KindWorld;

constexpr uint8_t kNoState = 9;  // a state without routines
constexpr uint32_t kMotionGuard = 0x10000000;

void master_idle(GameObject*) {}
const enemytest::KindSpec kMaster{kEm13MasterKind, master_idle, master_idle, nullptr};

class Em13Kind : public KindWorld {
 protected:
  // The charging beams bound to the enemy.
  static uint32_t charging_beams(const GameObject* e) {
    uint32_t n = 0;
    for (const EffectInstance* i = g_EffectManager.active_head.get(); i != nullptr;
         i = i->next.get())
      n += i->id == 0x05ff0000 && i->owner2.get() == e;
    return n;
  }
  void SetUp() override {
    KindWorld::SetUp();
    g_System.resident_top = 0x1000000;
    effect_pool_build(256);
    // The sparks' data, as an area's start lays it.
    const std::vector<uint8_t> blob = fixture::effect_blob(
        std::vector<std::vector<fixture::EffectFrame>>(16, {fixture::EffectFrame{0, 200}}));
    auto* at = static_cast<uint8_t*>(emu::console_static_bytes(blob.size(), 16));
    std::memcpy(at, blob.data(), blob.size());
    effect_register_data(emu::to_addr(at), 0x00, 0, uint32_t(blob.size()));
  }
  // A warrior out of its appearance, standing still in a state without routines.
  EnemyObject* warrior(uint8_t kind = kEm13Kind) {
    EnemyObject* e = spawn(kind);
    if (e == nullptr) return nullptr;
    e->busy = 1;
    e->think_mode = 1;
    e->no_hit_frames = 0;
    e->kind_bits = kEm13Whole;
    enemy_state_set(e, kNoState);
    return e;
  }
  EnemyObject* master() {
    EnemyObject* m = make_enemy(kEm13MasterKind, 0, &kMaster);
    if (m == nullptr) return nullptr;
    m->position = Vec4{5000.0f, 0.0f, 5000.0f, 1.0f};
    frame();
    m->hp = m->hp_max = 1000;
    return m;
  }
  static uint32_t detached(GameObject* e) {
    uint32_t n = 0;
    const Model* m = e->model.get();
    for (uint32_t j = 0; j < kEm13Joints; ++j) n += (model_joint(m, j)->flags & 0x40) != 0;
    return n;
  }
  static uint32_t effects() {
    uint32_t n = 0;
    for (EffectInstance* fx = g_EffectManager.active_head.get(); fx; fx = fx->next.get()) ++n;
    return n;
  }
};

TEST_F(Em13Kind, AKillingBlowUnderALiveMasterScattersThePiecesAndTheRaiseMakesItWholeAgain) {
  ASSERT_NE(master(), nullptr);
  EnemyObject* e = warrior();
  ASSERT_NE(e, nullptr);
  const int32_t full = e->hp_max;
  hit_from_player(e, 100000, 0);
  run();
  EXPECT_EQ(e->hp, 1);
  EXPECT_EQ(e->kind_bits, kEm13InPieces);
  EXPECT_EQ(e->state, 3);
  EXPECT_EQ(e->sub_state, 32);
  EXPECT_EQ(detached(e), kEm13Joints);
  // The pieces settle and lie: nothing raises them until the master does.
  for (uint32_t n = 0; n < 300; ++n) run();
  ASSERT_TRUE(listed(e));
  EXPECT_EQ(e->step, 2);
  EXPECT_EQ(e->routine, kRoutineMain);
  e->kind_bits = kEm13Raised;
  uint32_t n = 0;
  for (; n < 300 && e->busy != 0; ++n) run();
  ASSERT_EQ(e->busy, 0) << "the pieces never came home";
  EXPECT_EQ(e->hp, full);
  EXPECT_EQ(em13_work(e)->revive_count, 1);
  EXPECT_EQ(detached(e), 0u);
  EXPECT_EQ(e->target_level, 3);
}

TEST_F(Em13Kind, TheMastersEndingFormsKillEveryWarriorThatFrame) {
  for (uint8_t form : {kEm13MasterEndA, kEm13MasterEndB}) {
    EnemyObject* m = master();
    ASSERT_NE(m, nullptr);
    EnemyObject* a = warrior();
    EnemyObject* b = warrior(kEm2eKind);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    run();
    EXPECT_EQ(a->routine, kRoutineMain);
    m->kind_bits = form;
    run();
    EXPECT_EQ(a->routine, kRoutineEnd) << "form " << int(form);
    EXPECT_EQ(b->routine, kRoutineEnd) << "form " << int(form);
    for (GameObject* o :
         {static_cast<GameObject*>(a), static_cast<GameObject*>(b), static_cast<GameObject*>(m)})
      if (listed(o)) enemy_remove(o);
    frame(2);
  }
}

// Nobody is left to raise it: a warrior lying in pieces dies once its master is gone.
TEST_F(Em13Kind, AWarriorLyingInPiecesDiesWhenItsMasterIsGone) {
  EnemyObject* m = master();
  ASSERT_NE(m, nullptr);
  EnemyObject* e = warrior();
  ASSERT_NE(e, nullptr);
  hit_from_player(e, 100000, 0);
  for (uint32_t n = 0; n < 300 && e->step != 2; ++n) run();
  ASSERT_EQ(e->step, 2);
  run(10);
  EXPECT_EQ(e->routine, kRoutineMain) << "it waits while the master lives";
  enemy_remove(m);
  // The master's memory goes back on its second frame of removal, after the warrior's step.
  run(2);
  ASSERT_FALSE(listed(m));
  EXPECT_EQ(e->routine, kRoutineMain);
  run();
  EXPECT_EQ(e->routine, kRoutineEnd);
}

TEST_F(Em13Kind, AGuardedHitCostsNoHitPointsAndGivesTheGuardWithSparks) {
  struct Case {
    uint32_t volume;
    uint32_t flags;
    bool guarded;
  };
  for (const Case c : {Case{0, 0, true}, Case{1, 0, true}, Case{0, 0x400, false}}) {
    EnemyObject* e = warrior(kEm14Kind);
    ASSERT_NE(e, nullptr);
    const int32_t hp = e->hp;
    e->hit_volumes[c.volume]->flags |= 0x8;
    const uint32_t before = effects();
    g_seams.sounds.clear();
    hit_from_player(e, 50, 0, c.flags);
    run();
    if (c.guarded) {
      EXPECT_EQ(e->hp, hp) << "volume " << c.volume;
      EXPECT_EQ(e->sub_state, 33) << "volume " << c.volume;
      EXPECT_GT(effects(), before) << "volume " << c.volume << ": no sparks";
      bool clash = false;
      for (const auto& s : g_seams.sounds) clash |= s.id == 0x1402;
      EXPECT_TRUE(clash);
    } else {
      EXPECT_LT(e->hp, hp) << "a guard-breaking hit is taken";
      EXPECT_NE(e->sub_state, 33);
    }
    EXPECT_EQ(e->state, 3);
    enemy_remove(e);
    frame(2);
  }
}

TEST_F(Em13Kind, OnlyTheFirstTwoKindsEverThrowFast) {
  for (uint8_t kind : {kEm13Kind, kEm2eKind}) {
    EnemyObject* e = warrior(kind);
    ASSERT_NE(e, nullptr);
    uint32_t fast = 0;
    for (uint32_t i = 0; i < 1000; ++i) {
      // Every other draw has bit 8 set.
      enemytest::script_fast_random((i * 0x9e3779b9u) ^ ((i & 1) << 8));
      e->hit_stop = 0;
      enemy_state_set(e, 2, 2);
      run();
      ASSERT_EQ(e->step, 1);
      fast += em13_work(e)->fast_throw;
      EXPECT_EQ(e->busy, em13_work(e)->fast_throw ? 1 : 3);
    }
    if (kind == kEm2eKind)
      EXPECT_EQ(fast, 0u);
    else
      EXPECT_GT(fast, 0u);
    enemy_remove(e);
    frame(2);
  }
}

TEST_F(Em13Kind, TheGuardWindowAtDifficultyTwoFollowsTheKind) {
  motion = enemytest::FakeMotion{
      {enemytest::MotionScript{0x19, 200, std::vector<uint32_t>(200, kMotionGuard), {}}}};
  game_record().difficulty = 2;
  struct Case {
    uint8_t kind;
    int32_t window;
  };
  for (const Case c : {Case{kEm13Kind, 682}, Case{kEm14Kind, 682}, Case{kEm2eKind, 1024}}) {
    for (int32_t off : {c.window - 8, c.window + 16}) {
      EnemyObject* e = warrior(c.kind);
      ASSERT_NE(e, nullptr);
      motion.start(e, 0x19);
      // The player stays ahead of where it faced: turned away by `off`.
      obj_set_yaw_matrix(e, -off);
      run();
      const bool set = (e->hit_volumes[0]->flags & 0x18) == 0x18;
      EXPECT_EQ(set, off < c.window) << "kind " << int(c.kind) << " off " << off;
      enemy_remove(e);
      frame(2);
    }
  }
}

TEST_F(Em13Kind, TheStillPropStandsInThePoseOfItsNibbleAndPastTheTableInTheFirst) {
  struct Case {
    uint8_t spawn_mode;
    uint16_t motion;
  };
  for (const Case c : {Case{0x05, 1}, Case{0x15, 2}, Case{0x35, 0}, Case{0x45, 0}, Case{0xf5, 0}}) {
    EnemyObject* e = spawn(kEm13Kind, c.spawn_mode);
    ASSERT_NE(e, nullptr);
    run(3);
    EXPECT_EQ(e->state, 4);
    EXPECT_EQ(e->sub_state, 5);
    EXPECT_EQ(motion_of(e), c.motion) << "spawn mode " << int(c.spawn_mode);
    EXPECT_EQ(e->kind_bits, kEm13InPieces);
    EXPECT_EQ(e->busy, 1);
    enemy_remove(e);
    frame(2);
  }
}

// The aura forms lay a translucent layer of their colour on each model part (up to five);
// em13 itself lays none.
TEST_F(Em13Kind, TheAuraFormsLayTheirColouredLayerOnEachPart) {
  const struct {
    uint8_t kind;
    uint32_t colour;  // 0: no layer
  } cases[] = {{kEm13Kind, 0}, {kEm14Kind, 0x80405060}, {kEm2eKind, 0x80707070}};
  for (const auto& c : cases) {
    EnemyObject* e = warrior(c.kind);
    ASSERT_NE(e, nullptr);
    const Em13Work* w = em13_work(e);
    ASSERT_NE(w, nullptr);
    const Model* m = e->model.get();
    ASSERT_GT(m->part_count, 0u);
    const uint32_t parts = c.colour == 0 ? 0u : std::min<uint32_t>(m->part_count, kEm13Layers);
    EXPECT_EQ(w->layer_count, parts) << int(c.kind);
    for (uint32_t p = 0; p < m->part_count; ++p) {
      const bool laid = p < parts;
      bool listed = false;
      for (uint32_t link = model_part(m, p)->keyed_list; link != 0;
           link = emu::to_ptr<const ModelPartNode>(link)->next)
        listed |= laid && link == emu::to_addr(&w->layers[p].node);
      EXPECT_EQ(listed, laid) << "kind " << int(c.kind) << " part " << p;
      if (laid) EXPECT_EQ(w->layers[p].colour, c.colour) << "kind " << int(c.kind);
    }
    enemy_remove(e);
    frame(2);
  }
}

TEST_F(Em13Kind, AnEventsResetMakesTheAuraAgainAndCountsIt) {
  EnemyObject* e = warrior();
  ASSERT_NE(e, nullptr);
  const uint8_t before = em13_work(e)->fx_count;
  const uint32_t made = effects();
  em13_fx_reset(e);
  EXPECT_EQ(em13_work(e)->fx_count, before + 1);
  // Nine pair spawners and five emitters.
  EXPECT_EQ(effects(), made + 14);
  // Another kind's enemy is left alone.
  EnemyObject* other = spawn(0x00);
  ASSERT_NE(other, nullptr);
  em13_fx_reset(other);
  EXPECT_EQ(em13_work(e)->fx_count, before + 1);
}

}  // namespace

namespace {

// Kind 0x13's entrance while an event holds it: the pieces wait 60 frames at the table's places
// around (355, -5, 713), fly home over 70 and the warrior stands whole; the in-area mode 3 skips
// to the end on the first frame.
TEST_F(Em13Kind, TheEntranceFliesThePiecesHomeOrSkipsToTheEndInModeThree) {
  for (int8_t mode : {int8_t(0), int8_t(3)}) {
    EnemyObject* e = warrior(kEm13Kind);
    ASSERT_NE(e, nullptr);
    e->flags |= kObjEventHeld;
    game_record().mode = mode;
    run(3);
    EXPECT_FLOAT_EQ(e->position.x, 355.0f);
    EXPECT_FLOAT_EQ(e->position.z, 713.0f);
    EXPECT_EQ(e->angles.y, 0x2da);
    if (mode == 3) {
      EXPECT_EQ(e->kind_bits, kEm13Whole);
      EXPECT_EQ(detached(e), 0u);
    } else {
      EXPECT_EQ(e->kind_bits, kEm13InPieces);
      EXPECT_EQ(detached(e), kEm13Joints);
      const Mat4* hip = model_world_matrix(e->model.get(), 0);
      EXPECT_FLOAT_EQ(hip->row[3].x, 411.0f);
      EXPECT_FLOAT_EQ(hip->row[3].z, 829.0f);
      uint32_t n = 3;
      for (; n < 400 && e->kind_bits != kEm13Whole; ++n) run();
      EXPECT_GT(n, 60u + 3u);
      EXPECT_EQ(e->kind_bits, kEm13Whole);
      EXPECT_EQ(detached(e), 0u);
    }
    EXPECT_EQ(e->target_level, 3);
    EXPECT_EQ(e->think_mode, 1);
    EXPECT_EQ(em13_work(e)->fx_count, 1) << "no second aura over the appearance's";
    game_record().mode = 0;
    enemy_remove(e);
    frame(2);
  }
}

}  // namespace

namespace {

// Four planes that every point lies far inside (or, with the sign turned, far outside).
Mat4 view_planes(float side) {
  Mat4 m{};
  m.row[3] = Vec4{side, side, side, side};
  return m;
}

// The choice by distance class and the random draws, facing the target in view.
TEST_F(Em13Kind, TheChoiceFollowsTheDistanceClassAndItsDraws) {
  const Mat4 saved = Vu0ClipPlaneMatrix;
  Vu0ClipPlaneMatrix = view_planes(-1.0e6f);
  struct Case {
    float distance;
    uint32_t draws[3];
    uint8_t state, sub_state, parameter;
  };
  const Case cases[] = {
      {800.0f, {0}, 0, 0, 0},       {800.0f, {1}, 1, 0, 5},       {800.0f, {2}, 2, 2, 0},
      {800.0f, {3}, 1, 0, 7},       {600.0f, {1}, 1, 0, 5},       {600.0f, {2, 1}, 2, 2, 0},
      {600.0f, {2, 0}, 1, 0, 0},    {400.0f, {0}, 1, 0, 5},       {400.0f, {3}, 2, 2, 0},
      {200.0f, {1, 1, 1}, 2, 0, 1}, {200.0f, {1, 0, 0}, 2, 1, 0}, {200.0f, {3}, 1, 0, 4},
      {100.0f, {1, 1}, 2, 1, 1},    {100.0f, {0, 1}, 1, 0, 4},
  };
  EnemyObject* e = warrior();
  ASSERT_NE(e, nullptr);
  for (const Case& c : cases) {
    e->target_distance = c.distance;
    e->target_angle = uint16_t(e->angles.y);
    enemy_state_set(e, 0);
    kindtest::script_rand({c.draws[0], c.draws[1], c.draws[2]});
    em13_choose(e);
    EXPECT_EQ(e->state, c.state) << c.distance << " first draw " << c.draws[0];
    EXPECT_EQ(e->sub_state, c.sub_state) << c.distance << " first draw " << c.draws[0];
    EXPECT_EQ(e->parameter, c.parameter) << c.distance << " first draw " << c.draws[0];
  }
  // Turned away from the target it turns first, whatever the distance.
  e->target_angle = uint16_t(e->angles.y + 2048);
  em13_choose(e);
  EXPECT_EQ(e->state, 1);
  EXPECT_EQ(e->parameter, 6);
  // Out of view it walks in, the far walk beyond 600.
  Vu0ClipPlaneMatrix = view_planes(1.0e6f);
  for (const float d : {100.0f, 601.0f}) {
    e->target_distance = d;
    em13_choose(e);
    EXPECT_EQ(e->state, 1);
    EXPECT_EQ(e->parameter, d > 600.0f ? 7 : 5) << d;
  }
  Vu0ClipPlaneMatrix = saved;
}

}  // namespace

namespace {

// At the middle distance, turned from the target by more than its window, it walks round by the
// side of the turn: walk 2 one way, walk 3 the other.
TEST_F(Em13Kind, AtTheMiddleDistanceItWalksRoundByTheSideOfTheTurn) {
  const Mat4 saved = Vu0ClipPlaneMatrix;
  Vu0ClipPlaneMatrix = view_planes(-1.0e6f);
  EnemyObject* e = warrior();
  ASSERT_NE(e, nullptr);
  const int16_t yaw = e->angles.y;
  uint8_t walks[2] = {};
  for (int32_t side : {0, 1}) {
    obj_set_yaw_matrix(e, yaw);
    e->target_distance = 600.0f;
    e->target_angle = uint16_t((yaw + (side ? -0x200 : 0x200)) & 0xfff);
    enemy_state_set(e, 0);
    kindtest::script_rand({2});
    em13_choose(e);
    EXPECT_EQ(e->state, 1) << "side " << side;
    walks[side] = e->parameter;
  }
  EXPECT_EQ(walks[0], 3);
  EXPECT_EQ(walks[1], 2);
  Vu0ClipPlaneMatrix = saved;
}

// The first chain: its three motions in turn, the last one striking with hit parameter 33.
TEST_F(Em13Kind, TheFirstChainsLastMotionStrikesWithItsOwnHitParameter) {
  EnemyObject* e = warrior();
  ASSERT_NE(e, nullptr);
  enemy_state_set(e, 2, 1, 0);
  std::vector<std::pair<uint32_t, uint8_t>> seen;
  for (uint32_t n = 0; n < 400 && e->state == 2; ++n) {
    run();
    const std::pair<uint32_t, uint8_t> now{motion_of(e), e->hit_param};
    if (e->state == 2 && (seen.empty() || seen.back() != now)) seen.push_back(now);
  }
  EXPECT_EQ(seen, (std::vector<std::pair<uint32_t, uint8_t>>{{0x5b, 32}, {0x51, 32}, {0x52, 33}}));
}

// A light hit plays the flinch of the side it came from from the motion's first frame.
TEST_F(Em13Kind, ALightHitPlaysTheFlinchOfItsSideFromTheFirstFrame) {
  for (uint8_t side = 0; side < 4; ++side) {
    EnemyObject* e = warrior();
    ASSERT_NE(e, nullptr);
    e->hp = 100;
    hit_from_player(e, 0, 0);
    e->last_hit.direction_class = side;
    e->hits_taken = 0;
    e->hit_stop = 0;
    enemy_state_set(e, 3, 0);
    frame();
    auto* c = static_cast<MotionControllerLayers*>(e->motion_links.motion_current.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(motion_of(e), 0x80u + side) << "side " << int(side);
    EXPECT_EQ(motion_get_frame(c, 0), 1) << "side " << int(side);
    enemy_remove(e);
    frame(2);
  }
}

// The throw: the charge at frame 3 (4 when fast), the bolt once between frames 104 and 107 with
// the fast flag, the wait after it.
TEST_F(Em13Kind, TheThrowChargesOnceAndLetsTheBoltGoOnce) {
  std::vector<enemytest::MotionScript> motions = kindtest::every_motion(60);
  motions[0x58].length = 130;
  motion = enemytest::FakeMotion{motions};
  // In view: a throw whose thrower is out of view gives the think its turn at frame 40.
  const Mat4 saved = Vu0ClipPlaneMatrix;
  Vu0ClipPlaneMatrix = view_planes(-1.0e6f);
  for (const uint32_t bit : {0u, 0x100u}) {
    EnemyObject* e = warrior(kEm13Kind);
    ASSERT_NE(e, nullptr);
    // A beam of the last case's warrior, whose record this one may take over, is not counted.
    const uint32_t beams = charging_beams(e);
    enemytest::script_fast_random(bit);
    e->hit_stop = 0;
    enemy_state_set(e, 2, 2);
    uint32_t n = 0;
    for (; n < 300 && e->step != 2; ++n) run();
    ASSERT_EQ(e->step, 2) << "bit " << bit;
    EXPECT_EQ(charging_beams(e), beams + 1) << "bit " << bit;
    ASSERT_EQ(obj_count(4, 0xd1, 0), 1u) << "bit " << bit;
    GameObject* bolt = obj_find(4, 0xd1, 0);
    EXPECT_EQ(static_cast<PartObject*>(bolt)->owner_kind, kEm13Kind);
    const Vec4& v = bolt->destination;
    EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), bit != 0 ? 30.0f : 25.0f, 0.01f)
        << "the fast throw's bolt is the fast one";
    hit_volume_detach_all(bolt);
    obj_destroy(bolt);
    enemy_remove(e);
    frame(2);
  }
  Vu0ClipPlaneMatrix = saved;
}

// In area 0x80b only kind 0x2e comes together, and only once it is raised.
TEST_F(Em13Kind, InTheRaisingAreaOnlyARaisedEm2eAssembles) {
  const uint16_t area = g_AreaState.area;
  g_AreaState.area = 0x80b;
  for (uint8_t kind : {kEm13Kind, kEm2eKind}) {
    EnemyObject* e = spawn(kind, 3, 100.0f);
    ASSERT_NE(e, nullptr);
    for (uint32_t n = 0; n < 700; ++n) run();
    EXPECT_EQ(e->state, 4) << "kind " << int(kind);
    EXPECT_EQ(e->step, 3) << "kind " << int(kind) << " waits";
    e->kind_bits = kEm13Raised;
    for (uint32_t n = 0; n < 100 && e->state == 4 && e->busy != 0; ++n) run();
    if (kind == kEm2eKind) {
      EXPECT_EQ(e->busy, 0);
      EXPECT_EQ(e->kind_bits, kEm13Whole);
    } else {
      EXPECT_EQ(e->step, 3) << "the others stay waiting";
    }
    enemy_remove(e);
    frame(2);
  }
  g_AreaState.area = area;
}

}  // namespace

namespace {

// A hit that only pushes slides the warrior away from its attacker, 6 then slowing to nothing
// over three frames, and starts no reaction.
TEST_F(Em13Kind, APushOnlyHitSlidesItAwayFromTheAttackerSlowingToAStop) {
  EnemyObject* e = warrior();
  ASSERT_NE(e, nullptr);
  // The attacker to its side: away from it is neither ahead nor behind.
  player->position = e->position;
  player->position.x += 300.0f;
  const Vec4 from = e->position;
  const int32_t hp = e->hp;
  hit_from_player(e, 10, 0, 0x8000);
  run(6);
  EXPECT_NEAR(e->position.x - from.x, -12.0f, 0.05f);
  EXPECT_NEAR(e->position.z - from.z, 0.0f, 0.05f);
  EXPECT_LT(e->hp, hp);
  EXPECT_NE(e->state, 3) << "no reaction";
}

}  // namespace

namespace {

// While one of its bolts is out, a warrior farther than 220 from its target stops being a target
// for the lock-on; at 220 it stays one.
TEST_F(Em13Kind, WithABoltOutItIsNoTargetOnlyBeyond220) {
  for (const float d : {220.0f, 220.5f}) {
    EnemyObject* e = warrior();
    ASSERT_NE(e, nullptr);
    ASSERT_NE(part_create(e, kEm13BoltPart, 1, 1, 0, 0, 0), nullptr);
    enemy_state_set(e, 0);
    e->busy = 1;
    player->position = Vec4{e->position.x + d, e->position.y, e->position.z, 1.0f};
    run();
    EXPECT_FLOAT_EQ(e->target_hdist, d);
    EXPECT_EQ(e->target_level, d > 220.0f ? 0 : 3) << d;
    enemy_remove(e);
    frame(2);
  }
}

}  // namespace
