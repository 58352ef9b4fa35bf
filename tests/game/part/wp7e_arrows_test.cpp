// The arrow volleys: the areas' conditions and the spawners' intervals, the arrows' arming, flight
// and pitch, and what becomes of an arrow that strikes a barricade or a guard.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "base/heap.h"
#include "class/c_asset.h"
#include "game/flow/progress.h"
#include "game/object/collision_world.h"
#include "game/part/part_util.h"
#include "game/part/wp7e_area_spawn.h"
#include "game/stage/area_state.h"
#include "trap_world.h"

namespace {

using parttest::TrapWorld;

// Tests the volleys of kind 0x7e from two ends. wp7e_area_spawn makes the spawners that suit
// g_AreaState.area, and they shoot while the area's condition holds; arrow() makes a lone arrow to
// test flight and hits. One kind covers both, with sub 0 for a spawner and 1 for an arrow. Hits
// are staged by writing struck and hits_dealt before a frame. The fixture swaps in its own system
// heap and restores the old heap and area afterwards.
constexpr uint32_t kRaftHalt = 3082;

class Arrows : public TrapWorld {
 protected:
  void SetUp() override {
    TrapWorld::SetUp();
    // The asset set the arrows' model builds from lives in the system heap.
    saved_heap_ = g_System.system_heap.get();
    auto* h = emu::console_static<HeapAllocator>(1);
    void* buffer = emu::console_static_bytes(0x1000, 16);
    ASSERT_TRUE(h != nullptr && buffer != nullptr);
    heap_init(h, buffer, 0x1000);
    g_System.system_heap = h;
    ASSERT_NE(asset_new(4, 0x7e, 0, 0), nullptr);
    ASSERT_NE(asset_find(4, 0x7e, 0, 0), nullptr);
    saved_area_ = g_AreaState.area;
    game_flag_clear(kRaftHalt);
  }
  void TearDown() override {
    g_AreaState.area = saved_area_;
    game_flag_clear(kRaftHalt);
    // The assets are set up afresh while the test heap is still the system heap; only then does
    // the old heap return.
    asset_init();
    g_System.system_heap = saved_heap_;
    TrapWorld::TearDown();
  }
  static std::vector<PartObject*> arrows() {
    std::vector<PartObject*> out;
    for (PartObject* p : parts_of(0x7e))
      if (p->sub == 1) out.push_back(p);
    return out;
  }
  static std::vector<PartObject*> spawners() {
    std::vector<PartObject*> out;
    for (PartObject* p : parts_of(0x7e))
      if (p->sub == 0) out.push_back(p);
    return out;
  }
  static ArrowWork* work(PartObject* p) {
    return reinterpret_cast<ArrowWork*>(p->extra_work.get());
  }
  // An arrow leaving `from` with a flight of n frames, past its first frame.
  static PartObject* arrow(const Vec4& from, uint32_t n = 300) {
    PartObject* a = part_spawn(nullptr, 0x7e, 0, 0, 0, 1);
    EXPECT_NE(a, nullptr);
    if (a == nullptr) return nullptr;
    // Set before the first dispatch, because sub decides whether the part is a spawner or an
    // arrow. The aim is taken a frame later, so a test may still place the player after this
    // function returns.
    a->sub = 1;
    a->position = work(a)->arrow_start = from;
    work(a)->flight_time = n;
    part_dispatch(a);
    return a;
  }

