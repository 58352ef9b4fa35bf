// The stone fighters' parts as the program's kind table steps them: the stone sets' rise, hits,
// bursts and shards, the body volumes by the fighter's action, and the short volumes and bind
// projectiles with and without a fighter.
#include <gtest/gtest.h>

#include <vector>

#include "base/heap.h"
#include "base/rand.h"
#include "class/c_asset.h"
#include "class/c_system.h"
#include "game/flow/progress.h"
#include "game/object/object_code.h"
#include "game/part/wpf_stones.h"
#include "game/stage/area_state.h"
#include "part_world.h"
#include "test_model.h"

namespace {

// The tests spawn stone sets, short volumes, binds and the fighter's body part, then step them
// with tick() or frame() and read their work, volumes and routines. A set raises the fighter's
// live counter when spawned and lowers it when its burst ends it, and the shards it leaves are
// separate parts of the same kind. The fighter, the sets' asset and the wired link must exist
// before a set is spawned, so the fixture prepares them. The link, the defeat flag and the area
// are global, so tests that change them put them back.
constexpr uint8_t kSetKind = 0xf5, kVolumeKind = 0xf6;
constexpr uint8_t kBurstState = 5, kStanding = 3;
constexpr uint32_t kSystemHeapBytes = 0x1000;

// Extra work is untyped memory, so this view fits only parts of kind 0xf5, sets and shards alike;
// volume_work below is for kind 0xf6.
StoneWork* work(PartObject* p) { return reinterpret_cast<StoneWork*>(p->extra_work.get()); }
StoneVolumeWork* volume_work(PartObject* p) {
  return reinterpret_cast<StoneVolumeWork*>(p->extra_work.get());
}

class Stones : public parttest::PartWorld {
 protected:
  void SetUp() override {
    PartWorld::SetUp();
    part_world_install(startup_world);
    ASSERT_NE(stone_enemy_link().live_sets, nullptr) << "the start-up wires the fighter's counter";
    // The sets' asset set, without a model, in a system heap of its own: the world's was cleared.
    auto* heap = emu::console_static<HeapAllocator>(1);
    void* buffer = emu::console_static_bytes(kSystemHeapBytes, 16);
    ASSERT_TRUE(heap != nullptr && buffer != nullptr);
    heap_init(heap, buffer, kSystemHeapBytes);
    // The new heap has to be installed before asset_new on the next line, which needs it for the
    // asset.
    g_System.system_heap = heap;
    ASSERT_NE(asset_new(4, kSetKind, 0, 0), nullptr);
    fighter = make(2, 0x17);
    ASSERT_NE(fighter, nullptr);
    fighter->position = Vec4{1000, 0, 1000, 1};
  }
  void TearDown() override {
    // Also covers a test that stops on a failed assertion between setting the flag and clearing
    // it.
    game_flag_clear(3073);
    PartWorld::TearDown();
  }
  uint8_t live_sets() { return *stone_enemy_link().live_sets(fighter); }
  // One frame is the dispatch followed by the part's frame hook; part_dispatch alone would leave
  // out the hook's share.
  static void tick(PartObject* p) {
    part_dispatch(p);
    obj_code_call(p->frame_hook, p);
  }
  // A set ahead of the fighter, stepped into its standing state (its first standing frame run).
  PartObject* standing_set() {
    PartObject* p = wpf5_spawn_ahead(fighter, 0);
    EXPECT_NE(p, nullptr);
    if (p == nullptr) return nullptr;
    // Three ticks cover init, placement and flattening, and the fourth is the first standing
    // frame, which the timeout test has to count.
    for (int f = 0; f < 4; ++f) tick(p);
    EXPECT_EQ(p->state, kStanding);
    return p;
  }
  // Shards have the set's kind and differ by the id 1, so a standing set is not counted among
  // them.
  static uint32_t shards() { return obj_count(4, kSetKind, 1); }

