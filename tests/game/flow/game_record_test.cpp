// The game record lives in console memory; the one-shot callback list runs its entries once,
// in order, and refuses an add past its 32 entries instead of writing past the list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emu/memory/console_memory.h"
#include "game/flow/game_record.h"

namespace {

std::vector<int> g_calls;
flow::CallbackList* g_running = nullptr;
void cb_a() { g_calls.push_back(1); }
void cb_b() { g_calls.push_back(2); }
void cb_c() { g_calls.push_back(3); }
// A callback that adds another while the list runs: the new one belongs to the next run.
void cb_adds() {
  g_calls.push_back(9);
  flow::callback_list_add(g_running, flow::callback_code(cb_a));
}

}  // namespace

TEST(GameRecord, LivesInConsoleMemoryAndIsCarvedAgainAfterAFreshStart) {
  emu::mem_clear_all();
  flow::GameRecord& r = flow::game_record();
  const uint32_t addr = flow::game_record_addr();
  EXPECT_NE(addr, 0u);
  EXPECT_EQ(emu::to_ptr<flow::GameRecord>(addr), &r);
  EXPECT_EQ(r.callbacks.capacity, 32);
  EXPECT_EQ(r.difficulty, 1);
  r.flag_word = flow::kFlagEndOfGame;

  emu::mem_clear_all();
  auto* other = static_cast<uint8_t*>(emu::console_static_bytes(sizeof(flow::GameRecord), 16));
  ASSERT_NE(other, nullptr);
  auto* fresh = reinterpret_cast<uint8_t*>(&flow::game_record());
  EXPECT_TRUE(fresh >= other + sizeof(flow::GameRecord) ||
              fresh + sizeof(flow::GameRecord) <= other);
  EXPECT_EQ(flow::game_record().flag_word, 0u);
}

TEST(GameRecord, OneShotCallbacksRunOnceInOrderAndTheListIsEmptyAfter) {
  emu::mem_clear_all();
  flow::CallbackList& list = flow::game_record().callbacks;
  g_calls.clear();
  flow::callback_list_add(&list, flow::callback_code(cb_b));
  flow::callback_list_add(&list, flow::callback_code(cb_a));
  flow::callback_list_add(&list, flow::callback_code(cb_c));
  flow::callback_list_add(&list, flow::callback_code(cb_b));
  EXPECT_EQ(list.count, 4);
  flow::callback_list_run(&list);
  EXPECT_EQ(g_calls, (std::vector<int>{2, 1, 3, 2}));
  EXPECT_EQ(list.count, 0);
  flow::callback_list_run(&list);  // the next frame: nothing left to call
  EXPECT_EQ(g_calls.size(), 4u);
}

TEST(GameRecord, ACallbackAddedWhileTheListRunsWaitsForTheNextRun) {
  flow::CallbackList list;
  g_running = &list;
  g_calls.clear();
  flow::callback_list_add(&list, flow::callback_code(cb_adds));
  flow::callback_list_run(&list);
  EXPECT_EQ(g_calls, (std::vector<int>{9}));
  EXPECT_EQ(list.count, 1);
  flow::callback_list_run(&list);
  EXPECT_EQ(g_calls, (std::vector<int>{9, 1}));
  g_running = nullptr;
}

TEST(GameRecord, TheThirtyThirdAddInAFrameIsRefusedWithOneReport) {
  flow::CallbackList list;
  g_calls.clear();
  for (int i = 0; i < 32; ++i) flow::callback_list_add(&list, flow::callback_code(cb_a));
  testing::internal::CaptureStderr();
  flow::callback_list_add(&list, flow::callback_code(cb_b));
  flow::callback_list_add(&list, flow::callback_code(cb_b));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(list.count, 32);
  size_t reports = 0;
  for (size_t p = err.find("Error"); p != std::string::npos; p = err.find("Error", p + 1))
    ++reports;
  EXPECT_EQ(reports, 1u) << err;
  flow::callback_list_run(&list);
  EXPECT_EQ(g_calls, std::vector<int>(32, 1));  // the refused adds never run
}
