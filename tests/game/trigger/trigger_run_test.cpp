// The runner: list order, the running handler's hold on the list, the idle and death rules and
// the acceptance functions, with real nodes and scripted handlers.
#include <gtest/gtest.h>

#include "box_recorder.h"
#include "class/c_pause.h"
#include "game/flow/state_words.h"
#include "trigger_world.h"

namespace trigtest {
namespace {

class TriggerRun : public TriggerWorld {
 protected:
  // Registers the records against a table of one square region (index 1) of kind 1.
  std::vector<TriggerNode*> list(std::vector<TriggerRecord> r) {
    conditions({square(1)});
    trigger_list_register(&g_MapTriggers, records(std::move(r)));
    return nodes();
  }
  std::vector<int32_t> called() const {
    std::vector<int32_t> out;
    for (const Call& c : script().calls) out.push_back(c.type);
    return out;
  }
  int32_t frame() {
    script().calls.clear();
    return trigger_list_run(&g_MapTriggers);
  }
};

// Overlapping regions: the first registered is asked first; the second only when the first
// answers something other than running or done.
TEST_F(TriggerRun, EarlierNodesWinAndOnlyTheirAnswerDecidesWhoIsAskedNext) {
  struct Case {
    int32_t first_answer;
    int32_t want_result;
    std::vector<int32_t> want_called;
  };
  const Case cases[] = {
      {-1, 1, {2, 3}},  // not this one: the next node is asked (and answers done)
      {7, 1, {2, 3}},   // an unknown answer counts as not this one
      {1, 1, {2}},      // done
      {0, 1, {2}},      // running
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first_answer);
    build(0x10000);
    list({record(2, 1), record(3, 1)});
    script().answer[2] = c.first_answer;
    script().answer[3] = 1;
    EXPECT_EQ(frame(), c.want_result);
    EXPECT_EQ(called(), c.want_called);
  }
}

TEST_F(TriggerRun, ARunningHandlerHoldsTheListUntilItIsDone) {
  std::vector<TriggerNode*> n = list({record(2, 1), record(3, 1)});
  script().answer[3] = 0;
  script().answer[2] = -1;
  EXPECT_EQ(frame(), 1);
  EXPECT_EQ(g_MapTriggers.run, 1);
  EXPECT_EQ(g_MapTriggers.running.get(), n[1]);
  EXPECT_EQ(n[1]->step, 1);  // raised once after the first call
  EXPECT_EQ(script().calls.back().step, 0);

  // Only the running node is called now, with the step it has; the handler moves it itself.
  script().answer[2] = 1;
  EXPECT_EQ(frame(), 0);
  EXPECT_EQ(called(), std::vector<int32_t>{3});
  EXPECT_EQ(script().calls[0].step, 1);
  n[1]->step = 5;
  EXPECT_EQ(frame(), 0);
  EXPECT_EQ(n[1]->step, 5);

  // Any answer but running ends it: the step and the run flag are cleared, the frame is taken.
  script().answer[3] = -1;
  EXPECT_EQ(frame(), 1);
  EXPECT_EQ(called(), std::vector<int32_t>{3});
  EXPECT_EQ(g_MapTriggers.run, 0);
  EXPECT_EQ(n[1]->step, 0);

  // The list is free again: the walk starts from the first node.
  EXPECT_EQ(frame(), 1);
  EXPECT_EQ(called(), std::vector<int32_t>{2});
}

TEST_F(TriggerRun, NothingIsCalledWhileAModeIsSetOrAnEventRuns) {
  list({record(2, 0)});
  script().answer[2] = 1;
  game_record().mode = 4;
  EXPECT_EQ(frame(), 0);
  game_record().mode = 0;
  state_word_a() |= kSAEventRuns;
  EXPECT_EQ(frame(), 0);
  EXPECT_TRUE(script().calls.empty());
  state_word_a() &= ~kSAEventRuns;
  EXPECT_EQ(frame(), 1);
}

TEST_F(TriggerRun, AfterThePlayersDeathOnlyEventTriggersFire) {
  std::vector<TriggerRecord> all;
  for (int32_t t = 0; t < kTriggerHandlerCount; ++t) all.push_back(record(t, 0));
  list(all);
  state_word_a() |= kSACountdownHeld;
  EXPECT_EQ(frame(), 0);
  EXPECT_EQ(called(), (std::vector<int32_t>{0, 5}));
}

TEST_F(TriggerRun, ARecordWithoutConditionFiresAnywhere) {
  list({record(2, 0), record(3, 1)});
  script().answer[2] = 1;
  script().answer[3] = 1;
  for (float x : {50.0f, 5000.0f}) {
    stand(x, 900, x);
    EXPECT_EQ(frame(), 1);
    EXPECT_EQ(called(), std::vector<int32_t>{2});
  }
  // Far away, the region trigger is not asked even when the free one passes.
  script().answer[2] = -1;
  EXPECT_EQ(frame(), 0);
  EXPECT_EQ(called(), std::vector<int32_t>{2});
}

TEST_F(TriggerRun, ARecordNamingAConditionWithoutATableNeverRuns) {
  // No condition table: each node gets a zeroed block of its own, which never holds.
  trigger_list_register(&g_MapTriggers, records({record(2, 1)}));
  script().answer[2] = 1;
  EXPECT_EQ(frame(), 0);
  EXPECT_TRUE(script().calls.empty());
}

int32_t g_accept_answer = 0;
int32_t g_accept_calls = 0;
int32_t accept_test() {
  ++g_accept_calls;
  return g_accept_answer;
}

TEST_F(TriggerRun, AcceptanceFunctionsDecideBeforeTheHandler) {
  static const TriggerAccept kAccepts[] = {nullptr, accept_test};
  trigger_accepts_install(kAccepts, 2);
  TriggerRecord gated = record(2, 0);
  gated.accept = 1;
  TriggerRecord unknown = record(4, 0);
  unknown.accept = 9;  // no such function: the trigger is skipped
  list({gated, unknown, record(3, 0)});
  script().answer[2] = script().answer[3] = script().answer[4] = 1;

  g_accept_answer = 0;
  EXPECT_EQ(frame(), 1);
  EXPECT_EQ(called(), std::vector<int32_t>{3});
  g_accept_answer = 1;
  EXPECT_EQ(frame(), 1);
  EXPECT_EQ(called(), std::vector<int32_t>{2});
  EXPECT_EQ(g_accept_calls, 2);
  trigger_accepts_install(nullptr, 0);
}

TEST_F(TriggerRun, WithoutAHandlerTableEveryNodeIsPassedOver) {
  static constexpr TriggerHandler kNone[kTriggerHandlerCount] = {};
  trigger_handlers_install(kNone);
  list({record(2, 0), record(0, 0)});
  EXPECT_EQ(frame(), 0);
  EXPECT_EQ(g_MapTriggers.run, 0);
}

// The area load empties the list and rebuilds the heap: a handler that was running is gone
// with it, and so is one whose node its owner removed.
TEST_F(TriggerRun, AGoneRunningNodeIsNeverCalledAgain) {
  for (bool area_load : {true, false}) {
    SCOPED_TRACE(area_load ? "area load" : "owner removed");
    build(0x10000);
    TriggerNode* node = list({record(3, 0)})[0];
    script().answer[3] = 0;
    EXPECT_EQ(frame(), 1);
    ASSERT_EQ(g_MapTriggers.run, 1);
    if (area_load)
      trigger_list_register(&g_MapTriggers, 0);
    else
      trigger_remove(&g_MapTriggers, node);
    EXPECT_EQ(g_MapTriggers.run, 0);
    EXPECT_EQ(frame(), 0);
    EXPECT_TRUE(script().calls.empty());
  }
}

// A condition index at or past the table's entries names no condition: the trigger never runs,
// even when the bytes behind the table would hold for the player, and the table reports once.
TEST_F(TriggerRun, AnIndexPastTheTableNeverRuns) {
  test::BoxRecorder boxes;
  const uint32_t table = conditions({square(1), square(1)});
  trigger_conditions_set(&g_MapTriggers, table, 2 * sizeof(TriggerCondition));  // entries 0, 1
  trigger_list_register(&g_MapTriggers, records({record(2, 2), record(3, 200), record(4, 1)}));
  const std::vector<TriggerNode*> n = nodes();
  ASSERT_EQ(n.size(), 3u);
  EXPECT_FALSE(n[0]->condition);
  EXPECT_FALSE(n[1]->condition);
  EXPECT_EQ(boxes.count(), 1u);
  script().answer[2] = script().answer[3] = script().answer[4] = 1;
  EXPECT_EQ(frame(), 1);
  EXPECT_EQ(called(), std::vector<int32_t>{4});
}

}  // namespace
}  // namespace trigtest
