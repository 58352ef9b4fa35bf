/*
 * Tests the enemy set from chunk to live enemies: registration, start-point spawning, respawns,
 * defeat masks, fixed and challenge placement tables, equipment parts, cloning and preload
 * requests. The usual path is to set the area state, reset the set, load a chunk built from a
 * SetSpec and then spawn or step, because registration picks its data by the area state at that
 * moment. The set, area state and progress masks are shared globals, so looped cases clear what
 * the last round left. The preload tests install a world that records the requested kinds.
 */
#include <algorithm>
#include <functional>

#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "enemy_set_fixture.h"
#include "game/enemy/core/zone_route.h"
#include "game/flow/state_words.h"
#include "game/menu/challenge.h"
#include "game/part/part.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "sdk/vu0_math.h"

namespace settest {
namespace {

// The chunk of most tests: three entries over two groups, two start points of group 1 (only
// one of them may place) and one of group 2.
SetSpec three_entries() {
  SetSpec s;
  // Ids 3 and 4 share group 1 and so compete for one place, while 70 lies past the ids that have a
  // defeat bit.
  s.entries = {SetEntrySpec{.id = 3, .kind = 0x02, .group = 1},
               SetEntrySpec{.id = 4, .kind = 0x07, .group = 1},
               SetEntrySpec{.id = 70, .kind = 0x0e, .group = 2}};
  s.groups = {SetGroupSpec{0,
                           {SetPointSpec{.x = 100, .group = 1}, SetPointSpec{.x = 200, .group = 1},
                            SetPointSpec{.x = 300, .group = 2}}}};
  return s;
}

// One respawn point (use 1: no view or reach test) and one respawn entry of kind 2, at most two
// alive.
SetSpec one_respawn(uint8_t budget, uint8_t live_cap = 5, uint8_t use = 1) {
  SetSpec s;
  s.budget = budget;
  // The default cap of 5 stays above the two the entry allows, so with default arguments it is the
  // entry's own limit that stops further respawns.
  s.live_cap = live_cap;
  s.respawns = {SetEntrySpec{.id = 2, .kind = 0x02, .group = 1}};
  s.groups = {SetGroupSpec{0, {SetPointSpec{.x = 500, .group = 1, .use = use}}}};
  return s;
}

using EnemySet_ = EnemySetWorldTest;

// Follows group 1 over two visits. Ids 3 and 4 both want it: the first spawn places id 3 (kind
// 0x02), and once that is marked defeated the second places id 4 (kind 0x07). Kind 0x0e returns
// both times, since marking id 70 leaves no trace in the masks.
TEST_F(EnemySet_, SpawnPlacesOnlyTheFirstUndefeatedEntryOfEachPointGroup) {
  load(three_entries());
  ASSERT_EQ(enemy_set_spawn(), 1);
  EXPECT_EQ(alive(0x02), 1u);
  EXPECT_EQ(alive(0x07), 0u);
  EXPECT_EQ(alive(0x0e), 1u);
  // Marking has to come before clear_all, which destroys and frees the enemies this loop reads.
  for (EnemyObject* e : enemies()) enemy_mark_defeated(e);
  EXPECT_EQ(enemy_set_is_defeated(3), 1);
  EXPECT_EQ(progress().area_masks[1][0], 1u << 3);  // id 70 has no bit
  EXPECT_EQ(progress().area_masks[1][1], 0u);
  clear_all();

  ASSERT_EQ(enemy_set_spawn(), 1);
  EXPECT_EQ(alive(0x02), 0u);
  EXPECT_EQ(alive(0x07), 1u);
  EXPECT_EQ(alive(0x0e), 1u);
}

TEST_F(EnemySet_, NothingSpawnsOrRespawnsWhileAnEventRuns) {
  SetSpec s = three_entries();
  s.budget = 5;
  s.live_cap = 5;
  s.respawns = {SetEntrySpec{.id = 2, .kind = 0x02, .group = 1}};
  // This point serves the respawn entry's group without a view or reach test, so with budget and
  // cap at 5 the event flag is what holds respawns back.
  s.groups[0].points.push_back(SetPointSpec{.group = 1, .use = 1});
  load(s);
  g_System.state_b |= kSAEventRuns;
  enemy_set_spawn();
  // 200 steps outlast the wait of kRespawnFrames several times, so a respawn that was merely
  // delayed would show up as well.
  for (int i = 0; i < 200; ++i) enemy_set_respawn_step();
  EXPECT_EQ(alive(), 0u);
}

// The area runs event 0, so the two group 1 entries moved to event 1 drop out and the untouched
// kind 0x0e is still placed.
TEST_F(EnemySet_, EntriesOfOtherEventsDoNotSpawn) {
  SetSpec s = three_entries();
  s.entries[0].event = 1;
  s.entries[1].event = 1;
  load(s);
  enemy_set_spawn();
  EXPECT_EQ(alive(0x02) + alive(0x07), 0u);
  EXPECT_EQ(alive(0x0e), 1u);
}

TEST_F(EnemySet_, RegistrationTakesTheFirstPointGroupOfTheCurrentEvent) {
  SetSpec s = three_entries();
  // Two groups carry event 1. The first of them wins, giving the points x = 2 and x = 3; the group
  // with x = 4 must not be appended. The point with use 0 is stored but not counted as usable,
  // hence two points and a usable count of 1.
  s.groups = {SetGroupSpec{2, {SetPointSpec{.x = 1, .group = 1}}},
              SetGroupSpec{1, {SetPointSpec{.x = 2, .group = 1}, SetPointSpec{.x = 3, .use = 0}}},
              SetGroupSpec{1, {SetPointSpec{.x = 4, .group = 1}}}};
  // Has to be set before load, because the point group is chosen at registration and not at spawn
  // time.
  g_AreaState.event = 1;
  load(s);
  const EnemySet& m = enemy_set();
  ASSERT_NE(m.header.get(), nullptr);
  ASSERT_EQ(m.point_count, 2);
  EXPECT_EQ(m.usable_count, 1);
  EXPECT_EQ(m.points.get()[0].x, 2);
  EXPECT_EQ(m.points.get()[1].x, 3);
  // In the chunk the header begins at byte 4 of a 16-byte aligned block, so aligned addresses here
  // mean the parts were moved to places of their own.
  for (uint32_t a : {m.header.addr, m.entries.addr, m.respawns.addr, m.points.addr})
    EXPECT_EQ(a % 16, 0u);
}

TEST_F(EnemySet_, SubGroupAndPointGroupDecideWhetherTheAreaHasASet) {
  SetSpec with_points = three_entries();
  SetSpec empty_group = three_entries();
  empty_group.groups = {SetGroupSpec{0, {}}};
  SetSpec other_event = three_entries();
  other_event.groups[0].event = 9;
  // has_set and points are separate because sub-group 3 has a set whose point groups belong to
  // event 9: its header is registered, yet it ends up with 0 points.
  struct Case {
    uint8_t sub_group;
    bool has_set;
    uint16_t points;
  } cases[] = {{0, true, 3}, {1, false, 0}, {2, false, 0}, {3, true, 0}, {4, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sub_group);
    g_AreaState.emset = c.sub_group;
    // Drops the previous case's set, so a header seen below comes from this load.
    enemy_set_reset();
    // Sub-group 1 has offset 0; 2 an empty point group; 3 no group of the event; 4 is past the
    // offset table.
    load(fixture::enemy_set_chunk({with_points, with_points, empty_group, other_event},
                                  {true, false, true, true}));
    EXPECT_EQ(enemy_set().header.get() != nullptr, c.has_set);
    EXPECT_EQ(enemy_set().point_count, c.points);
  }
  // A set without points places nothing at start points.
  g_AreaState.emset = 3;
  // The loop ended on sub-group 4, so the set with no matching point group is registered afresh
  // before the spawn.
  enemy_set_reset();
  load(fixture::enemy_set_chunk({with_points, with_points, empty_group, other_event}));
  enemy_set_spawn();
  EXPECT_EQ(alive(), 0u);
}

TEST_F(EnemySet_, StageBSubGroupIsTheAreasLowNibble) {
  struct Case {
    uint16_t area;
    uint8_t emset;
    uint8_t sub_group;
  } cases[] = {{0xb05, 9, 5}, {0xb63, 9, 19}, {0xb8f, 9, 31}, {0xba1, 9, 17},
               {0xb73, 9, 3}, {0xb5f, 9, 15}, {0x105, 9, 9},  {0xc05, 2, 2}};
  // The 0xb63, 0xb8f and 0xba1 rows add 16 to the low nibble: 0xb63 gives 3 + 16 = 19, while 0xb73
  // stays at 3. The last two rows lie outside stage B and return emset unchanged; the 9 in the
  // stage B rows would show if emset leaked through.
  for (const Case& c : cases) {
    g_AreaState.area = c.area;
    g_AreaState.emset = c.emset;
    EXPECT_EQ(enemy_set_sub_group(), c.sub_group) << std::hex << c.area;
  }
}

TEST_F(EnemySet_, ABadChunkIsRefusedWithOneReportAndTheAreaHasNoSet) {
  const std::vector<uint8_t> good = fixture::enemy_set_chunk({three_entries()});
  // Proves the unspoiled chunk passes, so that each refusal below is due to the single change its
  // case makes.
  ASSERT_TRUE(enemy_set_chunk_check(good.data(), uint32_t(good.size())));
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> spoil;
  } cases[] = {
      {"cut in the last point", [](auto& b) { b.resize(b.size() - 1); }},
      {"cut in the offsets", [](auto& b) { b.resize(3); }},
      {"offset past the end",
       [](auto& b) {
         // With both bytes at 0xff the first sub-group's offset reads 0xffff, far beyond this
         // small chunk.
         b[0] = 0xff;
         b[1] = 0xff;
       }},
      {"header cut", [](auto& b) { b.resize(4 + 5); }},
      {"entries counted past the end", [](auto& b) { b[4 + kSetHeadEntries] = 200; }},
      {"point groups counted past the end", [](auto& b) { b[4 + kSetHeadGroups] = 2; }},
      {"points counted past the end", [](auto& b) { b[4 + 8 + 3 * 8 + 1] = 4; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bad = good;
    c.spoil(bad);
    EXPECT_FALSE(enemy_set_chunk_check(bad.data(), uint32_t(bad.size())));
    enemy_set_reset();
    // A report is made once until it is forgotten. Without this, a later case with the same report
    // could stay silent and miss the expected count of one message box.
    DbgReportOnceForgetAll();
    os::reset_message_box_count();
    load(bad);
    EXPECT_EQ(enemy_set().header.get(), nullptr);
    EXPECT_EQ(os::message_box_count(), 1);
    enemy_set_spawn();
    EXPECT_EQ(alive(), 0u);
  }
}

TEST_F(EnemySet_, RespawnBudgetCountsDownAndZeroStopsEveryRespawn) {
  struct Case {
    uint8_t budget;
    uint32_t alive_after_first;
    // A budget of 255 does not run down: it is still 255 after a respawn, where 3 becomes 2.
    uint8_t budget_after;
  } cases[] = {{0, 0, 0}, {3, 1, 2}, {255, 1, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.budget));
    clear_all();
    enemy_set_reset();
    load(one_respawn(c.budget));
    enemy_set_respawn_step();
    EXPECT_EQ(alive(0x02), c.alive_after_first);
    EXPECT_EQ(enemy_set().header.get()[kSetHeadBudget], c.budget_after);
    // The wait starts when an enemy has been made; a step that makes none leaves the countdown at
    // 0.
    EXPECT_EQ(enemy_set().countdown, c.alive_after_first ? kRespawnFrames : 0);
    // 300 steps leave room for several more respawns, so the final two alive come from the entry's
    // limit and not from too short a run. With budget 3 one respawn is left unspent.
    for (int i = 0; i < 300; ++i) enemy_set_respawn_step();
    // The entry lets two live at once.
    EXPECT_EQ(alive(0x02), c.budget == 0 ? 0u : 2u);
  }
}

TEST_F(EnemySet_, TheNextRespawnWaitsSixtyFramesAfterOne) {
  load(one_respawn(3));
  enemy_set_respawn_step();
  ASSERT_EQ(alive(), 1u);
  // The first respawn came at once. These kRespawnFrames steps only run the countdown to 0, and
  // the step after them is the first that may place again.
  for (int i = 0; i < kRespawnFrames; ++i) enemy_set_respawn_step();
  EXPECT_EQ(alive(), 1u);
  enemy_set_respawn_step();
  EXPECT_EQ(alive(), 2u);
  EXPECT_EQ(enemy_set().header.get()[kSetHeadBudget], 1);
  EnemyObject* e = enemies().back();
  EXPECT_EQ(e->placed_flags, 1);
  // A respawned enemy does not take over the entry's id 2 as its defeat id, unlike an enemy made
  // from a start entry.
  EXPECT_EQ(e->defeat_id, 255);
  EXPECT_FLOAT_EQ(e->position.x, 500.0f);
}

TEST_F(EnemySet_, ADeathAfterAQuietSpellHoldsTheNextRespawn) {
  enemy_set_death_delay();
  EXPECT_EQ(enemy_set().countdown, 0);  // no set data
  load(one_respawn(3));
  enemy_set_death_delay();
  EXPECT_EQ(enemy_set().countdown, kDeathDelayFrames);
  // With a countdown already running, a death must leave it alone: 12 stays 12 and is not raised
  // to kDeathDelayFrames.
  enemy_set().countdown = 12;
  enemy_set_death_delay();
  EXPECT_EQ(enemy_set().countdown, 12);
}

// With a cap of 1, one live enemy blocks the respawn if its kind is counted. Kinds 0x25 to 0x27
// are left out in area 0x105, but in 0xb00 kind 0x26 does count and 0x27 still does not.
TEST_F(EnemySet_, LiveCapLeavesOutTheKinds25To27) {
  struct Case {
    uint16_t area;
    uint8_t live_kind;
    bool respawns;
  } cases[] = {{kArea, 0x25, true},  {kArea, 0x26, true},  {kArea, 0x27, true},
               {kArea, 0x07, false}, {0xb00, 0x26, false}, {0xb00, 0x27, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.live_kind);
    clear_all();
    // Area 0xb00 has low nibble 0, so it selects sub-group 0 just as 0x105 does with emset 0, and
    // the one-set chunk serves both areas.
    g_AreaState.area = c.area;
    enemy_set_reset();
    load(one_respawn(3, 1));
    ASSERT_NE(make_enemy(c.live_kind), nullptr);
    enemy_set_respawn_step();
    EXPECT_EQ(alive(0x02), c.respawns ? 1u : 0u) << std::hex << c.area;
  }
}

TEST_F(EnemySet_, AHiddenRespawnPointMustBeOutOfViewAndNearThePlayer) {
  const Mat4 saved = Vu0ClipPlaneMatrix;
  // One clip plane: beyond x = 0.
  Vu0ClipPlaneMatrix = Mat4{};
  Vu0ClipPlaneMatrix.row[0].x = 1.0f;
  struct Case {
    int32_t x;
    // 500 passes both tests. 1500 is on the same side of the plane but out of the player's reach,
    // and 100 is refused although it too lies past x = 0, so crossing the plane is not enough by
    // itself.
    bool respawns;
  } cases[] = {{500, true}, {100, false}, {1500, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    clear_all();
    enemy_set_reset();
    SetSpec s = one_respawn(3, 5, kPointHidden);
    s.groups[0].points[0].x = c.x;
    load(s);
    enemy_set_respawn_step();
    EXPECT_EQ(alive(0x02), c.respawns ? 1u : 0u);
  }
  // The matrix is a global. The loop above uses EXPECT, which carries on after a failure; a
  // failing ASSERT would return from the test and skip this restore.
  Vu0ClipPlaneMatrix = saved;
}

// The ring requests a dying em0f leaves are a count: each respawn step makes one ring of five
// at the last request's place, and the count stops at 255.
TEST_F(EnemySet_, EachRingRequestMakesOneRingOfFiveAtTheLastRequestsPlace) {
  const EnemyPlacement ring{kArea, 0, 0, 0x02, 0, 0, 0, 0, 0, 0, 0};
  data.ring = &ring;
  enemy_set_data_install(data);
  // Budget 0 rules out ordinary respawns, so the kind 0x02 enemies counted below come from the
  // rings alone.
  load(one_respawn(0));
  enemy_set_ring_request(Vec4{100.0f, 0.0f, 200.0f, 1.0f}, 100);
  enemy_set_ring_request(Vec4{300.0f, 0.0f, 400.0f, 1.0f}, 200);
  EXPECT_EQ(enemy_set().ring_request, 2);
  // Two requests are waiting: the first step brings 5 enemies, the second 10, and the third finds
  // none left and stays at 10. Both rings stand at x = 300, z = 400, since the count keeps no
  // place for the earlier request.
  for (const uint32_t want : {5u, 10u, 10u}) {
    enemy_set_respawn_step();
    EXPECT_EQ(alive(0x02), want);
  }
  EXPECT_EQ(enemy_set().ring_request, 0);
  for (const EnemyObject* e : enemies()) {
    EXPECT_FLOAT_EQ(e->position.x, 300.0f);
    EXPECT_FLOAT_EQ(e->position.z, 400.0f);
    EXPECT_EQ(e->no_hit_frames, 60);
  }
  clear_all();
  // 300 requests would wrap an 8-bit count to 300 - 256 = 44; the count has to hold at 255.
  for (int i = 0; i < 300; ++i) enemy_set_ring_request(Vec4{0.0f, 0.0f, 0.0f, 1.0f}, 0);
  EXPECT_EQ(enemy_set().ring_request, 255);
}

TEST_F(EnemySet_, CountLeftIsZeroOnlyWithNoEnemyAndNoBudget) {
  struct Case {
    uint32_t enemies;
    uint8_t budget;
    int32_t left;
  } cases[] = {{0, 0, 0}, {1, 0, 1}, {0, 2, 2}, {2, 3, 5}, {0, 255, 255}};
  for (const Case& c : cases) {
    clear_all();
    enemy_set_reset();
    load(one_respawn(c.budget));
    for (uint32_t i = 0; i < c.enemies; ++i) make_enemy(0x07);
    EXPECT_EQ(enemy_set_count_left(), c.left) << c.enemies << " " << int(c.budget);
  }
}

TEST_F(EnemySet_, AClearedStageBAreaGetsNoSetAndKeepsItsEnemiesDefeated) {
  g_AreaState.area = 0xb00;
  // Coming from another stage B area keeps the cleared state, which arrival from 0x105 further
  // down drops.
  g_AreaState.prev_area = 0xb01;
  // The fixture's data points at this array, so the change gives 0xb00 a mask slot; without a slot
  // the flags set below would have nowhere to go.
  defeat_areas[0] = 0xb00;
  enemy_set_reset();
  area_flag_set(5);
  // Not yet cleared: entering again brings its enemies back.
  enemy_set_reset();
  EXPECT_FALSE(area_flag_test(5, 0xffff));
  load(three_entries());
  ASSERT_NE(enemy_set().header.get(), nullptr);
  // No enemy has been spawned and the set has no budget, so nothing is left, and from here on the
  // area stands as cleared.
  EXPECT_EQ(enemy_set_count_left(), 0);
  EXPECT_TRUE(enemy_set_area_cleared());
  // The earlier reset wiped flag 5, so it is set again to show that a reset of a cleared area
  // keeps it.
  area_flag_set(5);
  enemy_set_reset();
  EXPECT_TRUE(area_flag_test(5, 0xffff));
  load(three_entries());
  EXPECT_EQ(enemy_set().header.get(), nullptr);
  // From another stage the cleared words are dropped.
  g_AreaState.prev_area = 0x105;
  enemy_set_reset();
  EXPECT_FALSE(enemy_set_area_cleared());
  EXPECT_FALSE(area_flag_test(5, 0xffff));
}

TEST_F(EnemySet_, DefeatMasksOfAnAreaWithoutSlotAreNeverTouched) {
  // 0x333 is not in defeat_areas, so it has no slot. Enemies still spawn there, but marking them
  // defeated must not spill into the masks of another area.
  g_AreaState.area = 0x333;
  EXPECT_EQ(enemy_set_area_slot(), -1);
  load(three_entries());
  enemy_set_spawn();
  for (EnemyObject* e : enemies()) enemy_mark_defeated(e);
  for (const auto& mask : progress().area_masks) ASSERT_EQ(mask[0] | mask[1], 0u);
  g_AreaState.area = kArea;
  EXPECT_EQ(enemy_set_area_slot(), 1);
  area_flag_set(9);
  enemy_defeat_masks_clear();
  EXPECT_EQ(enemy_set_is_defeated(9), 0);
}

TEST_F(EnemySet_, FindByDefeatIdFindsTheLiveEnemy) {
  load(three_entries());
  enemy_set_spawn();
  GameObject* found = enemy_find_by_defeat_id(3);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->kind, 0x02);
  // Id 4 was never placed, as id 3 took the place of group 1. The enemy with id 70 is alive, yet
  // it cannot be found either.
  EXPECT_EQ(enemy_find_by_defeat_id(4), nullptr);
  EXPECT_EQ(enemy_find_by_defeat_id(70), nullptr);  // no bit, never looked up
}

struct Requests {
  std::vector<uint8_t> kinds;
};
// The recording callback is a lambda without captures, so it reaches the running test's list
// through this pointer. It is valid between SetUp and TearDown of EnemySetPreload.
Requests* g_requests = nullptr;

class EnemySetPreload : public EnemySetWorldTest {
 protected:
  void SetUp() override {
    // Runs first because the base SetUp saves the program's world for its TearDown to put back;
    // installing the recorder earlier would save the recorder instead.
    EnemySetWorldTest::SetUp();
    g_requests = &requests;
    enemy_set_world_install(EnemySetWorld{[](uint8_t k) { g_requests->kinds.push_back(k); }});
  }
  void TearDown() override {
    g_requests = nullptr;
    EnemySetWorldTest::TearDown();
  }
  Requests requests;
};

// Kinds 0x02 and 0x07 are both requested although one spawn places just the first: id 4 takes over
// once id 3 is defeated, so its data must be ready too. The second 0x02 entry adds no request, and
// 0x10 joins the list only for budget 4.
TEST_F(EnemySetPreload, SetDataRequestsEachKindOnceAndRespawnKindsOnlyWithABudget) {
  SetSpec s = three_entries();
  s.entries.push_back(SetEntrySpec{.id = 5, .kind = 0x02, .group = 1});
  s.entries.push_back(SetEntrySpec{.id = 6, .kind = 0x09, .group = 7});  // no point of group 7
  s.entries.push_back(SetEntrySpec{.id = 8, .kind = 0x0a, .group = 1});  // defeated
  s.respawns = {SetEntrySpec{.id = 1, .kind = 0x10, .group = 2}};
  area_flag_set(8);
  for (uint8_t budget : {0, 4}) {
    requests.kinds.clear();
    s.budget = budget;
    enemy_set_reset();
    load(s);
    enemy_set_preload();
    std::vector<uint8_t> want = {0x02, 0x07, 0x0e};
    if (budget) want.push_back(0x10);
    EXPECT_EQ(requests.kinds, want) << int(budget);
  }
}

TEST_F(EnemySetPreload, FixedTableRequestsAKindOnlyWhenItDiffersFromThePreviousRecord) {
  // For area 0x005 the record with 1 in the second field and the one with 3 in the third make
  // nothing, while 255 and 0 in the third are accepted. That leaves kinds 0x02, 0x02, 0x07, 0x02:
  // four enemies, but three requests, since the last 0x02 follows a 0x07.
  const EnemyPlacement list[] = {
      {0x005, 0, 255, 0x02, 0, 0, 0, 0, 10, 20, 30}, {0x005, 0, 0, 0x02, 0, 0, 0, 0, 0, 0, 0},
      {0x005, 0, 0, 0x07, 0, 0, 0, 0, 0, 0, 0},      {0x006, 0, 0, 0x09, 0, 0, 0, 0, 0, 0, 0},
      {0x005, 1, 0, 0x09, 0, 0, 0, 0, 0, 0, 0},      {0x005, 0, 3, 0x0a, 0, 0, 0, 0, 0, 0, 0},
      {0x005, 0, 0, 0x02, 0, 0, 0, 0, 0, 0, 0},      {kPlacementEnd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
  // Count 7 takes every record of the area (six), count 2 the first two.
  struct Case {
    uint8_t count;
    std::vector<uint8_t> kinds;
    uint32_t made;
  } cases[] = {{7, {0x02, 0x07, 0x02}, 4}, {2, {0x02}, 2}, {0, {}, 0}};
  g_AreaState.area = 0x005;
  for (const Case& c : cases) {
    // A new array in each round, so the table that points to it has to be filled and installed
    // again before the reset.
    const PlacementAreaCount counts[] = {{0x006, 1}, {0x005, c.count}};
    data.stage_0f = FixedPlacementTable{list, counts, 2};
    enemy_set_data_install(data);
    clear_all();
    requests.kinds.clear();
    enemy_set_reset();
    enemy_set_preload();
    EXPECT_EQ(requests.kinds, c.kinds) << int(c.count);
    enemy_set_spawn();
    EXPECT_EQ(alive(), c.made);
  }
}

TEST_F(EnemySet_, FixedPlacementRecordsMakeEnemiesAsPlaced) {
  // The fields after the kind show up below as sub 3, spawn mode 4, angle 700 and position 10, 20,
  // 30.
  const EnemyPlacement list[] = {{0xc0d, 0, 255, 0x02, 3, 4, 0, 700, 10, 20, 30},
                                 {kPlacementEnd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
  const PlacementAreaCount counts[] = {{0xc0d, 1}};
  data.c0c = FixedPlacementTable{list, counts, 1};
  enemy_set_data_install(data);
  g_AreaState.area = 0xc0d;
  enemy_set_reset();
  ASSERT_EQ(enemy_set_spawn(), 1);
  ASSERT_EQ(enemies().size(), 1u);
  const EnemyObject* e = enemies()[0];
  EXPECT_EQ(e->kind, 0x02);
  EXPECT_EQ(e->sub, 3);
  EXPECT_EQ(e->spawn_mode, 4);
  EXPECT_EQ(e->angles.y, 700);
  EXPECT_FLOAT_EQ(e->position.z, 30.0f);
  EXPECT_EQ(e->placed_flags, 1);
  EXPECT_EQ(e->defeat_id, 255);
  // Another stage has no fixed table.
  clear_all();
  // 0x30d shares its low byte with 0xc0d, so the empty result shows that the stage part of the
  // area number counts as well.
  g_AreaState.area = 0x30d;
  enemy_set_spawn();
  EXPECT_EQ(alive(), 0u);
}

TEST_F(EnemySet_, AnEntryAtAPointCarriesItsBytes) {
  const EnemySetEntry entry{12, 0x02, 0x31, 77, 5, 1, 9, 0};
  const EnemySetPoint point{40, 50, 60, 1234, 1, 255};
  EnemyObject* e = enemy_set_create_entry(entry, point);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->sub, 0x01);  // the variant's low nibble
  EXPECT_EQ(e->defeat_id, 12);
  EXPECT_EQ(e->place_param, 77);
  EXPECT_EQ(e->spawn_mode, 5);
  EXPECT_EQ(e->drop_index, 9);
  // An enemy from a set entry has placed_flags 0 and its entry's defeat id, whereas respawned and
  // fixed placements have 1 and 255.
  EXPECT_EQ(e->placed_flags, 0);
  EXPECT_EQ(e->angles.y, 1234);
  EXPECT_FLOAT_EQ(e->position.y, 50.0f);
  EXPECT_FLOAT_EQ(e->position.w, 1.0f);
}

TEST_F(EnemySet_, EquipmentPartsHangInChildSlotsWithTheirKeys) {
  // Class 4 needs a descriptor row for the part kind before the enemy is made, because creating
  // the enemy makes its parts too.
  rows4 = {objtest::test_row(4, 0xb0), objtest::end_row()};
  obj_descriptor_install(4, rows4.data());
  const EnemyPlacement p{kArea, 0, 0, 0x04, 0, 0, 0, 0, 0, 0, 0};
  GameObject* o = enemy_set_create_one(&p);
  ASSERT_NE(o, nullptr);
  PartObject* a = part_find(o, 0xb0, 0);
  PartObject* b = part_find(o, 0xb0, 1);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->owner.get(), o);
  EXPECT_EQ(obj_count(4, 0xb0, kObjMatchAny), 2u);
}

// Each kind comes with its own parts, one per key, with their models where its rows ask for them:
// em04 two 0xb0 without, em28 its 0xd8, em29 three 0xaa, em2b its 0xbc and em33 its 0xdb with.
TEST_F(EnemySet_, EachKindIsEquippedWithItsOwnPartsKeysAndModels) {
  rows4 = {objtest::test_row(4, 0xb0), objtest::test_row(4, 0xd8), objtest::test_row(4, 0xaa),
           objtest::test_row(4, 0xbc), objtest::test_row(4, 0xdb), objtest::end_row()};
  obj_descriptor_install(4, rows4.data());
  // Part 0xb0 gets a loaded model as well, so when em04's parts come without one, that is the
  // choice of its rows and not a lack of data.
  for (uint8_t part : {0xb0, 0xd8, 0xaa, 0xbc, 0xdb}) ASSERT_TRUE(class_model(4, part, chain_spec(2)));
  struct Case {
    uint8_t kind, part;
    uint32_t keys;
    bool model;
  };
  for (const Case& c : {Case{0x04, 0xb0, 2, false}, Case{0x28, 0xd8, 1, true},
                        Case{0x29, 0xaa, 3, true}, Case{0x2b, 0xbc, 1, true},
                        Case{0x33, 0xdb, 1, true}}) {
    const EnemyPlacement p{kArea, 0, 0, c.kind, 0, 0, 0, 0, 0, 0, 0};
    GameObject* o = enemy_set_create_one(&p);
    ASSERT_NE(o, nullptr) << int(c.kind);
    // Counts the whole of class 4, so a surplus part of another kind would fail here even if the
    // expected keys are found.
    EXPECT_EQ(obj_count(4, kObjMatchAny, kObjMatchAny), c.keys) << int(c.kind);
    for (uint32_t k = 0; k < c.keys; ++k) {
      PartObject* part = part_find(o, c.part, k);
      ASSERT_NE(part, nullptr) << int(c.kind) << " key " << k;
      EXPECT_EQ(part->owner.get(), o) << int(c.kind);
      EXPECT_EQ(part->model.get() != nullptr, c.model) << int(c.kind) << " key " << k;
    }
    // The parts go together with their owner, because the next case expects class 4 to hold
    // nothing but its own parts.
    for (auto& child : o->children)
      if (GameObject* ch = child.get()) obj_destroy(ch);
    obj_destroy(o);
    obj_remove_marked_all();
    EXPECT_EQ(obj_count(4, kObjMatchAny, kObjMatchAny), 0u);
  }
}

TEST_F(EnemySet_, APartThatCannotBeMadeLeavesNoEnemyAndNoPartBehind) {
  const uint32_t free_before = heap_free_bytes();
  // Room for the enemy and one part, not for the second.
  rows4 = {objtest::test_row(4, 0xb0, 0, free_before / 5 * 3), objtest::end_row()};
  obj_descriptor_install(4, rows4.data());
  const EnemyPlacement p{kArea, 0, 0, 0x04, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(enemy_set_create_one(&p), nullptr);
  // Destroyed objects keep their memory until the marked ones are removed, so the heap can be
  // compared only after this. Equal byte counts mean the enemy and its first part were both given
  // back.
  obj_remove_marked_all();
  EXPECT_EQ(alive(), 0u);
  EXPECT_EQ(obj_count(4, kObjMatchAny, kObjMatchAny), 0u);
  EXPECT_EQ(heap_free_bytes(), free_before);
  // The same set through a set entry.
  EXPECT_EQ(enemy_set_create_entry(EnemySetEntry{1, 0x04, 0, 0, 0, 0, 0, 0}, EnemySetPoint{}),
            nullptr);
  obj_remove_marked_all();
  EXPECT_EQ(heap_free_bytes(), free_before);
}

TEST_F(EnemySet_, HpBandIsTheFirstRowTheHpReaches) {
  game_record().difficulty = 0;
  struct Case {
    int32_t hp;
    // With hp_max 100 and difficulty 0 the bands begin at 36, 66 and 96. Hp above the maximum,
    // such as 150, stays in band 3.
    uint8_t band;
  } cases[] = {{35, 0}, {36, 1}, {65, 1}, {66, 2}, {95, 2}, {96, 3}, {100, 3}, {150, 3}};
  for (const Case& c : cases) {
    player->hp_max = 100;
    player->hp = c.hp;
    player_hp_band_update();
    EXPECT_EQ(game_record().hp_band, c.band) << c.hp;
    // Parts take their attack level from the band the set keeps.
    EXPECT_EQ(part_world().hp_band(), c.band);
  }
  game_record().difficulty = 3;
  // The limits depend on the difficulty: 46 of 100 reaches band 2 here, but would be band 1 at
  // difficulty 0.
  player->hp = 46;
  player_hp_band_update();
  EXPECT_EQ(game_record().hp_band, 2);
}

const EnemyPlacement kChallenge[] = {{0xe01, 3, 7, 0x02, 0, 0, 0, 0, 1, 0, 0},
                                     {0xe01, 0, 4, 0x12, 0, 0, 0, 0, 2, 0, 0},
                                     {0xe01, 3, 8, 0x07, 0, 0, 0, 0, 3, 0, 0},
                                     {0xe01, 4, 9, 0x21, 0, 0, 0, 0, 4, 0, 0},
                                     {kPlacementEnd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
const EnemyPlacement* const kChallengeLists[] = {kChallenge};

TEST_F(EnemySet_, ChallengeGroupsSpawnAllMatchesOrADrawnFew) {
  data.challenge_lists = kChallengeLists;
  data.challenge_list_count = 1;
  enemy_set_data_install(data);
  g_Challenge.challenge_number = 0;
  g_AreaState.area = 0xe01;
  g_AreaState.emset = 3;
  struct Case {
    int32_t count;
    // Two records match area 0xe01 and emset 3. A count of -1 takes both, 5 is cut to the 2 there
    // are, and 1 draws one of them.
    int32_t made;
  } cases[] = {{-1, 2}, {5, 2}, {2, 2}, {1, 1}, {0, 0}};
  for (const Case& c : cases) {
    clear_all();
    EXPECT_EQ(enemy_set_spawn_group(c.count), c.made) << c.count;
    for (EnemyObject* e : enemies()) {
      // The records hold 0 as their spawn mode, so the 2 is set by the group spawn itself. The
      // place parameter is the record's third field, 7 for kind 0x02 and 8 for kind 0x07.
      EXPECT_EQ(e->spawn_mode, 2);
      EXPECT_EQ(e->place_param, e->kind == 0x02 ? 7 : 8);
    }
  }
  // A drawn enemy can be the last match too.
  bool last_drawn = false;
  // The draw is random, so it is repeated until the second match appears. With an even draw, 64
  // misses in a row are practically impossible.
  for (int i = 0; i < 64 && !last_drawn; ++i) {
    clear_all();
    enemy_set_spawn_group(1);
    last_drawn = alive(0x07) == 1;
  }
  EXPECT_TRUE(last_drawn);
  g_AreaState.emset = 6;
  EXPECT_EQ(enemy_set_spawn_group(-1), 0);
}

TEST_F(EnemySetPreload, ChallengeStaticPlacementRequestsAtMostTenKinds) {
  // Eleven kinds, one of them twice early on: the repeat is asked for once and the eleventh
  // kind not at all.
  static const EnemyPlacement kMany[] = {
      {0xe01, 1, 0, 0x00, 0, 0, 0, 0, 1, 0, 0}, {0xe01, 1, 0, 0x00, 0, 0, 0, 0, 2, 0, 0},
      {0xe01, 1, 0, 0x01, 0, 0, 0, 0, 3, 0, 0}, {0xe01, 1, 0, 0x02, 0, 0, 0, 0, 4, 0, 0},
      {0xe01, 1, 0, 0x03, 0, 0, 0, 0, 5, 0, 0}, {0xe01, 1, 0, 0x04, 0, 0, 0, 0, 6, 0, 0},
      {0xe01, 1, 0, 0x05, 0, 0, 0, 0, 7, 0, 0}, {0xe01, 1, 0, 0x06, 0, 0, 0, 0, 8, 0, 0},
      {0xe01, 1, 0, 0x07, 0, 0, 0, 0, 9, 0, 0}, {0xe01, 1, 0, 0x08, 0, 0, 0, 0, 10, 0, 0},
      {0xe01, 1, 0, 0x09, 0, 0, 0, 0, 11, 0, 0}, {0xe01, 1, 0, 0x0a, 0, 0, 0, 0, 12, 0, 0},
      {kPlacementEnd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
  static const EnemyPlacement* const kManyLists[] = {kMany};
  data.challenge_lists = kManyLists;
  data.challenge_list_count = 1;
  enemy_set_data_install(data);
  g_Challenge.challenge_number = 0;
  EXPECT_EQ(enemy_set_place_static(), 1);
  EXPECT_EQ(requests.kinds,
            (std::vector<uint8_t>{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09}));
  EXPECT_EQ(alive(), 0u) << "no entry of sub-group 0";
}

TEST_F(EnemySetPreload, ChallengeStaticPlacementRequestsItsKindsAndMakesSubGroupZero) {
  data.challenge_lists = kChallengeLists;
  data.challenge_list_count = 1;
  enemy_set_data_install(data);
  g_Challenge.challenge_number = 0;
  // The area is still 0x105 while the records name 0xe01, so this path goes by the challenge
  // number. Kinds are requested for all four records, but just the one with sub-group 0, kind
  // 0x12, becomes an enemy.
  EXPECT_EQ(enemy_set_place_static(), 1);
  EXPECT_EQ(requests.kinds, (std::vector<uint8_t>{0x02, 0x12, 0x07, 0x21}));
  ASSERT_EQ(enemies().size(), 1u);
  EXPECT_EQ(enemies()[0]->kind, 0x12);
  EXPECT_EQ(enemies()[0]->place_param, 4);
  g_Challenge.challenge_number = 1;  // no such list
  clear_all();
  // The return value stays 1 even when there is no list, so it does not tell whether an enemy was
  // placed.
  EXPECT_EQ(enemy_set_place_static(), 1);
  EXPECT_EQ(alive(), 0u);
}

// An empty step for the test kind, so the clone's fields show what enemy_clone wrote and not what
// a kind's own code did afterwards.
void no_step(GameObject*) {}

TEST_F(EnemySet_, ACloneIsAFreshEnemyAtTheSamePlace) {
  const enemytest::KindSpec spec{0x07, no_step, no_step, no_step};
  EnemyObject* e = make_enemy(0x07, 0, &spec);
  ASSERT_NE(e, nullptr);
  e->position = Vec4{5, 6, 7, 1};
  e->angles.y = 99;
  e->sub = 3;
  e->placed_flags = 1;
  e->last_hit.attack_id = 42;
  e->hit_attr = 0x1234;
  EnemyObject* c = enemy_clone(e);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->kind, 0x07);
  // The clone starts over with sub 0 and placed_flags 0, although the source has 3 and 1. It takes
  // place, angle and last hit from the source, and its drop already counts as done.
  EXPECT_EQ(c->sub, 0);
  EXPECT_FLOAT_EQ(c->position.z, 7.0f);
  EXPECT_EQ(c->angles.y, 99);
  EXPECT_EQ(c->placed_flags, 0);
  EXPECT_NE(c->kind_flags & 0x2, 0u);
  EXPECT_EQ(c->drop_done, 1u);
  EXPECT_EQ(c->last_hit.attack_id, 42);
  EXPECT_EQ(c->hit_attr, 0x1234u);
  EXPECT_EQ(obj_count(4, kObjMatchAny, kObjMatchAny), 0u);
}

TEST(EnemyEquipList, HoldsSixtyRowsThenTheEndRow) {
  EXPECT_EQ(EnemyEquipList[60].kind, kEquipEnd);
  for (uint32_t i = 0; i < 60; ++i) EXPECT_NE(EnemyEquipList[i].kind, kEquipEnd) << i;
  const EnemyEquipRow* r = std::find_if(EnemyEquipList, EnemyEquipList + 60,
                                        [](const EnemyEquipRow& x) { return x.kind == 0x1d; });
  ASSERT_NE(r, EnemyEquipList + 60);
  // Indexing from the first 0x1d row relies on the rows of a kind standing together in key order,
  // so the fifth of them has key 4.
  EXPECT_EQ(r[4].part_kind, 0x99);
  EXPECT_EQ(r[4].key, 4);
}

}  // namespace
}  // namespace settest

namespace settest {
namespace {

// The area's chunks as the resource manager hands them on: the set chunk of the difficulty
// only, and the navigation block into the routes and the manager's navigation slot.
TEST_F(EnemySet_, TheAreasChunksReachTheSetAndTheRoutesThroughTheResourceManager) {
  game_difficulty = 0;
  const std::vector<uint8_t> chunk = fixture::enemy_set_chunk({three_entries()});
  ResourceChunkHeader h{};
  h.size = uint32_t(chunk.size());
  h.type = 38;  // difficulty 1's
  res_register_chunk(in_console(chunk), &h, 1);
  // The chunk is well formed, so it is the type alone that keeps it out at difficulty 0; the same
  // bytes are accepted as type 45 next.
  EXPECT_EQ(enemy_set().header.get(), nullptr);
  h.type = 45;
  res_register_chunk(in_console(chunk), &h, 1);
  EXPECT_NE(enemy_set().header.get(), nullptr);

  fixture::NavZoneSpec z;
  z.hi[0] = z.hi[1] = z.hi[2] = 100;
  z.points = {{1, 0, 1}};
  std::vector<uint8_t> block = fixture::nav_block({z});
  h.type = 36;
  h.size = uint32_t(block.size());
  const uint32_t at = in_console(block);
  res_register_chunk(at, &h, 1);
  // The slot and the routes both hold the very address passed in, so the navigation block is used
  // where it lies and that memory must stay in place.
  EXPECT_EQ(g_Resource.slots[kSlot36], at);
  EXPECT_EQ(zone_nav_block(), at);
  // One byte short makes the block invalid. The refusal must also clear the slot and the routes,
  // or they would go on using the block registered before.
  h.size -= 1;
  res_register_chunk(at, &h, 1);
  EXPECT_EQ(g_Resource.slots[kSlot36], 0u);
  EXPECT_EQ(zone_nav_block(), 0u);
}

}  // namespace
}  // namespace settest