  GameObject* fighter = nullptr;
};

TEST_F(Stones, PiecesWaitMultiplesOfTwelveFramesAndRiseInTwenty) {
  // The delays come from the game's generator: seeded, so that the case does not hang on what
  // the cases before it drew, with a draw whose first pieces up are fewer than four.
  mt_seed(1);
  PartObject* p = wpf5_spawn_ahead(fighter, 0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(live_sets(), 1);
  EXPECT_NEAR(p->position.z, 1300.0f, 1e-3f) << "300 ahead along the fighter's yaw 0";
  for (int f = 0; f < 3; ++f) tick(p);  // init, placement, flattening
  StoneWork* w = work(p);
  // The delays are copied before the pieces start to rise, so the checks at the end do not depend
  // on what the part does with its own array.
  std::vector<uint16_t> delays(w->delay, w->delay + kStonePieces);
  for (uint16_t d : delays) {
    EXPECT_EQ(d % 12, 0);
    // Multiples of 12 up to 84 give eight possible values for nine pieces, so at least two pieces
    // share a delay.
    EXPECT_LE(d, 84);
  }
  std::vector<int> up_at(kStonePieces, -1);
  bool volume_seen_on = false;
  // The latest piece can be up at frame 84 + 20 = 104, so 120 frames cover all of them.
  for (int f = 1; f <= 120; ++f) {
    tick(p);
    uint32_t up = 0;
    for (uint32_t i = 0; i < kStonePieces; ++i) {
      if (w->scale_y[i] >= 1.0f && up_at[i] < 0) up_at[i] = f;
      up += up_at[i] >= 0;
    }
    const bool on = p->hit_volumes[1]->active != 0;
    // The volume is on only while one to three pieces are up. If four shared the earliest delay it
    // would never come on, hence the chosen seed.
    EXPECT_EQ(on, up > 0 && up < 4) << "frame " << f << ", " << up << " up";
    volume_seen_on |= on;
  }
  // A piece with delay 24, for example, reaches full height on frame 44.
  for (uint32_t i = 0; i < kStonePieces; ++i) EXPECT_EQ(up_at[i], delays[i] + 20) << "piece " << i;
  EXPECT_TRUE(volume_seen_on);
  EXPECT_EQ(p->sub_state, 1) << "all nine up";
}

TEST_F(Stones, ASetStruckThreeTimesBurstsAwayFromTheAttacker) {
  PartObject* p = standing_set();
  ASSERT_NE(p, nullptr);
  // The blow comes from an attacker standing 1000 toward -x of the set's centre piece.
  GameObject* attacker_owner = actor(3);
  const Vec4 centre = work(p)->frame[8].row[3];
  // Height and z match the centre piece, so the direction away from the attacker is purely +x.
  attacker_owner->position = Vec4{centre.x - 1000, centre.y, centre.z, 1};
  PartObject* weapon = attach(attacker_owner);
  p->last_hit.attacker = weapon;
  for (int hit = 1; hit <= 3; ++hit) {
    SCOPED_TRACE(hit);
    EXPECT_EQ(shards(), 0u);
    p->hits_taken = 1;
    tick(p);
    // The set consumes the count itself, so each pass of the loop is one new blow; the first two
    // leave it standing and the third bursts it.
    EXPECT_EQ(p->hits_taken, 0);
    EXPECT_EQ(p->state, hit < 3 ? kStanding : kBurstState);
  }
  ASSERT_EQ(shards(), 9u);
  EXPECT_EQ(live_sets(), 1) << "the counter drops when the burst ends the set";
  // The shards appear in the tick that enters the burst state; the set itself ends, and gives back
  // its count, one tick later.
  tick(p);
  EXPECT_EQ(p->routine, kRoutineEnd);
  EXPECT_EQ(live_sets(), 0);
  // Every shard's fragments fly toward +x, away from the attacker.
  for (int n = 0; n < 9; ++n) {
    auto* s = static_cast<PartObject*>(obj_find_numbered(4, kSetKind, 1, 0));
    ASSERT_NE(s, nullptr);
    s->number = 1;  // the next search finds the next shard
    tick(s);
    tick(s);
    for (uint32_t k = 0; k < kStoneFragments; ++k) {
      // The direction is close to a unit vector along +x: nearly 1 in x and nearly 0 in z.
      EXPECT_GT(work(s)->vel[k].x, 0.9f) << "fragment " << k;
      EXPECT_NEAR(work(s)->vel[k].z, 0.0f, 0.05f);
    }
    EXPECT_EQ(s->parameter, 0) << "thrown, not scattered";
  }
}

TEST_F(Stones, ASetThatStrikesBurstsAtOnceScattered) {
  PartObject* p = standing_set();
  ASSERT_NE(p, nullptr);
  // One strike of its own is enough, where blows taken need three, and the shards get parameter 1,
  // scattered, in place of 0, thrown.
  p->hits_dealt = 1;
  tick(p);
  EXPECT_EQ(p->state, kBurstState);
  ASSERT_EQ(shards(), 9u);
  for (int n = 0; n < 9; ++n) {
    GameObject* s = obj_find_numbered(4, kSetKind, 1, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->parameter, 1);
    s->number = 1;
  }
}

TEST_F(Stones, ASetLeftAloneBurstsOn1801stStandingFrame) {
  PartObject* p = standing_set();
  ASSERT_NE(p, nullptr);
  // Starting from 1, the loop makes 1800 more ticks before the burst shows, which gives 1801.
  int frame = 1;  // the standing frame the set-up ran
  while (p->state != kBurstState && frame < 3000) {
    tick(p);
    ++frame;
  }
  EXPECT_EQ(frame, 1801);
  EXPECT_EQ(shards(), 9u);
}

TEST_F(Stones, ShardFragmentsBounceOnceAndRestBelowTheirFloor) {
  PartObject* p = standing_set();
  ASSERT_NE(p, nullptr);
  p->hits_dealt = 1;
  tick(p);
  auto* s = static_cast<PartObject*>(obj_find_numbered(4, kSetKind, 1, 0));
  ASSERT_NE(s, nullptr);
  StoneWork* w = work(s);
  std::vector<int> bounces(kStoneFragments, 0);
  int frames = 0;
  while (s->routine == kRoutineInit || s->routine == kRoutineMain) {
    ASSERT_LT(++frames, 400);
    // The phases are copied before the tick so that a step from 0 to 1 can be counted as a bounce.
    // Exactly one per fragment, with phase 2 at the end, rules out a second bounce.
    std::vector<uint8_t> before(w->phase, w->phase + kStoneFragments);
    tick(s);
    for (uint32_t k = 0; k < kStoneFragments; ++k) bounces[k] += before[k] == 0 && w->phase[k] == 1;
  }
  EXPECT_EQ(s->routine, kRoutineEnd);
  for (uint32_t k = 0; k < kStoneFragments; ++k) {
    EXPECT_EQ(bounces[k], 1) << "fragment " << k;
    EXPECT_EQ(w->phase[k], 2);
    // The fragments' matrices follow those of the nine pieces in the same array, hence the offset.
    EXPECT_LT(w->frame[kStonePieces + k].row[3].y, w->floor_y);
  }
}

TEST_F(Stones, WithoutAFighterSetsAndBindsEndAtOnceTouchingNoCounter) {
  PartObject* set = wpf5_spawn_ahead(fighter, 1);
  PartObject* bind = wpf6_spawn(fighter, 60, 0);
  ASSERT_TRUE(set != nullptr && bind != nullptr);
  EXPECT_EQ(live_sets(), 1);
  // The parts look for their fighter by kind, so changing it before their first tick leaves them
  // without one.
  fighter->kind = 0x27;  // no stone fighter is left in the lists
  tick(set);
  tick(bind);
  EXPECT_EQ(set->routine, kRoutineEnd);
  EXPECT_EQ(work(set)->owner.get(), nullptr);
  fighter->kind = 0x17;
  EXPECT_EQ(live_sets(), 1) << "the ownerless set touched no counter";
  // The bind is checked only after a second tick, by which time the fighter can be found again,
  // and it must end all the same.
  tick(bind);
  EXPECT_EQ(bind->routine, kRoutineEnd);
}

TEST_F(Stones, TheDefeatFlagEndsSetsAndTheBindOnlyInItsAreas) {
  // The flag ends a set in all three areas, but the bind only in 0x70b and 0x911; 0x100 stands for
  // an area where the bind carries on.
  struct Case {
    uint16_t area;
    bool bind_ends;
  } cases[] = {{0x70b, true}, {0x911, true}, {0x100, false}};
  const uint16_t area = g_AreaState.area;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area);
    g_AreaState.area = c.area;
    PartObject* set = standing_set();
    PartObject* bind = wpf6_spawn(fighter, 60, 0);
    ASSERT_TRUE(set != nullptr && bind != nullptr);
    tick(bind);
    // Raised only once both parts are past their first frame, so it is running parts that must
    // notice it.
    game_flag_set(3073);
    tick(set);
    tick(bind);
    EXPECT_EQ(set->routine, kRoutineEnd);
    EXPECT_EQ(bind->routine == kRoutineEnd, c.bind_ends);
    // Cleared before the next case, whose set has to reach its standing state first.
    game_flag_clear(3073);
  }
  g_AreaState.area = area;
}

