// The pushed raft: its push by the riders (halved for a player without help, and for the
// companion until it faces along the river), the water of area 0x404 that falls while it moves
// and rises once it has stood 90 frames, the hit points the high water costs, the skipped
// arrival, and its absence once flag 291 is set.
#include <gtest/gtest.h>

#include "game/flow/progress.h"
#include "game/object/collision_sphere.h"
#include "game/object/object_manager.h"
#include "game/player/character_records.h"
#include "game/stage/area_state.h"
#include "game/stageobj/river_kinds.h"
#include "stageobj_world.h"

namespace {

using sotest::KindCase;
using sotest::StageObjWorld;

class PushedRaft : public StageObjWorld {
 protected:
  void SetUp() override {
    StageObjWorld::SetUp();
    player = sotest::console_player(Vec4{0, 0, 0, 1});
    ASSERT_NE(player, nullptr);
    player->hp = 100;
  }
  void TearDown() override {
    obj_player_set(nullptr);
    g_AreaState = AreaState{};
    StageObjWorld::TearDown();
  }
  GameObject* raft(uint16_t area) {
    g_AreaState.area = area;
    KindCase c;
    c.kind = 0x55;
    c.position = Vec4{9000, 750, 8200, 1};
    GameObject* o = place(c);
    if (o != nullptr) step(o, 1);
    return o;
  }
  // A companion (class 1, kind 2) with one sphere, standing at the point.
  GameObject* companion(const Vec4& at, int16_t yaw) {
    GameObject* c = make(1, 2);
    if (c == nullptr) return nullptr;
    c->position = at;
    c->angles.y = yaw;
    Vec4 size{40, 150, 0, 1};
    collision_sphere_add(c, &size, nullptr, nullptr);
    return c;
  }
  CharacterObject* player = nullptr;
};

TEST_F(PushedRaft, TheCompanionPushesItFullyOnceItFacesAlongTheRiver) {
  struct Case {
    bool on;
    int16_t yaw;
    float per_frame;
  };
  for (const Case c : {Case{false, 1024, 0.0f}, Case{true, 1024, 2.2f}, Case{true, 0, 1.1f}}) {
    SCOPED_TRACE(c.yaw);
    GameObject* o = raft(0x405);
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->state, 1);
    GameObject* sb = companion(c.on ? o->position : Vec4{0, -5000, 0, 1}, c.yaw);
    ASSERT_NE(sb, nullptr);
    ASSERT_GT(sb->sphere_count, 0);
    // The frame's list of stage objects the riders test, and the raft's sphere where the
    // collision pass puts it.
    obj_snapshot();
    collision_spheres_step(o);
    const float x = o->position.x;
    step(o, 10);
    EXPECT_NEAR(o->position.x - x, 10 * c.per_frame, 1e-2);
    EXPECT_EQ(o->angles.z, int16_t(int32_t((o->position.x - 8700) * -3) & 0xfff));
    obj_destroy(sb);
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

TEST_F(PushedRaft, WaterRisesOnceTheRaftHasStood90FramesAndHurtsAtItsTop) {
  g_AreaState.water_level = 700;
  GameObject* o = raft(0x404);
  ASSERT_NE(o, nullptr);
  step(o, 89);  // idle frames 1-89 lower it, to its floor
  EXPECT_FLOAT_EQ(g_AreaState.water_level, 670);
  step(o, 1);  // from the 90th idle frame on it rises
  EXPECT_NEAR(g_AreaState.water_level, 670.2f, 1e-3);
  step(o, 10);
  EXPECT_NEAR(g_AreaState.water_level, 672.2f, 1e-3);
  step(o, 600);
  EXPECT_FLOAT_EQ(g_AreaState.water_level, 760);
  EXPECT_LT(player->hp, 100) << "under water";
  const int32_t hp = player->hp;
  player->position.y = 800;  // the head above the water
  step(o, 5);
  EXPECT_EQ(player->hp, hp);
}

TEST_F(PushedRaft, SkippedArrivalParksItAndItIsGoneOnceFlag291IsSet) {
  game_flag_set(3074);
  GameObject* o = raft(0x403);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->state, 0);
  const auto f = step(o, 1);
  EXPECT_EQ(f[0].state, 2);
  EXPECT_FLOAT_EQ(o->position.x, 10020);
  EXPECT_EQ(o->angles.z, 3504);
  EXPECT_TRUE(game_flag_test(3076));
  obj_destroy(o);
  obj_remove_marked_all();
  game_flag_set(291);
  g_AreaState.area = 0x404;
  KindCase c;
  c.kind = 0x55;
  GameObject* gone = place(c);
  ASSERT_NE(gone, nullptr);
  const auto g = step(gone, 1);
  EXPECT_TRUE(!g[0].alive || g[0].routine == kRoutineEnd);
}

}  // namespace
