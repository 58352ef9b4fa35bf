// The searches and queries other subsystems make of the list, and the pick-up triggers' choice
// rows, objects and flags.
#include <gtest/gtest.h>

#include "game/menu/game_settings.h"
#include "game/object/object_manager.h"
#include "trigger_world.h"

namespace trigtest {
namespace {

// Keeps the shared world free of settings one test leaves behind, and turns records plus a
// condition table into a registered list whose nodes come back in record order, so that n[i]
// belongs to the i-th record given.
class TriggerQuery : public TriggerWorld {
 protected:
  std::vector<TriggerNode*> list(std::vector<TriggerRecord> r,
                                 std::vector<TriggerCondition> table = {square(1)}) {
    // The table must be in place before registration, because that is when each record's condition
    // index is bound to its entry: 1 is the first entry and 0 means no condition.
    conditions(std::move(table));
    trigger_list_register(&g_MapTriggers, records(std::move(r)));
    return nodes();
  }
  void TearDown() override {
    // The settings are a global that outlives the test; the choice row test sets a bit in them
    // that a later test would otherwise see.
    g_Settings = GameSettings{};
    TriggerWorld::TearDown();
  }
};

// An acceptance function takes no arguments, so its answer has to reach it through a global.
int32_t g_accept = 0;
int32_t accept_test() { return g_accept; }

TEST_F(TriggerQuery, FindTakesTheFirstNodeOfTheTypeWhoseConditionHolds) {
  // A record's accept value indexes this array: gated uses 1 and gets accept_test, while the other
  // records keep 0 and have no function to ask.
  static const TriggerAccept kAccepts[] = {nullptr, accept_test};
  trigger_accepts_install(kAccepts, 2);
  TriggerRecord gated = record(22, 1);
  gated.accept = 1;
  // For type 22, node 0 is passed over because its condition is kind 0, which never holds. Node 1
  // has another type, node 2 asks accept_test, and node 3 would hold if the search got that far.
  const std::vector<TriggerNode*> n =
      list({record(22, 2), record(3, 1), gated, record(22, 1)}, {square(1), square(0)});
  stand(50, 0, 50);
  g_accept = 1;
  EXPECT_EQ(trigger_find(&g_MapTriggers, nullptr, 22), n[2]);
  // A refusing acceptance function ends the search: the later node is not offered.
  g_accept = 0;
  EXPECT_EQ(trigger_find(&g_MapTriggers, nullptr, 22), nullptr);
  // At x = 500 the player is outside the square, so no condition holds. Type 9 then fails earlier
  // still, as no record has it.
  stand(500, 0, 50);
  EXPECT_EQ(trigger_find(&g_MapTriggers, nullptr, 22), nullptr);
  EXPECT_EQ(trigger_find(&g_MapTriggers, nullptr, 9), nullptr);
  // Takes the table out again so that no later test finds accept_test installed.
  trigger_accepts_install(nullptr, 0);
}

TEST_F(TriggerQuery, FindByFlag2TakesItemTriggersByTheirSecondParameter) {
  TriggerRecord give_used = record(14, 1, 0, 300);
  give_used.param[4] = 1;  // already given: not offered
  const std::vector<TriggerNode*> n = list({record(2, 1, 0, 300), give_used, record(8, 1, 0, 301),
                                            record(14, 1, 0, 300), record(8, 1, 0, 300)});
  // Node 0 has the parameter but is type 2, node 1 is already given and node 2 carries 301. Nodes
  // 3 and 4 both match 300, and the earlier one wins.
  EXPECT_EQ(trigger_find_by_flag2(&g_MapTriggers, nullptr, 300), n[3]);
  EXPECT_EQ(trigger_find_by_flag2(&g_MapTriggers, nullptr, 301), n[2]);
  EXPECT_EQ(trigger_find_by_flag2(&g_MapTriggers, nullptr, 302), nullptr);

  // The flag the found trigger names is its fourth parameter.
  n[3]->record->param[3] = 700;
  trigger_record_flag(n[3], 1);
  EXPECT_TRUE(game_flag_test(700));
  trigger_record_flag(n[3], 0);
  EXPECT_FALSE(game_flag_test(700));
}

TEST_F(TriggerQuery, RegionsByPoint) {
  TriggerCondition far = square(1);
  for (auto& c : far.corners) c[0] += 1000;
  // With the height limit of 100 this region holds only between y = 400 and 600. That is why 450
  // finds it below, while 250 is too far from both it and the square on the ground.
  TriggerCondition high = square(1);
  high.height = 500;
  const std::vector<TriggerNode*> n = list(
      {record(2, 0), record(4, 1, 40), record(4, 2, 41), record(4, 3, 42)}, {square(0), far, high});
  // Node 1's region is the square, enabled or not; node 0 has no region.
  EXPECT_EQ(trigger_find_region(&g_MapTriggers, Vec4{50, 0, 50, 1}), n[1]);
  EXPECT_EQ(trigger_find_region(&g_MapTriggers, Vec4{50, 450, 50, 1}), n[3]);
  EXPECT_EQ(trigger_find_region(&g_MapTriggers, Vec4{50, 250, 50, 1}), nullptr);

  struct Case {
    Vec4 point;
    uint32_t flag_set;  // 0 none
    // 0 when a region holds the point but its flag is clear, 1 when a holding region's flag is
    // set, 2 when no region holds the point.
    int32_t want;
  };
  const Case cases[] = {
      {{50, 0, 50, 1}, 0, 0},     // held, no flag
      {{50, 250, 50, 1}, 0, 0},   // mode 0 ignores the height
      {{50, 250, 50, 1}, 42, 1},  // ... and finds the high region's flag
      {{1050, 0, 50, 1}, 40, 0},  // held by the far region, the square's flag does not count
      {{1050, 0, 50, 1}, 41, 1}, {{500, 0, 50, 1}, 40, 2},  // no region
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want * 1000 + c.flag_set);
    // Progress starts afresh for each row, so that the row's own flag is the one that counts.
    progress_init();
    if (c.flag_set) game_flag_set(c.flag_set);
    EXPECT_EQ(trigger_region_query(&g_MapTriggers, c.point, 0), c.want);
  }
}

// The handler is called with the pick-up sequence type whatever the node's own type is, here 4 and
// 2. After an answer of 0 the walk goes on to the next region; an answer of 2 ends it and is
// returned.
TEST_F(TriggerQuery, ModeOneRunsThePickupSequenceOfEveryRegionHoldingThePoint) {
  TriggerCondition twin = square(1);
  const std::vector<TriggerNode*> n = list({record(4, 1, 40), record(2, 2, 41)}, {square(1), twin});
  script().answer[kTriggerTypePickupSequence] = 0;
  EXPECT_EQ(trigger_region_query(&g_MapTriggers, Vec4{50, 0, 50, 1}, 1), 0);
  ASSERT_EQ(script().calls.size(), 2u);
  EXPECT_EQ(script().calls[0].node, n[0]);
  EXPECT_EQ(script().calls[1].node, n[1]);
  EXPECT_EQ(script().calls[0].type, kTriggerTypePickupSequence);

  script().calls.clear();
  script().answer[kTriggerTypePickupSequence] = 2;
  EXPECT_EQ(trigger_region_query(&g_MapTriggers, Vec4{50, 0, 50, 1}, 1), 2);
  EXPECT_EQ(script().calls.size(), 1u);
  // Mode 1 tests the height.
  EXPECT_EQ(trigger_region_query(&g_MapTriggers, Vec4{50, 300, 50, 1}, 1), 2);
}

TEST_F(TriggerQuery, ChoiceRowsSetThePickupItemAndCount) {
  struct Case {
    const char* what;
    // In order: key, item, count, condition, difficulty (-1 for any) and the condition's argument.
    TriggerPickupChoice row;
    bool taken;
  };
  game_record().difficulty = 2;
  game_flag_set(900);
  // Bits count from the top of each 32-bit word: 35 is word 1, bit 3 from the top, and its
  // neighbour 34 stays clear.
  g_Settings.choice_bits[1] = 0x80000000u >> 3;  // bit 35
  const Case cases[] = {
      {"always", {1841, 360, 2, 1, -1, 0}, true},
      {"other key", {1842, 360, 2, 1, -1, 0}, false},
      {"this difficulty", {1841, 360, 2, 1, 2, 0}, true},
      {"other difficulty", {1841, 360, 2, 1, 1, 0}, false},
      {"flag set", {1841, 360, 2, 3, -1, 900}, true},
      {"flag clear", {1841, 360, 2, 3, -1, 901}, false},
      {"settings bit set", {1841, 360, 2, 4, -1, 35}, true},
      {"settings bit clear", {1841, 360, 2, 4, -1, 34}, false},
      {"settings bit beyond the array", {1841, 360, 2, 4, -1, 5000}, false},
      {"item not held", {1841, 360, 2, 2, -1, 247}, false},
      {"unknown condition", {1841, 360, 2, 9, -1, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The choice is written into the records themselves, so every case needs a newly made list.
    const std::vector<TriggerNode*> n =
        list({record(4, 0, 1841), record(10, 0, 1841), record(4, 0, 1841)});
    // The row under test, then a fallback row, then the end.
    const TriggerPickupChoice rows[] = {c.row, {1841, 5, 9, 1, -1, 0}, {0, 0, 0, 0, 0, 0}};
    // The first row that fits a record wins. A refused row leaves the fallback's 5 and 9, and a
    // taken one must not be overwritten by them.
    trigger_pickup_choose(&g_MapTriggers, copy(rows, sizeof rows));
    for (int i : {0, 2}) {
      EXPECT_EQ(n[i]->record->param[2], c.taken ? 360 : 5);
      EXPECT_EQ(n[i]->record->param[3], c.taken ? 2 : 9);
    }
    EXPECT_EQ(n[1]->record->param[2], 0);  // type 10 is not chosen for
  }
  // The end row stops the walk before a matching row.
  const std::vector<TriggerNode*> n = list({record(4, 0, 1841)});
  const TriggerPickupChoice rows[] = {{0, 0, 0, 0, 0, 0}, {1841, 360, 2, 1, -1, 0}};
  trigger_pickup_choose(&g_MapTriggers, copy(rows, sizeof rows));
  // A null table is accepted and, like the table that starts with its end row, leaves the record's
  // item at 0.
  trigger_pickup_choose(&g_MapTriggers, 0);
  EXPECT_EQ(n[0]->record->param[2], 0);
}

TEST_F(TriggerQuery, PickupFlagsByKey) {
  list({record(2, 0, 50, 51), record(4, 0, 60, 61), record(10, 0, 70, 71)});
  trigger_flag_set_by_key(&g_MapTriggers, 50);  // type 2 is no pick-up
  EXPECT_FALSE(game_flag_test(50));
  EXPECT_EQ(trigger_flag_test(&g_MapTriggers, 60), 0);
  trigger_flag_set_by_key(&g_MapTriggers, 60);
  trigger_flag_set_by_key(&g_MapTriggers, 61);  // a second key is not set by key
  EXPECT_TRUE(game_flag_test(60));
  EXPECT_FALSE(game_flag_test(61));
  EXPECT_EQ(trigger_flag_test(&g_MapTriggers, 60), 1);
  game_flag_set(71);
  game_flag_set(51);
  // 71 is the second key of the type 10 record. 51 is set as well, but belongs to a type 2 record
  // and so reads as 0.
  EXPECT_EQ(trigger_flag2_test(&g_MapTriggers, 71), 1);
  EXPECT_EQ(trigger_flag2_test(&g_MapTriggers, 61), 0);
  EXPECT_EQ(trigger_flag2_test(&g_MapTriggers, 51), 0);
  // The flag itself is set, yet 71 is no record's first key, so the query by first key answers 0.
  EXPECT_EQ(trigger_flag_test(&g_MapTriggers, 71), 0);
}

TEST_F(TriggerQuery, PickupObjectsAreFoundByTheirFirstKey) {
  obj_manager_init();
  struct Made {
    uint8_t cls, kind;
    uint16_t key;
    bool removed;
  };
  // For key 7 the search must pass a kind that is no pick-up, an object of class 6 and a removed
  // node before it reaches kind 231.
  const Made made[] = {{5, 30, 7, false},  {6, 20, 7, false}, {5, 21, 7, true},
                       {5, 231, 7, false}, {5, 20, 8, false}, {5, 106, 9, false}};
  ObjectManager* m = obj_manager();
  const int32_t at = obj_list_of(5);
  std::vector<GameObject*> objects;
  ObjectNode* prev = nullptr;
  for (const Made& d : made) {
    // Node and object share one block, with the object placed directly behind its node.
    auto* node = static_cast<ObjectNode*>(
        emu::console_static_bytes(sizeof(ObjectNode) + sizeof(ActorObject), 16));
    auto* o = new (node + 1) ActorObject();
    o->class_id = d.cls;
    o->kind = d.kind;
    o->trigger_keys[0] = d.key;
    node->object = o;
    node->removed = d.removed;
    // Every object goes at the tail of the class 5 list, even the one of class 6, so that its
    // class and not its list rules it out. The order of the table is also the order of the search.
    if (prev)
      prev->next = node;
    else
      m->head[at] = node;
    prev = node;
    objects.push_back(o);
  }
  EXPECT_EQ(pickup_object_find(&g_MapTriggers, 7), objects[3]);
  EXPECT_EQ(pickup_object_find(&g_MapTriggers, 8), objects[4]);
  EXPECT_EQ(pickup_object_find(&g_MapTriggers, 9), objects[5]);
  EXPECT_EQ(pickup_object_find(&g_MapTriggers, 10), nullptr);
}

}  // namespace
}  // namespace trigtest
