// The game record lives in console memory; the one-shot callback list runs its entries once,
// in order, and refuses an add past its 32 entries instead of writing past the list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emu/memory/console_memory.h"
#include "game/record/game_record.h"
#include "game/record/player_variant.h"

namespace {

// The callbacks are plain functions without arguments, so they leave their numbers in this shared
// log; each test that uses it clears it first.
std::vector<int> g_calls;
// The list that cb_adds adds to. It points at a local of one test, which sets it before the run
// and clears it before the list goes out of scope.
CallbackList* g_running = nullptr;
void cb_a() { g_calls.push_back(1); }
void cb_b() { g_calls.push_back(2); }
void cb_c() { g_calls.push_back(3); }
// A callback that adds another while the list runs: the new one belongs to the next run.
void cb_adds() {
  g_calls.push_back(9);
  callback_list_add(g_running, callback_code(cb_a));
}

}  // namespace

// The second clear is followed by another static allocation before the record is asked for. An
// address remembered from before the clear could overlap that block, so the record has to be
// placed anew, and the zero flag word shows that its old contents are gone.
TEST(GameRecord, LivesInConsoleMemoryAndIsCarvedAgainAfterAFreshStart) {
  emu::mem_clear_all();
  GameRecord& r = game_record();
  const uint32_t addr = game_record_addr();
  EXPECT_NE(addr, 0u);
  EXPECT_EQ(emu::to_ptr<GameRecord>(addr), &r);
  EXPECT_EQ(r.callbacks.capacity, 32);
  EXPECT_EQ(r.difficulty, 1);
  r.flag_word = kFlagEndOfGame;

  emu::mem_clear_all();
  auto* other = static_cast<uint8_t*>(emu::console_static_bytes(sizeof(GameRecord), 16));
  ASSERT_NE(other, nullptr);
  auto* fresh = reinterpret_cast<uint8_t*>(&game_record());
  EXPECT_TRUE(fresh >= other + sizeof(GameRecord) || fresh + sizeof(GameRecord) <= other);
  EXPECT_EQ(game_record().flag_word, 0u);
}

TEST(GameRecord, OneShotCallbacksRunOnceInOrderAndTheListIsEmptyAfter) {
  emu::mem_clear_all();
  CallbackList& list = game_record().callbacks;
  g_calls.clear();
  callback_list_add(&list, callback_code(cb_b));
  callback_list_add(&list, callback_code(cb_a));
  callback_list_add(&list, callback_code(cb_c));
  callback_list_add(&list, callback_code(cb_b));
  EXPECT_EQ(list.count, 4);
  callback_list_run(&list);
  // The order is that of adding, and the same callback added twice runs twice.
  EXPECT_EQ(g_calls, (std::vector<int>{2, 1, 3, 2}));
  EXPECT_EQ(list.count, 0);
  callback_list_run(&list);  // the next frame: nothing left to call
  EXPECT_EQ(g_calls.size(), 4u);
}

TEST(GameRecord, ACallbackAddedWhileTheListRunsWaitsForTheNextRun) {
  CallbackList list;
  g_running = &list;
  g_calls.clear();
  callback_list_add(&list, callback_code(cb_adds));
  callback_list_run(&list);
  EXPECT_EQ(g_calls, (std::vector<int>{9}));
  // The entry added during the run survives it: the list is not simply emptied at the end, or the
  // count would be 0 and the 1 would never be logged.
  EXPECT_EQ(list.count, 1);
  callback_list_run(&list);
  EXPECT_EQ(g_calls, (std::vector<int>{9, 1}));
  g_running = nullptr;
}

TEST(GameRecord, TheThirtyThirdAddInAFrameIsRefusedWithOneReport) {
  CallbackList list;
  g_calls.clear();
  for (int i = 0; i < 32; ++i) callback_list_add(&list, callback_code(cb_a));
  testing::internal::CaptureStderr();
  callback_list_add(&list, callback_code(cb_b));
  callback_list_add(&list, callback_code(cb_b));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(list.count, 32);
  size_t reports = 0;
  // The text of the report is not compared; only the occurrences of the word are counted, and two
  // refused adds must give one.
  for (size_t p = err.find("Error"); p != std::string::npos; p = err.find("Error", p + 1))
    ++reports;
  EXPECT_EQ(reports, 1u) << err;
  callback_list_run(&list);
  EXPECT_EQ(g_calls, std::vector<int>(32, 1));  // the refused adds never run
}

TEST(GameRecord, CostumeVariantsComeFromTheOptionBytesByClassAndCharacter) {
  emu::mem_clear_all();
  game_record().options[0] = 11;
  game_record().options[1] = 12;
  game_record().options[2] = 13;
  struct Case {
    uint8_t cls, own_kind;
    int32_t character;
    uint8_t want;
  } cases[] = {
      {0, 0, 0, 11},   {0, 0, 1, 12},  {0, 0, 2, 13},   {0, 0, 3, 0},  {0, 0, 7, 0},
      {0, 2, 255, 13}, {0, 4, 255, 0}, {1, 0, 0, 0},    {1, 0, 1, 12}, {1, 0, 2, 13},
      {1, 0, 7, 11},   {1, 0, 8, 11},  {1, 8, 255, 11}, {2, 0, 0, 0},  {3, 0, 1, 0},
  };
  for (const Case& c : cases) {
    GameObject o{};
    o.class_id = c.cls;
    o.kind = c.own_kind;
    EXPECT_EQ(pl_variant_get(&o, c.character), c.want)
        << "class " << int(c.cls) << " kind " << int(c.own_kind) << " character " << c.character;
  }
  EXPECT_EQ(pl_variant_get(nullptr, 0), 0);
}