TEST_F(Stones, VolumesLiveTheirFramesAndTheLongBindTenMore) {
  struct Case {
    const char* what;
    PartObject* (*spawn)(GameObject* fighter);
    int frames;  // main frames before routine 2
  } cases[] = {
      {"at a point",
       [](GameObject*) {
         return wpf6_spawn_at(Vec4{0, 0, 0, 1}, 30);
       },
       31},
      {"along a segment",
       [](GameObject*) {
         return wpf6_spawn_from_to(Vec4{0, 0, 0, 1}, Vec4{400, 0, 0, 1}, 30);
       },
       31},
      {"bind, param 0", [](GameObject* f) { return wpf6_spawn(f, 30, 0); }, 31},
      {"bind, param 1", [](GameObject* f) { return wpf6_spawn(f, 30, 1); }, 41},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PartObject* p = c.spawn(fighter);
    ASSERT_NE(p, nullptr);
    // The first tick is init and is not counted. A life of 30 then gives 31 main frames, and
    // parameter 1 adds ten to make 41.
    tick(p);
    ASSERT_EQ(p->routine, kRoutineMain);
    int frames = 0;
    while (p->routine == kRoutineMain && frames < 100) {
      tick(p);
      ++frames;
    }
    EXPECT_EQ(frames, c.frames);
  }
  PartObject* seg = wpf6_spawn_from_to(Vec4{0, 0, 0, 1}, Vec4{400, 0, 0, 1}, 5);
  ASSERT_NE(seg, nullptr);
  tick(seg);
  EXPECT_EQ(seg->attack.damage, 300) << "row 1 along a segment";
  EXPECT_EQ(volume_work(seg)->rows, 8);
  EXPECT_EQ(active_mask(seg), 1u);
}

