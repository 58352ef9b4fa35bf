// The inventory's rules by character and kind: counted, shared and other kinds, the character
// variants, the count sign, count changes with their refusals, removal and the used mark.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/flow/item_inventory.h"

namespace {

enum class Op { Add, CountAdd, CountSet, Remove, MarkUsed };
// The value field is the amount for Add, the delta for CountAdd and the new count for CountSet.
// Remove and MarkUsed ignore it.
struct Step {
  Op op;
  int32_t character, kind, value;
  int32_t result;  // expected (Add, CountAdd, MarkUsed)
};
struct Check {
  int32_t character, kind, count;  // item_count
};
// The steps run in order on emptied entries and the checks are read after the last step, so a
// scenario that cares about a middle state must show it through a step's result.
struct Scenario {
  const char* name;
  std::vector<Step> steps;
  std::vector<Check> checks;
};

// The count functions take the kind first and the others take the character first, so keep the
// swapped arguments as they are. CountSet and Remove give no answer here; they return the expected
// result, so their effect is judged by later steps and the checks.
int32_t run(const Step& s) {
  switch (s.op) {
    case Op::Add:
      return item_add(s.character, s.kind, s.value);
    case Op::CountAdd:
      return item_count_add(s.kind, s.character, s.value);
    case Op::CountSet:
      item_count_set(s.kind, s.character, s.value);
      return s.result;
    case Op::Remove:
      item_remove(s.character, s.kind);
      return s.result;
    case Op::MarkUsed:
      return item_mark_used(s.character, s.kind);
  }
  return 0;
}

// An expected CountAdd result is the low byte of the delta asked for, not of the change made: -5
// on a count of 3 answers 0xfb although the count stops at 0, and 5 on 98 answers 5 although it
// stops at 99. A refused CountAdd answers 0, while a refused Add on a full count answers -1.
const Scenario kScenarios[] = {
    {"counted kind rises to 99 and then refuses",
     {{Op::Add, 0, 360, 97, 2}, {Op::Add, 0, 360, 5, 2}, {Op::Add, 0, 360, 1, -1}},
     {{0, 360, 99}}},
    {"a single counted item answers 1", {{Op::Add, 2, 361, 1, 1}}, {{2, 361, 1}, {0, 361, 0}}},
    {"amount 255 stores 255 and refuses later adds",
     {{Op::Add, 0, 360, 255, 2}, {Op::Add, 0, 360, 1, -1}},
     {{0, 360, 255}}},
    {"a refused add still makes the character a holder",
     {{Op::Add, 0, 360, 5, 2}, {Op::CountSet, 1, 360, 99, 0}, {Op::Add, 1, 360, 1, -1}},
     {{1, 360, 99}, {0, 360, 5}}},
    {"a kind held only by another character counts negative",
     {{Op::Add, 0, 360, 5, 2}, {Op::CountSet, 1, 360, 7, 0}},
     {{1, 360, -7}, {2, 360, 0}, {4, 360, 5}}},
    {"a shared count is every character's",
     {{Op::Add, 1, 383, 3, 2}, {Op::CountAdd, 2, 383, -1, 0xff}},
     {{0, 383, 2}, {1, 383, 2}, {3, 383, 2}}},
    {"character 1 takes 250 as 378, character 0 takes 378 as 250, character 3 keeps 250",
     {{Op::Add, 1, 250, 1, 1}, {Op::Add, 0, 378, 2, 2}, {Op::Add, 3, 250, 4, 2}},
     {{1, 378, 1}, {1, 250, 0}, {0, 250, 2}, {3, 250, 4}, {0, 378, 0}}},
    {"other kinds set the count of every holder",
     {{Op::Add, 0, 256, 255, 0}},
     {{0, 256, 255}, {1, 256, 255}, {2, 256, 0}}},
    {"count changes refuse at 255, at 0 going down and at 99 going up",
     {{Op::Add, 0, 360, 255, 2},
      {Op::CountAdd, 0, 360, -1, 0},
      {Op::Add, 1, 361, 99, 2},
      {Op::CountAdd, 1, 361, 1, 0},
      {Op::Add, 2, 362, 1, 1},
      {Op::CountSet, 2, 362, 0, 0},
      {Op::CountAdd, 2, 362, -1, 0}},
     {{0, 360, 255}, {1, 361, 99}}},
    {"count changes stay within 0-99",
     {{Op::Add, 0, 360, 98, 2},
      {Op::CountAdd, 0, 360, 5, 5},
      {Op::Add, 1, 360, 3, 2},
      {Op::CountAdd, 1, 360, -5, 0xfb}},
     {{0, 360, 99}, {1, 360, 0}}},
    {"a delta of 0 empties the count",
     {{Op::Add, 0, 360, 40, 2}, {Op::Add, 1, 360, 4, 2}, {Op::CountAdd, 0, 360, 0, 0}},
     {{0, 360, 0}, {1, 360, 4}}},
    {"the last count reaching 0 frees the entry",
     {{Op::Add, 0, 360, 3, 2}, {Op::CountAdd, 0, 360, -3, 0xfd}, {Op::MarkUsed, 0, 360, 0, 0}},
     {{0, 360, 0}}},
    {"removing character 1 leaves character 0's count and holder bit",
     {{Op::Add, 0, 360, 6, 2}, {Op::Add, 1, 360, 2, 2}, {Op::Remove, 1, 360, 0, 0}},
     {{0, 360, 6}, {1, 360, 0}}},
    {"removing a shared kind frees it",
     {{Op::Add, 0, 383, 9, 2}, {Op::Remove, 2, 383, 0, 0}, {Op::MarkUsed, 0, 383, 0, 0}},
     {{0, 383, 0}}},
    {"the used mark needs a holder and frees the entry",
     {{Op::Add, 0, 240, 255, 0},
      {Op::MarkUsed, 1, 240, 0, -1},
      {Op::MarkUsed, 0, 240, 0, 1},
      {Op::MarkUsed, 0, 240, 0, 0}},
     {{0, 240, 0}}},
    {"kinds of 512 and more and characters above 4 are refused",
     {{Op::Add, 0, 512, 1, 0},
      {Op::Add, 5, 360, 1, 0},
      {Op::CountAdd, 0, 600, 1, 0},
      {Op::MarkUsed, 0, -1, 0, 0}},
     {{0, 512, 0}, {0, 360, 0}, {7, 360, 0}}},
};

// Takes counts the calls of the balance hook, even those that hand over 0, so a test can tell a
// skipped take from an empty one.
struct Hooks {
  int refreshes = 0;
  std::vector<int32_t> ranks;
  uint32_t balance = 0;
  int takes = 0;
};
Hooks g_hooks;

// The hooks are lambdas without captures, so what they record goes to g_hooks and not to members
// of the fixture.
class ItemInventoryEntries : public testing::Test {
 protected:
  // RulesByScenario also calls this between scenarios, so it must reset everything a scenario can
  // leave behind: entries, recorded hook calls and the installed hooks.
  void SetUp() override {
    std::memset(g_ItemInventory.entries, 0, sizeof(g_ItemInventory.entries));
    g_hooks = Hooks{};
    ItemPlayerHooks h;
    h.equip_refresh = [] { ++g_hooks.refreshes; };
    h.charge_rank_set = [](int32_t r) { g_hooks.ranks.push_back(r); };
    // Reading the balance also empties it, so a second take before a test sets a new balance would
    // return 0.
    h.point_balance_take = [] {
      ++g_hooks.takes;
      const uint32_t b = g_hooks.balance;
      g_hooks.balance = 0;
      return b;
    };
    item_player_hooks_install(h);
  }
  // The hooks outlive the fixture, so they are replaced with empty ones to keep later tests from
  // writing into g_hooks.
  void TearDown() override { item_player_hooks_install({}); }
  // Reads the entry's four count bytes as one 32-bit number, the form in which a value entry holds
  // a balance. The copy avoids reading a byte array through a wider pointer.
  static uint32_t value_of(int32_t entry) {
    uint32_t v;
    std::memcpy(&v, g_ItemInventory.entries[entry].count, 4);
    return v;
  }
};

TEST_F(ItemInventoryEntries, RulesByScenario) {
  for (const Scenario& s : kScenarios) {
    SCOPED_TRACE(s.name);
    // The framework sets up once for the whole test, so each scenario clears the entries itself;
    // otherwise counts of kind 360 would carry over from one row to the next.
    SetUp();
    for (size_t i = 0; i < s.steps.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(run(s.steps[i]), s.steps[i].result);
    }
    for (const Check& c : s.checks)
      EXPECT_EQ(item_count(c.character, c.kind), c.count)
          << "character " << c.character << " kind " << c.kind;
  }
}

// Once the entry is free, item_count answers 0, but item_flags and item_get still show the bytes
// left in it. Code that asks whether a character has the item must therefore not rely on the raw
// count.
TEST_F(ItemInventoryEntries, UsedMarkStaysInFlagsAfterTheEntryIsFree) {
  item_add(0, 240, 255);
  ASSERT_EQ(item_mark_used(0, 240), 1);
  EXPECT_EQ(item_count(0, 240), 0);
  EXPECT_EQ(item_flags(240), 0x4001);
  EXPECT_EQ(item_get(240, 0), 255);  // the count stays behind until the entry is reused
  // Reused by another add: the free entry takes new flags, without the used bit.
  item_add(0, 240, 255);
  EXPECT_EQ(item_flags(240) & kItemUsed, 0);
  EXPECT_EQ(item_count(0, 240), 255);
}

// Kind 365 keeps its value in entry 372 and kind 366 in entry 373. The first add moves 1234 there.
// The next two adds leave the 55 alone, so takes is still 1, and the last add finds entry 373 at 0
// and takes the 55.
TEST_F(ItemInventoryEntries, ValueKindsTakeCharacter2sBalanceOnce) {
  g_hooks.balance = 1234;
  EXPECT_EQ(item_add(0, 365, 1), 1);
  EXPECT_EQ(value_of(372), 1234u);
  EXPECT_EQ(g_hooks.balance, 0u);
  g_hooks.balance = 55;
  item_add(1, 365, 1);  // a value is kept: nothing more is taken
  item_add(2, 366, 1);  // character 2 keeps its own balance
  EXPECT_EQ(g_hooks.takes, 1);
  EXPECT_EQ(value_of(372), 1234u);
  EXPECT_EQ(value_of(373), 0u);
  item_add(1, 366, 1);
  EXPECT_EQ(value_of(373), 55u);
  EXPECT_EQ(g_hooks.balance, 0u);
}

// For character 0 kind 320 is stored as 365, and for character 1 kind 321 is stored as 366,
// without a call to the rank hook. Character 2 keeps both kinds, and each add passes 1 to the
// hook.
TEST_F(ItemInventoryEntries, RankKindsBecomeValueKindsExceptForCharacter2) {
  EXPECT_EQ(item_add(0, 320, 1), 0);
  EXPECT_EQ(item_add(1, 321, 1), 0);
  EXPECT_EQ(item_count(0, 365), 1);
  EXPECT_EQ(item_count(1, 366), 1);
  EXPECT_EQ(item_count(0, 320), 0);
  EXPECT_TRUE(g_hooks.ranks.empty());
  item_add(2, 320, 1);
  item_add(2, 321, 1);
  EXPECT_EQ(item_count(2, 320), 1);
  EXPECT_EQ(item_count(2, 321), 1);
  EXPECT_EQ(g_hooks.ranks, (std::vector<int32_t>{1, 1}));
}

// Three adds refresh: kind 250 and kind 276 at first, then 250 again with amount 255. That amount
// fills the count, which is why the add after it is refused.
TEST_F(ItemInventoryEntries, EquipmentKindsRefreshThePlayersCount) {
  item_add(0, 250, 1);
  item_add(2, 276, 3);
  EXPECT_EQ(g_hooks.refreshes, 2);
  item_add(1, 250, 1);  // becomes 378: not an equipment count of the player's own
  item_add(0, 360, 1);
  EXPECT_EQ(item_add(0, 250, 255), 2);
  EXPECT_EQ(item_add(0, 250, 1), -1);  // refused: nothing changed, nothing refreshed
  EXPECT_EQ(g_hooks.refreshes, 3);
}

TEST_F(ItemInventoryEntries, CountSetterWritesTheByteAndLeavesTheFlags) {
  item_count_set(251, 0, 50);
  EXPECT_EQ(item_get(251, 0), 50);
  // SetUp zeroed the entry, so these flags cannot be left over from an earlier add.
  EXPECT_EQ(item_flags(251), 0x9801);
  item_count_set(383, 2, 7);  // shared: count 0
  EXPECT_EQ(item_get(383, 0), 7);
}

TEST_F(ItemInventoryEntries, EntriesBlockRoundTripsWhole) {
  item_add(0, 360, 12);
  item_add(3, 288, 255);
  // The filler differs from the expected kind byte, so the last check fails if the store never
  // wrote there.
  std::vector<uint8_t> block(kItemEntriesBytes, 0xee);
  item_entries_store(block.data());
  // Wiping the entries between store and restore means the counts checked below can come from the
  // block alone.
  std::memset(g_ItemInventory.entries, 0, sizeof(g_ItemInventory.entries));
  item_entries_restore(block.data());
  EXPECT_EQ(item_count(0, 360), 12);
  EXPECT_EQ(item_count(3, 288), 255);
  // Entries are 8 bytes each, so kind 360 starts at byte 2880, and its low byte there is 0x68.
  EXPECT_EQ(block[360 * 8], 360 & 0xff);  // kind at the entry's start
}

}  // namespace
