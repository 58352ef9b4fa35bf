/*
 * Checks the instance pool: its size for an area, creation from registered data, and the ways
 * instances leave it. start_area() builds the pool, with all instances on the free list;
 * effect_create() moves one to the active list, and killing by mask or ending a category moves it
 * back. The tests compare the two lists' lengths and order, together with the manager's record of
 * killed categories.
 */
#include <gtest/gtest.h>

#include <string>

#include "effect_test_support.h"
#include "fixtures/effect_data_builder.h"

namespace {

using fixture::effect_blob;

// Follows next from the head and returns 0 for an empty list. The list has to end in null, or the
// walk would not finish.
uint32_t list_length(emu::cptr<EffectInstance> head) {
  uint32_t n = 0;
  for (EffectInstance* e = head.get(); e; e = e->next.get()) ++n;
  return n;
}

class EffectPool : public ::testing::Test {
 protected:
  void SetUp() override {
    effect_test_reset();
    place.reg(2, 0, effect_blob({{{0, 1}}, {{5, 7}, {6, 2}}}));
    // Frame list 0 of bank 3 entry 1 is the blob's second list; its first record lasts 6.
    std::vector<uint8_t> b = effect_blob({{{0, 1}}, {{4, 6}}});
    // Copies the offset word of list 1 over that of list 0. A new instance of this entry thus
    // starts with image 4 for 6 passes, which tells a lookup through the offsets from one that
    // takes the first record stored.
    std::memcpy(&b[8], &b[12], 4);
    place.reg(3, 1, b);
  }
  void start_area(uint16_t code) {
    g_AreaState.area = code;
    effect_area_start();
  }
  ChunkPlace place;
  EffectManager& m = g_EffectManager;
};

TEST_F(EffectPool, AreaCodesChooseThePoolSize) {
  struct Case {
    uint16_t area;
    uint32_t count;
  };
  // The pairs sit on the edges between sizes: 0x911 and 0x912 differ by one and get 1280 and 1024,
  // and 0xBFF is the last code before 0xC00 drops from 2048 to 1024.
  for (const Case& c : std::vector<Case>{{0xB05, 2048},
                                         {0x912, 1024},
                                         {0x911, 1280},
                                         {0x035, 2048},
                                         {0xE02, 1536},
                                         {0xBFF, 2048},
                                         {0xC00, 1024},
                                         {0x713, 1536},
                                         {0x208, 1280}}) {
    SCOPED_TRACE(std::to_string(c.area));
    start_area(c.area);
    EXPECT_EQ(m.instance_count, c.count);
    // A full walk of the free list shows that the whole pool is linked, not just counted.
    EXPECT_EQ(list_length(m.free_head), c.count);
    EXPECT_FALSE(m.active_head);
    EXPECT_EQ(m.work.glow_colour, 0x70c07299u);
    EXPECT_EQ(m.preroll_steps, 60);
    EXPECT_EQ(m.update_enabled, 4u);
    EXPECT_EQ(m.draw_range, 5000.0f);
  }
}

TEST_F(EffectPool, FullPoolAnswersNullAndLeavesTheActiveListAlone) {
  start_area(0x100);
  // Area 0x100 has 1024 instances, so this takes the last free one.
  for (uint32_t i = 0; i < 1024; ++i) ASSERT_NE(effect_create(0x000002, 1), nullptr) << i;
  const auto before = active_list();
  EXPECT_EQ(effect_create(0x000002, 1), nullptr);
  EXPECT_EQ(active_list(), before);
  EXPECT_FALSE(m.free_head);
  EXPECT_FALSE(m.free_tail);
}

TEST_F(EffectPool, NewInstanceStartsOnListZeroWithEverythingElseClear) {
  start_area(0x100);
  // From the low byte up the id reads bank 3, entry 1, family 1 and 5. The family picks the update
  // from m.families.
  EffectInstance* e = effect_create(0x05010103, 0x40);
  ASSERT_NE(e, nullptr);
  // A reused instance is cleared too.
  e->flags = 0xffff;
  e->draw_kind = 9;
  effect_kill_mask(0x40);
  e = effect_create(0x05010103, 0x40);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->id, 0x05010103u);
  EXPECT_EQ(e->category, 0x40u);
  EXPECT_EQ(e->flags, 0);
  EXPECT_EQ(e->draw_kind, 0);
  EXPECT_EQ(e->colour, 0u);
  EXPECT_EQ(e->frames_left, 6);
  EXPECT_EQ(e->frame->image, 4);
  EXPECT_EQ(e->data, effect_data_find(effect_key(3, 1))->data);
  EXPECT_EQ(effect_routine(e->update), effect_routine(m.families[1]));
}

TEST_F(EffectPool, UnregisteredKeysFindNoData) {
  start_area(0x100);
  EXPECT_EQ(effect_create(0x000009, 1), nullptr);    // never registered
  EXPECT_EQ(effect_create(0x00000040, 1), nullptr);  // bank 64
  // A failed lookup must not leave an instance on the active list.
  EXPECT_EQ(list_length(m.active_head), 0u);
}

