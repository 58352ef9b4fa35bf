// The river raft: the chain's pull in the river stretch (its length from the raft's own list, and
// a pull past the list or on its end mark moving nothing), the ride's stops counted apart from the
// pulls, the ride's timing and break-up, the boarding of area 0xa01 and the bob.
#include <gtest/gtest.h>

#include <cmath>

#include "class/c_pause.h"
#include "game/flow/progress.h"
#include "game/object/object_manager.h"
#include "game/player/character_records.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"
#include "game/stageobj/river_kinds.h"
#include "game/stageobj/stageobj_services.h"
#include "stageobj_world.h"

namespace {

using sotest::KindCase;
using sotest::StageObjWorld;
using sotest::test_model;

constexpr uint32_t kStopFlag0 = 3077;

class Raft : public StageObjWorld {
 protected:
  void SetUp() override {
    StageObjWorld::SetUp();
    player = sotest::console_player(Vec4{0, 0, 0, 1});
    ASSERT_NE(player, nullptr);
  }
  void TearDown() override {
    obj_player_set(nullptr);
    g_AreaState.area = 0;
    g_AreaState.door = 0;
    pause_source_clear(kPauseM, ~0u);
    StageObjWorld::TearDown();
  }
  // The raft in the area through its first two frames (set-up and the route's start), then
  // standing at (x, z).
  GameObject* raft(uint16_t area, uint8_t door, float x, float z, uint8_t number = 0) {
    g_AreaState.area = area;
    g_AreaState.door = door;
    KindCase c;
    c.kind = 0x99;
    c.number = number;
    c.position = Vec4{5010, 280, 8435, 1};
    GameObject* o = place(c, test_model(6, 4));
    if (o == nullptr) return nullptr;
    step(o, 2);
    o->position.x = x;
    o->position.z = z;
    return o;
  }
  static RaftWork* work(GameObject* o) { return emu::to_ptr<RaftWork>(o->extra_work.addr); }
  // A still river: the ride's cruise speed taken away so that only a pull or a stop moves it.
  static void hold(GameObject* o) {
    work(o)->vel = Vec4{};
    work(o)->cruise_vx = work(o)->cruise_vz = 0;
  }
  GameObject* marker(uint8_t number, float x, float z) {
    KindCase c;
    c.kind = 0xe5;
    c.variant = 1;
    c.number = number;
    c.position = Vec4{x, 164, z, 1};
    return place(c);
  }
  static void pull(float x, float z) {
    const Vec4 p{x, 500, z, 1};
    sobj5_99_move_to(&p, 7);
  }
  CharacterObject* player = nullptr;
  // Frames until the raft leaves the state; 0 when it does not within the limit.
  int frames_in(GameObject* o, uint8_t state, int limit = 1000) {
    for (int i = 1; i <= limit; ++i)
      if (step(o, 1).back().state != state) return i;
    return 0;
  }
};

TEST_F(Raft, PullMovesStraightToThePointOverTheListsFrames) {
  GameObject* o = raft(0xa02, 0, 5000, 6000);
  ASSERT_NE(o, nullptr);
  hold(o);
  pull(5600, 7200);
  const auto f = step(o, 120);
  EXPECT_NEAR(f[0].position.x, 5005, 1e-3);
  EXPECT_NEAR(f[0].position.z, 6010, 1e-3);
  EXPECT_EQ(f[118].sub_state, 1);
  EXPECT_EQ(f[119].sub_state, 0);
  EXPECT_NEAR(o->position.x, 5600, 0.05);
  EXPECT_NEAR(o->position.z, 7200, 0.05);
  EXPECT_EQ(work(o)->counter, 1);
}

// Entry 0's list of four has no end mark; entry 2's ends after three pulls.
TEST_F(Raft, PullPastItsListOrOnItsEndMarkMovesNothing) {
  struct Case {
    uint8_t door;
    int allowed;
  };
  for (const Case c : {Case{0, 4}, Case{2, 3}}) {
    SCOPED_TRACE(c.door);
    GameObject* o = raft(0xa02, c.door, 5000, 6000);
    ASSERT_NE(o, nullptr);
    hold(o);
    for (int i = 0; i < c.allowed; ++i) {
      pull(5000, 6000 + 120.0f * float(i + 1));
      step(o, 120);
    }
    const Vec4 before = o->position;
    pull(6000, 7000);
    const auto f = step(o, 3);
    EXPECT_EQ(f[0].sub_state, 0);
    EXPECT_TRUE(std::isfinite(o->position.x) && std::isfinite(o->position.z));
    EXPECT_FLOAT_EQ(o->position.x, before.x);
    EXPECT_FLOAT_EQ(o->position.z, before.z);
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

TEST_F(Raft, PullsDoNotSkipTheRidesMarkers) {
  GameObject* o = raft(0xa02, 0, 5000, 6000);
  ASSERT_NE(o, nullptr);
  hold(o);
  pull(5000, 6060);
  step(o, 120);
  pull(5000, 6120);
  step(o, 120);
  ASSERT_EQ(work(o)->counter, 2);
  // The marker of the pulls' count lies at hand: it is not the raft's next stop.
  marker(2, 5000, 6200);
  auto f = step(o, 1);
  EXPECT_EQ(f[0].state, 1);
  EXPECT_EQ(std::count(f[0].flags_set.begin(), f[0].flags_set.end(), kStopFlag0 + 2), 0);
  marker(0, 5100, 6200);
  f = step(o, 1);
  EXPECT_EQ(f[0].state, 2);
  EXPECT_EQ(f[0].flags_set, std::vector<uint32_t>{kStopFlag0});
}

TEST_F(Raft, RideStopsWaitsDriftsBackAndReturnsToCruise) {
  GameObject* o = raft(0xa02, 0, 4600, 6600);
  ASSERT_NE(o, nullptr);
  const float cruise_z = work(o)->cruise_vz;
  marker(0, 4600, 6650);
  EXPECT_EQ(frames_in(o, 1, 2), 1);  // the marker is at hand
  EXPECT_EQ(frames_in(o, 2, 2), 1);  // the stop itself
  EXPECT_EQ(work(o)->stops, 1);
  EXPECT_EQ(work(o)->look, 1);
  EXPECT_EQ(frames_in(o, 3), 62);   // 61 frames of waiting
  EXPECT_EQ(frames_in(o, 4), 182);  // 181 frames of drift in x alone
  EXPECT_EQ(frames_in(o, 5), 301);  // 300 frames to the stop point
  EXPECT_NEAR(o->position.x, 4558, 0.1);
  EXPECT_NEAR(o->position.z, 6576, 0.1);
  EXPECT_EQ(o->state, 1);
  EXPECT_FLOAT_EQ(work(o)->vel.z, cruise_z);
}

TEST_F(Raft, ThirdStopBreaksTheRaftAndThePlayerDiesAfterIt) {
  GameObject* o = raft(0xa02, 0, 4600, 6600);
  ASSERT_NE(o, nullptr);
  player->hp = 10;
  player->routine = kRoutineMain;
  work(o)->stops = 2;
  marker(2, 4600, 6650);
  step(o, 2);
  ASSERT_EQ(o->state, 6);
  EXPECT_EQ(work(o)->look, 3);
  EXPECT_EQ(player->state, 10);
  EXPECT_EQ(player->sub_state, 7);
  EXPECT_TRUE(game_flag_test(3083));
  for (int i = 0; i < 121; ++i) {
    step(o, 1);
    ASSERT_EQ(o->state, 6) << i;
    ASSERT_GT(player->hp, 0) << i;
  }
  step(o, 1);
  EXPECT_EQ(o->state, 7);
  EXPECT_LT(player->hp, 0);
}

TEST_F(Raft, BoardingRaftStartsOnlyWithBothRidersInItsQuadrilateral) {
  asset_new(1, kAssetAny, kAssetAny, 0);
  GameObject* companion = obj_create({1, 0, 0, 0, 0, 0, 0});
  ASSERT_NE(companion, nullptr);
  companion->number = 0;
  companion->position = Vec4{0, 0, 0, 1};
  player->position = Vec4{3800, 280, 3300, 1};  // inside quadrilateral 1
  g_AreaState.area = 0xa01;
  KindCase c;
  c.kind = 0x99;
  c.number = 1;
  GameObject* o = place(c, test_model(6, 4));
  ASSERT_NE(o, nullptr);
  auto f = step(o, 30);
  EXPECT_EQ(f.back().state, 5);
  EXPECT_FLOAT_EQ(o->position.x, 3810);
  EXPECT_FALSE(game_flag_test(525));
  companion->position = Vec4{3900, 280, 3200, 1};
  f = step(o, 3);
  EXPECT_TRUE(game_flag_test(525));
  EXPECT_EQ(f.back().state, 2);
  const float z = o->position.z;
  step(o, 10);
  EXPECT_NEAR(o->position.z - z, 10 * (2500.0f - 3404.0f) / 1300.0f, 1e-2);
}

TEST_F(Raft, BobsByAFifthOfTheSineOverAPeriodOf256Frames) {
  GameObject* o = raft(0xa02, 0, 5000, 6000);
  ASSERT_NE(o, nullptr);
  hold(o);
  const float y0 = o->position.y;
  const uint32_t phase = work(o)->bob_phase;
  auto f = step(o, 256);
  EXPECT_NEAR(f[0].position.y - y0, 0.2f * calc_sin(int32_t(phase)), 1e-4);
  EXPECT_NEAR(f[255].position.y, y0, 1e-2);
  EXPECT_EQ(work(o)->bob_phase, phase);
}

}  // namespace
