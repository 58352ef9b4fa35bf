// Registration, object-bound triggers and removal: nodes, records and condition blocks on the
// game heap, linked by console addresses.
#include <gtest/gtest.h>

#include "base/heap.h"
#include "game/object/game_object.h"
#include "trigger_world.h"

namespace trigtest {
namespace {

class TriggerList_ : public TriggerWorld {
 protected:
  // An actor in console memory with six trigger keys.
  ActorObject* actor(uint8_t cls = 5) {
    auto* a = emu::console_static<ActorObject>(1);
    a->class_id = cls;
    for (uint16_t i = 0; i < 6; ++i) a->trigger_keys[i] = uint16_t(1800 + i);
    return a;
  }
  uint32_t largest_free() const { return heap_largest_free(game_heap()); }
};

TEST_F(TriggerList_, AListWhoseFirstTypeIsNegativeRegistersNothing) {
  conditions({square(1)});
  const uint32_t free_before = largest_free();
  EXPECT_EQ(trigger_list_register(&g_MapTriggers, records({})), nullptr);
  EXPECT_FALSE(g_MapTriggers.first);
  EXPECT_FALSE(g_MapTriggers.last);
  EXPECT_EQ(largest_free(), free_before);
}

TEST_F(TriggerList_, RegistrationLinksTheRecordsInOrderToTheirTableEntries) {
  const uint32_t table = conditions({square(1), square(6)});
  const uint32_t list = records({record(2, 2), record(0, 0), record(5, 1)});
  TriggerNode* last = trigger_list_register(&g_MapTriggers, list);

  const std::vector<TriggerNode*> n = nodes();
  ASSERT_EQ(n.size(), 3u);
  EXPECT_EQ(last, n[2]);
  EXPECT_EQ(g_MapTriggers.last.get(), n[2]);
  const uint32_t entry = sizeof(TriggerCondition);
  EXPECT_EQ(n[0]->condition.addr, table + 2 * entry);
  EXPECT_EQ(n[1]->condition.addr, 0u);  // index 0: no condition
  EXPECT_EQ(n[2]->condition.addr, table + entry);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(n[i]->record.addr, list + i * sizeof(TriggerRecord));
    EXPECT_EQ(emu::to_addr(n[i]) % 16, 0u);
    EXPECT_FALSE(n[i]->object);
  }