TEST_F(EffectPool, FamilyByte255GetsTheEmptyUpdateAndLivesUntilItsCategoryEnds) {
  start_area(0x100);
  EffectInstance* e = effect_create(0x02ff0002, 0x100);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(effect_routine(e->update), &effect_noop_update);
  // The data's first record lasts one pass, but with flags 0 it is never stepped, so the instance
  // outlives five passes.
  for (int i = 0; i < 5; ++i) effect_update_all(0);
  EXPECT_EQ(active_list(), std::vector<EffectInstance*>{e});
  effect_end_category(0x100);
  EXPECT_TRUE(active_list().empty());
  EXPECT_FALSE(e->update);
}

TEST_F(EffectPool, KillMaskKeepsTheOthersInOrder) {
  // A zero count stands for the time before any area has started; the kill then returns without
  // recording its mask.
  effect_pool_count_clear();
  effect_kill_mask(0x2);
  EXPECT_EQ(m.killed_categories, 0u);  // before the first area nothing happens
  start_area(0x100);
  std::vector<EffectInstance*> kept;
  // A shared bit is enough to be killed, so 0x6 and 0x3 go as well as both 0x2. That removes the
  // head, the tail and two from the middle, keeps 0x1, 0x4 and 0x100, and leaves 1021 free.
  const uint32_t categories[] = {0x2, 0x1, 0x6, 0x4, 0x3, 0x100, 0x2};
  for (uint32_t c : categories) {
    EffectInstance* e = effect_create(0x000002, c);
    if (!(c & 0x2)) kept.push_back(e);
  }
  effect_kill_mask(0x2);
  EXPECT_EQ(active_list(), kept);
  EXPECT_EQ(m.active_tail.get(), kept.back());
  EXPECT_EQ(m.killed_categories, 0x2u);
  EXPECT_EQ(list_length(m.free_head), 1024u - kept.size());
}

std::vector<std::string> g_calls;

TEST_F(EffectPool, CategoryEndEndsThePartsFirst) {
  g_calls.clear();
  EffectHooks hooks;
  hooks.end_parts = [](uint32_t mask) {
    g_calls.push_back("parts " + std::to_string(mask) + " live " +
                      std::to_string(list_length(g_EffectManager.active_head)));
  };
  effect_set_hooks(hooks);
  start_area(0x100);
  effect_create(0x000002, 0x40000);
  effect_end_category(0x40000);
  // The instance is still linked when the hook runs, hence "live 1"; 262144 is 0x40000 in decimal.
  EXPECT_EQ(g_calls, std::vector<std::string>{"parts 262144 live 1"});
  EXPECT_EQ(list_length(m.active_head), 0u);
}

TEST_F(EffectPool, PoolThatDoesNotFitResidentMemoryHasNoInstances) {
  // Leaves 0x1000 bytes below the end of main memory, too few for the pool. Creation then answers
  // null and the kill does nothing.
  g_System.resident_top = emu::kMainSize - 0x1000;
  start_area(0x100);
  EXPECT_EQ(m.instance_count, 0);
  EXPECT_EQ(effect_create(0x000002, 1), nullptr);
  effect_kill_mask(1);
  EXPECT_EQ(m.killed_categories, 0u);
}

}  // namespace

namespace {

// Serves as an address to compare with the installed update.
void caller_update(EffectInstance*) {}

TEST_F(EffectPool, CustomSetupInstallsTheCallersFields) {
  start_area(0x100);
  EffectInstance* e = effect_create(0x04ff0002, 0x20000000);
  ASSERT_NE(e, nullptr);
  e->flags = kEffectMove;
  int32_t a = 0, b = 0;
  uint16_t size[2] = {};
  // The flags are added to those already set, so kEffectMove survives. The size pair goes to
  // parameter bytes 0-3 and the two integers to bytes 4 and 8, the last one keeping its sign.
  effect_custom_setup(e, {0x2001, caller_update, 0x710, 0x7a0, {20, 10}, 0x7f, -30});
  EXPECT_EQ(e->flags, 0x2001 | kEffectMove);
  EXPECT_EQ(effect_routine(e->update), &caller_update);
  EXPECT_EQ(e->position.x, float(0x710));
  EXPECT_EQ(e->position.y, float(0x7a0));
  // Copied out bytewise, so the reads do not depend on how the parameters are aligned.
  std::memcpy(size, e->parameters, sizeof size);
  std::memcpy(&a, e->parameters + 4, 4);
  std::memcpy(&b, e->parameters + 8, 4);
  EXPECT_EQ(size[0], 20);
  EXPECT_EQ(size[1], 10);
  EXPECT_EQ(a, 0x7f);
  EXPECT_EQ(b, -30);
}

}  // namespace
