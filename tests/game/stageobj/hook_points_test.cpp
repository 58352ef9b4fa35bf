// The chain's hook points: the reach brightness and its falloff, the nearest route entry, the
// record of no route that the areas hand over, the roam to the nearest spot and its hook-ready
// volume, the done flag, and a hooked action's hand-shake with the player's flags.
#include <gtest/gtest.h>

#include "class/c_pause.h"
#include "game/area_control/area_control.h"
#include "game/enemy/core/enemy_object.h"
#include "game/flow/progress.h"
#include "game/object/hit_volume.h"
#include "game/object/object_manager.h"
#include "game/player/character_records.h"
#include "game/player/pl01_grapple_point.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"
#include "game/stageobj/river_kinds.h"
#include "game/stageobj/stageobj_services.h"
#include "stageobj_world.h"

namespace {

using sotest::KindCase;
using sotest::StageObjWorld;
using sotest::test_model;

constexpr uint32_t kHookable = 0x10000, kMoveStart = 0x40000, kMoveHeld = 0x80000;

class HookPoints : public StageObjWorld {
 protected:
  void SetUp() override {
    StageObjWorld::SetUp();
    player = sotest::console_player(Vec4{0, 0, 0, 1});
    ASSERT_NE(player, nullptr);
    game_player().kind = 1;
  }
  void TearDown() override {
    obj_player_set(nullptr);
    game_player().kind = 0;
    g_AreaState.area = 0;
    pause_source_clear(kPauseM, ~0u);
    StageObjWorld::TearDown();
  }
  // Route entries in console memory: resting points and reach spheres.
  static HookRouteEntry* entries(std::initializer_list<HookRouteEntry> list) {
    auto* e = emu::console_static<HookRouteEntry>(uint32_t(list.size()));
    uint32_t i = 0;
    for (const HookRouteEntry& x : list) e[i++] = x;
    return e;
  }
  static HookRouteEntry entry(float x, float z, float radius, uint32_t action = 0) {
    HookRouteEntry e{};
    e.action = action;
    e.rest[0] = x;
    e.rest[1] = 300;
    e.rest[2] = z;
    e.reach[0] = x;
    e.reach[1] = 0;
    e.reach[2] = z;
    e.reach[3] = radius;
    return e;
  }
  // One hook point placed by the areas' call, with a small model.
  static GameObject* spawn(const HookPointRecord& r) {
    area_spawn_kind30(reinterpret_cast<const uint8_t*>(&r), 1);
    GameObject* o = obj_find(5, 0x1e, 0);
    if (o != nullptr) o->model = test_model(4, 4);
    return o;
  }
  static HookWork* work(GameObject* o) { return emu::to_ptr<HookWork>(o->extra_work.addr); }
  static bool volume_on(GameObject* o) {
    return o->hit_volume_count != 0 && o->hit_volumes[0].get()->active != 0;
  }
  CharacterObject* player = nullptr;
};

TEST_F(HookPoints, ReachBrightnessFallsOffOver150BeyondTheRadius) {
  struct Case {
    float distance, height;
    float radius;
    uint8_t brightness;
  };
  const Case cases[] = {
      {275, 0, 200, 64},  {199, 0, 200, 128},
      {351, 0, 200, 0},   {100, 500, -200, 128},  // a negative radius ignores the height
      {100, 500, 200, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    player->position = Vec4{c.distance, c.height, 0, 1};
    const float sphere[4] = {0, 0, 0, c.radius};
    EXPECT_EQ(hook_reach_brightness(sphere), c.brightness);
  }
  player->position = Vec4{0, 0, 0, 1};
  const float sphere[4] = {0, 0, 0, 200};
  pause_source_set(kPauseM, 0x8000000);
  EXPECT_EQ(hook_reach_brightness(sphere), 0) << "an event runs";
}

TEST_F(HookPoints, InTheRiverStretchTheRaftIsTheReference) {
  g_AreaState.area = 0xa02;
  KindCase c;
  c.kind = 0x99;
  c.position = Vec4{5000, 280, 5000, 1};
  ASSERT_NE(place(c), nullptr);
  const float sphere[4] = {5000, 280, 5100, 200};
  EXPECT_EQ(hook_reach_brightness(sphere), 128);
  g_AreaState.area = 0xa01;
  EXPECT_EQ(hook_reach_brightness(sphere), 0);
}

TEST_F(HookPoints, NearestEntryKeepsTheLowerIndexOnATie) {
  HookPointRecord r{};
  r.entry_count = 3;
  r.entries = entries({entry(1000, 0, 100), entry(-500, 0, 100), entry(500, 0, 100)});
  EXPECT_EQ(hook_nearest_entry(r), 1u);
  player->position = Vec4{600, 0, 0, 1};
  EXPECT_EQ(hook_nearest_entry(r), 2u);
}

TEST_F(HookPoints, ARecordWithoutARouteStaysDarkAndIsNeverHookable) {
  const HookPointRecord zero{};
  GameObject* o = spawn(zero);
  ASSERT_NE(o, nullptr);
  o->position = Vec4{10, 20, 30, 1};
  player->position = o->position;
  const auto f = step(o, 30);
  ASSERT_TRUE(f.back().alive);
  EXPECT_EQ(f.back().flags & 0x2, 0) << "never shown";
  EXPECT_FALSE(volume_on(o));
  EXPECT_EQ(pl_block_of(player)->lock_flags2 & kHookable, 0u);
  EXPECT_FLOAT_EQ(o->position.x, 10);
}

TEST_F(HookPoints, OnlyTheChainCharacterGetsHookPoints) {
  const HookPointRecord zero{};
  game_player().kind = 0;
  area_spawn_kind30(reinterpret_cast<const uint8_t*>(&zero), 1);
  EXPECT_EQ(obj_find(5, 0x1e, 0), nullptr);
}

TEST_F(HookPoints, RoamsToTheNearestSpotAndIsHookableOnlyFullyBright) {
  HookPointRecord r{};
  r.entry_count = 2;
  r.done_flag = 900;
  r.entries = entries({entry(0, 0, 200), entry(1000, 0, 200)});
  player->position = Vec4{1000, 0, 0, 1};
  GameObject* o = spawn(r);
  ASSERT_NE(o, nullptr);
  EXPECT_FLOAT_EQ(o->position.x, 0) << "placed at entry 0's rest";
  step(o, 400);
  EXPECT_EQ(o->state, 2);
  EXPECT_EQ(work(o)->index, 1);
  EXPECT_NEAR(o->position.x, 1000, 8);
  EXPECT_EQ(work(o)->brightness, 128);
  EXPECT_TRUE(volume_on(o));
  EXPECT_NE(pl_block_of(player)->lock_flags2 & kHookable, 0u);
  // Out of reach it fades to the floor and the volume goes off.
  player->position = Vec4{1000, 0, 2000, 1};
  step(o, 2);
  EXPECT_EQ(work(o)->brightness, 48);
  EXPECT_FALSE(volume_on(o));
  // The done flag darkens it and the chain's haul reads it.
  player->position = Vec4{1000, 0, 0, 1};
  EXPECT_EQ(sobj5_1e_flag_test(o), 0);
  game_flag_set(900);
  EXPECT_EQ(sobj5_1e_flag_test(o), 1);
  const auto f = step(o, 2);
  EXPECT_EQ(f.back().flags & 0x2, 0);
  EXPECT_FALSE(volume_on(o));
}

// Action 3 follows its own formula: six frames that take the point 15 down, then it waits for
// the player to end its move and brakes over 16 frames before returning.
TEST_F(HookPoints, LiftActionHandShakesWithThePlayersBits) {
  auto* move = emu::console_static<float>(4);
  move[0] = 0;
  move[1] = 600;
  move[2] = 0;
  reinterpret_cast<int32_t*>(move)[3] = 30;
  HookRouteEntry e = entry(0, 0, 200, 3);
  e.action_data = reinterpret_cast<const uint8_t*>(move);
  HookPointRecord r{};
  r.entry_count = 1;
  r.entries = entries({e});
  GameObject* o = spawn(r);
  ASSERT_NE(o, nullptr);
  step(o, 100);
  ASSERT_EQ(o->state, 2);
  o->state = 3;  // hooked
  o->sub_state = 0;
  CharacterBlock* b = pl_block_of(player);
  step(o, 5);
  EXPECT_EQ(o->sub_state, 1) << "waits for the move's start";
  const float y = o->position.y;
  b->lock_flags2 |= kMoveStart;
  step(o, 8);  // the start, six steps down and the hold
  EXPECT_NEAR(o->position.y, y - 15, 1e-3);
  EXPECT_NE(b->lock_flags2 & kMoveHeld, 0u);
  const Vec4 v = pl01_grapple_velocity(o);
  EXPECT_NEAR(v.y, (600 - o->position.y) / 30, 1e-3);
  EXPECT_EQ(work(o)->move_frames, 30);
  step(o, 20);
  EXPECT_EQ(o->sub_state, 3) << "holds while the player moves";
  b->lock_flags2 &= ~kMoveHeld;
  step(o, 1);
  EXPECT_EQ(b->lock_flags2 & kMoveStart, 0u);
  step(o, 16);
  EXPECT_GE(o->sub_state, 10) << "returns";
  step(o, 400);
  EXPECT_EQ(o->state, 2);
}

// A carried point drops off once its carrier is gone, even when another enemy has taken the
// carrier's place in memory.
TEST_F(HookPoints, ACarriedPointDropsOffWhenItsCarrierIsFreed) {
  auto* carried = emu::console_static<uint8_t>(24);
  carried[18] = 5;  // the enemy set id
  HookPointRecord r{};
  r.wait_type = 3;
  r.entry_count = 1;
  r.entries = entries({entry(0, 0, 200)});
  r.wait_data = carried;
  auto* enemy = static_cast<EnemyObject*>(make(2, 1));
  ASSERT_NE(enemy, nullptr);
  enemy->defeat_id = 5;
  enemy->hp = 10;
  enemy->model = test_model(1, 2);
  GameObject* o = spawn(r);
  ASSERT_NE(o, nullptr);
  step(o, 3);
  ASSERT_EQ(o->state, 0);
  ASSERT_EQ(o->sub_state, 2) << "carried";
  obj_destroy(enemy);
  obj_remove_marked_all();
  auto* other = static_cast<EnemyObject*>(make(2, 3));
  ASSERT_NE(other, nullptr);
  other->hp = 10;
  step(o, 1);
  EXPECT_EQ(o->state, 1) << "appears from where it hung";
}

}  // namespace