 private:
  uint16_t saved_area_ = 0;
  HeapAllocator* saved_heap_ = nullptr;
};

TEST_F(Arrows, EachAreaTakesItsListAndHoldsFireWhileItsConditionFails) {
  // The wood rows sit on both sides of a limit: 6999 holds fire and 7000 shoots. The raft flag
  // counts in area 0xa02 but not in 0xc0e, where arrows come although it is set.
  struct Case {
    const char* what;
    uint16_t area;
    float player_z;
    bool halt;
    float first_x;  // the first spawner's place tells the list
    bool shoots;
  } cases[] = {
      {"wood, player short of 7000", 0xc0d, 6999, false, 5483, false},
      {"wood, player at 7000", 0xc0d, 7000, false, 5483, true},
      {"raft, halted", 0xa02, 0, true, 2815, false},
      {"raft", 0xa02, 0, false, 2815, true},
      {"the wood's end", 0xc0e, 0, true, 2815, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (PartObject* p : parts_of(0x7e)) obj_destroy(p);
    obj_remove_marked_all();
    g_AreaState.area = c.area;
    if (c.halt)
      game_flag_set(kRaftHalt);
    else
      game_flag_clear(kRaftHalt);
    player->position = Vec4{0, 0, c.player_z, 1};
    wp7e_area_spawn();
    const std::vector<PartObject*> s = spawners();
    ASSERT_EQ(s.size(), 8u);
    EXPECT_EQ(s[0]->position.x, c.first_x);
    for (PartObject* p : s) {
      // The first dispatch is the spawner's init; the second can shoot.
      part_dispatch(p);
      part_dispatch(p);
    }
    EXPECT_EQ(arrows().size(), c.shoots ? 8u : 0u);
  }
}

TEST_F(Arrows, ASpawnerShootsTheFrameItsConditionHoldsThenWaitsItsInterval) {
  g_AreaState.area = 0xc0d;
  player->position = Vec4{0, 0, 0, 1};
  wp7e_area_spawn();
  PartObject* s = spawners()[0];  // interval 120
  part_dispatch(s);
  std::vector<uint32_t> shots;
  size_t made = 0;
  for (uint32_t f = 1; f <= 260; ++f) {
    if (f == 11) player->position.z = 7200.0f;
    part_dispatch(s);
    // The arrows are not dispatched here, so none goes away and a changed count means a shot. With
    // an interval of 120 the shots lie 121 frames apart: 11, 132, 253.
    if (arrows().size() != made) shots.push_back(f);
    made = arrows().size();
  }
  EXPECT_EQ(shots, (std::vector<uint32_t>{11, 132, 253}));
  PartObject* a = arrows()[0];
  EXPECT_EQ(a->position, s->position);
  EXPECT_EQ(work(a)->flight_time, 300u);
}

TEST_F(Arrows, AnArrowTakesAVolumeOnlyWithinReachOfThePlayer) {
  // Height is judged apart from the distance on the ground: {300, 299, 300} is about 519 away in
  // space yet arms, being 424 away on the ground and 299 in height. The other rows put the ground
  // limit between 499 and 501 and show that 301 is too far both above and below.
  struct Case {
    Vec4 offset;
    bool armed;
  } cases[] = {
      {{499, 0, 0, 0}, true},   {{0, 0, -501, 0}, false}, {{300, 299, 300, 0}, true},
      {{0, -301, 0, 0}, false}, {{0, 301, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset.x + c.offset.y * 10 + c.offset.z * 100);
    PartObject* a = arrow(Vec4{1000, 2000, 1000, 1});
    ASSERT_NE(a, nullptr);
    player->position = Vec4{1000 + c.offset.x, 2000 + c.offset.y, 1000 + c.offset.z, 1};
    part_dispatch(a);
    EXPECT_EQ(a->hit_volume_count, c.armed ? 1u : 0u);
    EXPECT_EQ(work(a)->armed, c.armed ? 1 : 0);
    if (c.armed) {
      EXPECT_EQ(active_mask(a), 1u);
      EXPECT_EQ(a->attack.damage, 30);
    }
    part_go_routine(a, kRoutineFree);
    part_dispatch(a);
  }
}

TEST_F(Arrows, AnArrowEndsItsFlightAFiftiethOfItsDropShortOfThePlayer) {
  player->position = Vec4{3000, 0, 0, 1};
  PartObject* a = arrow(Vec4{0, 1000, 0, 1});
  ASSERT_NE(a, nullptr);
  std::set<int16_t> pitches;
  for (int f = 0; f < 300; ++f) {
    part_dispatch(a);
    pitches.insert(a->angles.x);
  }
  ASSERT_EQ(a->routine, kRoutineMain);
  // The whole vertical term is scaled: 1000 - 0.04 x (1000 - 0).
  EXPECT_NEAR(a->position.y, 960.0f, 0.01f);
  const float run = std::sqrt(a->position.x * a->position.x + a->position.z * a->position.z);
  EXPECT_NEAR(run, work(a)->run_speed * 300.0f, 0.5f);
  EXPECT_GT(run, 2500.0f);
  EXPECT_GT(pitches.size(), 2u) << "it noses over along the arc";
}

TEST_F(Arrows, WhileTheRaftMovesTheArrowsAim1500FurtherAlongMinusZ) {
  player->position = Vec4{0, 0, 10000, 1};
  CollisionGroupMove& raft = collision_world_get()->groups[0];
  struct Case {
    uint16_t area;
    float shorter;  // how much shorter the moving raft's flight is
  } cases[] = {{0xa02, 1500.0f}, {0xc0d, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area);
    g_AreaState.area = c.area;
    float run[2] = {};
    const uint32_t seed = g_System.fast_random[0];
    for (int moving = 0; moving < 2; ++moving) {
      raft = CollisionGroupMove{};
      raft.moving = uint8_t(moving);
      raft.delta = Vec4{0, 0, moving ? 4.0f : 0.0f, 0};
      // Both runs start from the same random state, so the difference between them comes from the
      // raft alone. The player stands at z = 10000, so an aim moved 1500 toward minus z makes the
      // flight 1500 shorter.
      g_System.fast_random[0] = seed;
      PartObject* a = arrow(Vec4{0, 1000, 0, 1});
      ASSERT_NE(a, nullptr);
      part_dispatch(a);
      run[moving] = work(a)->run_speed * float(work(a)->flight_time);
      obj_destroy(a);
      obj_remove_marked_all();
    }
    EXPECT_NEAR(run[0] - run[1], c.shorter, 2.0f);
  }
  raft = CollisionGroupMove{};
}

TEST_F(Arrows, AnArrowThatStandsStillOnTheGroundKeepsItsPitch) {
  player->position = Vec4{100000, 0, 0, 1};
  PartObject* a = arrow(Vec4{0, 1000, 0, 1});
  ASSERT_NE(a, nullptr);
  part_dispatch(a);  // the aim
  // Written after the aim so that the aim cannot replace them. Without a run the step is purely
  // vertical, and a step of zero gives no direction to take a pitch from.
  work(a)->run_speed = 0.0f;
  work(a)->lift = 10.0f;  // level at t = 10 and 11
  std::vector<int16_t> pitch;
  for (int t = 2; t <= 12; ++t) {
    part_dispatch(a);
    pitch.push_back(a->angles.x);
  }
  // Entry i belongs to t = i + 2, as the loop starts at 2.
  EXPECT_EQ(pitch[1], 3024) << "t = 3: straight up";
  EXPECT_EQ(pitch[8], 3024) << "t = 10: no step, the pitch is kept";
  EXPECT_EQ(pitch[10], 900) << "straight down";
}

TEST_F(Arrows, AnArrowRidesABarricadeFor61FramesAndEndsWithIt) {
  for (bool destroyed : {false, true}) {
    SCOPED_TRACE(destroyed ? "the barricade breaks" : "it stands");
    GameObject* b = make(5, 0xda);
    ASSERT_NE(b, nullptr);
    b->model = posed_model(1);
    b->position = Vec4{0, 0, 0, 1};
    PartObject* a = arrow(Vec4{0, 1000, 0, 1});
    ASSERT_NE(a, nullptr);
    player->position = Vec4{0, 1000, 100, 1};
    part_dispatch(a);
    ASSERT_EQ(work(a)->armed, 1);
    // The hit is staged by hand: a target and one hit dealt. The count goes back to 0 after one
    // frame, so later frames do not see a new hit.
    a->struck = b;
    a->hits_dealt = 1;
    sounds_clear();
    part_dispatch(a);
    a->hits_dealt = 0;
    EXPECT_EQ(sounds(0x1a06080f), 1u);
    EXPECT_EQ(a->state, 1);
    part_dispatch(a);  // takes its place on the barricade
    uint32_t riding = 0;
    while (a->routine == kRoutineMain && riding < 100) {
      if (destroyed && riding == 10) obj_destroy(b), obj_remove_marked_all();
      part_dispatch(a);
      if (a->routine == kRoutineMain) {
        ++riding;
        EXPECT_NEAR(a->position.z, -35.0f, 0.01f);
        EXPECT_EQ((a->flags & kObjHidden) != 0, riding > 5) << riding;
      }
    }
    // The frame in which the arrow takes its place is not counted, so a standing barricade gives
    // 60. One broken after ten frames ends the arrow on the very next frame.
    EXPECT_EQ(riding, destroyed ? 10u : 60u);
    if (!destroyed) {
      obj_destroy(b);
      obj_remove_marked_all();
    }
    part_go_routine(a, kRoutineFree);
    part_dispatch(a);
  }
}

TEST_F(Arrows, AnArrowWhoseTargetIsGoneAtTheHitEndsAtOnce) {
  GameObject* b = make(5, 0xda);
  ASSERT_NE(b, nullptr);
  b->model = posed_model(1);
  PartObject* a = arrow(Vec4{0, 1000, 0, 1});
  ASSERT_NE(a, nullptr);
  player->position = Vec4{0, 1000, 100, 1};
  part_dispatch(a);
  a->struck = b;
  // Freed after struck is set, so the arrow enters its hit frame with a target that no longer
  // exists.
  obj_destroy(b);
  obj_remove_marked_all();
  a->hits_dealt = 1;
  part_dispatch(a);
  EXPECT_EQ(a->routine, kRoutineEnd);
}

TEST_F(Arrows, AGuardedArrowDropsSpinningAndHarmless) {
  PartObject* a = arrow(Vec4{0, 1000, 0, 1});
  ASSERT_NE(a, nullptr);
  player->position = Vec4{0, 1000, 100, 1};
  part_dispatch(a);
  ASSERT_EQ(active_mask(a), 1u);
  a->struck = player;
  a->hits_dealt = 1;
  // With this flag the arrow goes to state 2 and drops, where the barricade hit led to state 1 and
  // a ride.
  a->struck_volume_flags = 0x8;
  part_dispatch(a);
  a->hits_dealt = 0;
  EXPECT_EQ(a->state, 2);
  EXPECT_EQ(active_mask(a), 0u);
  const int16_t roll = a->angles.z;
  uint32_t frames = 0;
  while (a->routine == kRoutineMain && frames < 100) {
    part_dispatch(a);
    ++frames;
  }
  EXPECT_EQ(frames, 62u) << "no floor under it: it drops 62 frames";
  // The roll turns by 16 a frame, 992 over the fall; the cast keeps the difference right if the
  // angle wraps.
  EXPECT_EQ(int16_t(a->angles.z - roll), 16 * 62);
  EXPECT_EQ(active_mask(a), 0u);
}

}  // namespace