class StoneBody : public Stones {
 protected:
  PartObject* body() {
    // The fighter gets its model before the part is attached and ticked, so the part's first frame
    // already finds it.
    fighter->model = test::test_model(1, 25);
    PartObject* p = attach(fighter, 0xf4);
    if (p != nullptr) tick(p);
    return p;
  }
  // Bit i stands for volume i, the same layout as the active mask, so 0x7f means all seven
  // volumes.
  static uint32_t kinds(const PartObject* p, uint8_t kind) {
    uint32_t m = 0;
    for (uint32_t i = 0; i < p->hit_volume_count; ++i)
      m |= uint32_t(p->hit_volumes[i]->kind == kind) << i;
    return m;
  }
};

TEST_F(StoneBody, TheFighterActionChoosesTheStrikingVolumes) {
  PartObject* p = body();
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->hit_volume_count, 7);
  struct Case {
    uint8_t action;
    uint32_t active;
  } cases[] = {{0, 0x41}, {4, 0x41}, {1, 0x7e}, {2, 0x18}, {3, 0x06}, {5, 0x7f}};
  // Read as bits, 0x41 is volumes 0 and 6, 0x7e is 1 to 6, 0x18 is 3 and 4, 0x06 is 1 and 2, and
  // 0x7f is all seven.
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.action));
    const parttest::PartFrame f = frame(p, {kMotionAttackWindow, c.action});
    EXPECT_EQ(f.active, c.active);
    EXPECT_EQ(kinds(p, 2), 0x7fu) << "no target: every volume strikes as kind 2";
  }
}

TEST_F(StoneBody, ATargetInStateOneMakesActionOneStrikeHeavy) {
  PartObject* p = body();
  ASSERT_NE(p, nullptr);
  const StoneEnemyLink kept = stone_enemy_link();
  for (uint8_t state : {1, 2}) {
    SCOPED_TRACE(int(state));
    StoneEnemyLink link = kept;
    // The lambda below captures nothing, so the state it returns has to live in a static.
    static uint8_t answer;
    answer = state;
    link.target_state_17 = [](GameObject*) { return answer; };
    stone_enemy_link_install(link);
    frame(p, {kMotionAttackWindow, 1});
    // Kind 9 goes to volumes 1 to 6, the same six that action 1 turns on.
    EXPECT_EQ(kinds(p, 9), state == 1 ? 0x7eu : 0u);
    frame(p, {kMotionAttackWindow, 2});
    EXPECT_EQ(kinds(p, 9), 0u) << "other actions strike as kind 2 again";
  }
  // The link is shared by the whole program, so the wired one goes back before other tests use it.
  stone_enemy_link_install(kept);
}

}  // namespace
