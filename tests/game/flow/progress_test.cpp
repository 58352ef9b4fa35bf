/*
 * Checks how game flags and area flags are stored, and what happens at the edges of their arrays.
 * Setting a game flag marks both the current record and the ever_set words in g_SaveLoad; clearing
 * it touches the record alone. Whether a flag counts as seen is answered from a copy of ever_set,
 * taken when a game starts. Area flags go to the slot given by a test double, which each test
 * steers through g_area_slot_answer.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "area_slot_double.h"
#include "emu/memory/console_memory.h"
#include "game/flow/progress.h"
#include "game/menu/save_load.h"

namespace {

struct ProgressTest : ::testing::Test {
  void SetUp() override {
    progress_init();
    g_SaveLoad = {};
    // -1 means the area has no slot; tests that need one set it themselves.
    g_area_slot_answer = -1;
  }
};

TEST_F(ProgressTest, RecordLivesInConsoleMemoryAndStartsClearAtEachInit) {
  game_flag_set(7);
  progress().event_frame = 9;
  ProgressRecord* first = &progress();
  EXPECT_TRUE(emu::is_console_ptr(first));
  progress_init();
  EXPECT_TRUE(emu::is_console_ptr(&progress()));
  EXPECT_FALSE(game_flag_test(7));
  EXPECT_EQ(progress().event_frame, 0);
}

TEST_F(ProgressTest, FlagNumberGivesWordAndMask) {
  struct Case {
    // The word is n / 32 and bits count from the top: 32 is the highest bit of word 1, 4095 the
    // lowest of word 127.
    uint32_t n, word, mask;
  } cases[] = {{0, 0, 0x80000000}, {31, 0, 0x1}, {32, 1, 0x80000000}, {4095, 127, 0x1}};
  for (const Case& c : cases) {
    progress_init();
    game_flag_set(c.n);
    for (uint32_t w = 0; w < kGameFlagWords; ++w)
      EXPECT_EQ(progress().game_flags[w], w == c.word ? c.mask : 0u) << "flag " << c.n;
    EXPECT_EQ(g_SaveLoad.ever_set[c.word] & c.mask, c.mask) << "flag " << c.n;
    EXPECT_TRUE(game_flag_test(c.n));
    game_flag_clear(c.n);
    EXPECT_EQ(progress().game_flags[c.word], 0u) << "flag " << c.n;
  }
}

TEST_F(ProgressTest, ClearedFlagStaysEverSetAndCountsAsSeenOnlyInALaterGame) {
  game_flag_set(300);
  EXPECT_FALSE(game_flag_seen(300));  // set in this game: the copy predates it
  game_flag_clear(300);
  EXPECT_FALSE(game_flag_test(300));
  EXPECT_NE(g_SaveLoad.ever_set[300 >> 5] & game_flag_mask(300), 0u);
  game_flag_take_ever_copy();  // the next game starts
  EXPECT_TRUE(game_flag_seen(300));
  EXPECT_FALSE(game_flag_seen(301));
}

TEST_F(ProgressTest, FlagsOutsideTheArrayChangeNothing) {
  const ProgressRecord before = progress();
  // 4096 is the first number past 128 words of 32 bits.
  for (uint32_t n : {4096u, 0xffffffffu}) {
    game_flag_set(n);
    game_flag_clear(n);
    EXPECT_FALSE(game_flag_test(n));
    EXPECT_FALSE(game_flag_seen(n));
  }
  EXPECT_EQ(std::memcmp(&before, &progress(), sizeof before), 0);
  for (uint32_t w : g_SaveLoad.ever_set) EXPECT_EQ(w, 0u);
}

TEST_F(ProgressTest, AreaMaskBitsLowWordFirst) {
  // 319 is the last slot; 320, used in the next test, is the first one refused.
  g_area_slot_answer = 319;
  area_flag_set(0);
  // Area bits count from the low end, opposite to game flags: 63 is bit 31 of the second word.
  area_flag_set(63);
  EXPECT_EQ(progress().area_masks[319][0], 1u);
  EXPECT_EQ(progress().area_masks[319][1], 0x80000000u);
  EXPECT_TRUE(area_flag_test(63, 0xffff));
  EXPECT_FALSE(area_flag_test(62, 0xffff));
  area_flag_set(64);  // past the mask
  EXPECT_FALSE(area_flag_test(64, 0xffff));
  EXPECT_EQ(progress().area_masks[319][0], 1u);
  EXPECT_EQ(progress().area_masks[319][1], 0x80000000u);
}

TEST_F(ProgressTest, AreaWithoutSlotTestsZeroAndIsNotChanged) {
  for (int32_t slot : {-1, 320}) {
    progress_init();
    g_area_slot_answer = slot;
    area_flag_set(5);
    EXPECT_FALSE(area_flag_test(5, 0xffff));
    const ProgressRecord empty{};
    EXPECT_EQ(std::memcmp(&empty, &progress(), sizeof empty), 0) << "slot " << slot;
  }
}

}  // namespace