  // A second list replaces the first; null empties the list.
  trigger_list_register(&g_MapTriggers, records({record(7, 1)}));
  EXPECT_EQ(nodes().size(), 1u);
  trigger_list_register(&g_MapTriggers, 0);
  EXPECT_TRUE(nodes().empty());
}

// Whatever the heap holds of the node, its condition block and its record copy goes back when
// a later block does not fit, and the owner gets no interaction point.
TEST_F(TriggerList_, AFullHeapGivesBackWhatTheAddTook) {
  for (bool with_record : {false, true}) {
    SCOPED_TRACE(with_record ? "record given" : "record copied");
    int partial_failures = 0;
    bool added = false;
    for (uint32_t left = 0; left <= 512 && !added; left += kHeapUnit) {
      build(0x1000);
      // One filler block leaves exactly `left` bytes of free tail.
      const uint32_t units = largest_free() / kHeapUnit - left / kHeapUnit;
      ASSERT_NE(heap_alloc(game_heap(), units * kHeapUnit - 63, 16), nullptr);
      ASSERT_EQ(largest_free(), left);
      void* probe = heap_alloc(game_heap(), sizeof(TriggerNode), 16);
      const bool node_fits = probe != nullptr;
      heap_free(game_heap(), probe);

      ActorObject* a = actor();
      const TriggerRecord given = record(2);
      const uint32_t rec = with_record ? copy(&given, sizeof given) : 0;
      TriggerNode* node = trigger_add(&g_MapTriggers, a, rec, 0, 0);
      if (node != nullptr) {
        added = true;
        EXPECT_EQ(a->interaction_point.get(), node);
        continue;
      }
      SCOPED_TRACE(left);
      EXPECT_EQ(largest_free(), left);
      EXPECT_FALSE(a->interaction_point);
      EXPECT_TRUE(nodes().empty());
      trigger_attach(4, a, 0, 0);  // nothing to attach to
      if (node_fits) ++partial_failures;
    }
    EXPECT_TRUE(added);
    EXPECT_GT(partial_failures, 0);
  }
}

TEST_F(TriggerList_, AttachBuildsTheRecordFromTheKeysOrCopiesTheOneGiven) {
  struct Case {
    int32_t type;
    bool given;
    int32_t want_type;
    uint8_t want_kind;
  };
  const Case cases[] = {{3, false, 3, 2}, {4, false, 4, 5}, {3, true, 23, 2}, {12, true, 23, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type * 10 + c.given);
    build(0x10000);
    ActorObject* a = actor(3);
    TriggerNode* node = trigger_add(&g_MapTriggers, a, 0, 0, 0);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(a->interaction_point.get(), node);
    EXPECT_EQ(node->object.get(), a);
    TriggerRecord talk = record(23, kTriggerOwnCondition, 30, 3183);
    talk.view = 4;
    const uint32_t corners = 0x1230;
    trigger_attach(c.type, a, corners, c.given ? copy(&talk, sizeof talk) : 0);

    const TriggerRecord& r = *node->record;
    EXPECT_EQ(r.type, c.want_type);
    EXPECT_EQ(r.condition, kTriggerOwnCondition);
    if (c.given) {
      EXPECT_EQ(std::memcmp(&r, &talk, sizeof talk), 0);
    } else {
      for (int i = 0; i < 6; ++i) EXPECT_EQ(r.param[i], 1800 + i);
      EXPECT_EQ(r.view, 0);
      EXPECT_EQ(r.accept, 0u);
    }
    const TriggerCondition& cond = *node->condition;
    EXPECT_EQ(cond.enabled, 1);
    EXPECT_EQ(cond.kind, c.want_kind);
    EXPECT_EQ(node->object_bound, 1);
    EXPECT_EQ(node->corners, corners);
  }
}

TEST_F(TriggerList_, RemoveFixesFirstAndLastAndGivesTheBlocksBack) {
  struct Case {
    const char* what;
    std::vector<int> remove;  // indexes into the three nodes, in order
    std::vector<int> left;
  };
  const Case cases[] = {
      {"first", {0}, {1, 2}}, {"middle", {1}, {0, 2}},
      {"last", {2}, {0, 1}},  {"last, then the new last", {2, 1}, {0}},
      {"all", {0, 1, 2}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    build(0x10000);
    const uint32_t free_before = largest_free();
    TriggerNode* n[3];
    for (TriggerNode*& node : n) {
      ActorObject* a = actor();
      node = trigger_add(&g_MapTriggers, a, 0, 0, 0);
      trigger_attach(4, a, 0, 0);
    }
    for (int i : c.remove) trigger_remove(&g_MapTriggers, n[i]);
    std::vector<TriggerNode*> want;
    for (int i : c.left) want.push_back(n[i]);
    EXPECT_EQ(nodes(), want);
    EXPECT_EQ(g_MapTriggers.last.get(), want.empty() ? nullptr : want.back());
    if (!want.empty()) {
      EXPECT_FALSE(want.back()->next);
    }
    // A node appended afterwards follows the last one left.
    ActorObject* a = actor();
    want.push_back(trigger_add(&g_MapTriggers, a, 0, 0, 0));
    trigger_attach(4, a, 0, 0);
    EXPECT_EQ(nodes(), want);
    for (TriggerNode* node : want) trigger_remove(&g_MapTriggers, node);
    EXPECT_EQ(largest_free(), free_before);
  }
}

TEST_F(TriggerList_, RemovingANodeNotInTheListLeavesBothAlone) {
  TriggerNode* kept = trigger_add(&g_MapTriggers, nullptr, 0, 0, 0);
  TriggerList other{};
  TriggerNode* stranger = trigger_add(&other, nullptr, 0, 0, 0);
  trigger_remove(&g_MapTriggers, stranger);
  EXPECT_EQ(nodes(), std::vector<TriggerNode*>{kept});
  EXPECT_EQ(other.first.get(), stranger);
  EXPECT_NE(stranger->record.get(), nullptr);
}

// An object may bind a record of area data: removing the node leaves that record alone and
// gives back the node and its own condition block.
TEST_F(TriggerList_, RemoveLeavesARecordOutsideTheHeap) {
  const uint32_t free_before = largest_free();
  const TriggerRecord area = record(2, kTriggerOwnCondition, 7);
  const uint32_t rec = copy(&area, sizeof area);
  TriggerNode* node = trigger_add(&g_MapTriggers, actor(), rec, 0, 0);
  ASSERT_NE(node, nullptr);
  trigger_remove(&g_MapTriggers, node);
  EXPECT_EQ(largest_free(), free_before);
  EXPECT_EQ(std::memcmp(emu::to_ptr<TriggerRecord>(rec), &area, sizeof area), 0);
}

// A record or a condition the caller supplied stays the caller's, even on the game heap: removal
// gives back the node and what the add took for it, nothing else.
TEST_F(TriggerList_, RemoveGivesBackOnlyWhatTheAddTook) {
  const uint32_t table = conditions({square(1)});
  struct Case {
    const char* what;
    uint16_t condition;
    bool table;
  } cases[] = {{"table entry", 1, true}, {"own condition block", kTriggerOwnCondition, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* rec = static_cast<TriggerRecord*>(heap_alloc(game_heap(), sizeof(TriggerRecord), 16));
    ASSERT_NE(rec, nullptr);
    *rec = record(2, c.condition, 7);
    const uint32_t free_before = largest_free();
    TriggerNode* node = trigger_add(&g_MapTriggers, actor(), emu::to_addr(rec), c.table ? table : 0,
                                    c.table ? g_MapTriggers.condition_count : 0);
    ASSERT_NE(node, nullptr);
    trigger_remove(&g_MapTriggers, node);
    EXPECT_EQ(largest_free(), free_before) << "the record's block is still taken";
    EXPECT_EQ(rec->param[0], 7);
    heap_free(game_heap(), rec);
  }
}

}  // namespace
}  // namespace trigtest
