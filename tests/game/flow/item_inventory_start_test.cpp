// The starting items by start kind: what each list gives, the common items, the loaded game
// that keeps its inventory, and the picture-only reset.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/flow/item_inventory.h"

namespace {

int held_entries() {
  int n = 0;
  for (const ItemEntry& e : g_ItemInventory.entries) n += e.kind != 0;
  return n;
}
uint32_t value_of(int32_t entry) {
  uint32_t v;
  std::memcpy(&v, g_ItemInventory.entries[entry].count, 4);
  return v;
}

class ItemInventoryStart : public testing::Test {
 protected:
  void SetUp() override {
    std::memset(&g_ItemInventory, 0, sizeof(g_ItemInventory));
    item_player_hooks_install({});
    // Left over from an earlier game: every reset but the loaded game's drops it.
    item_add(1, 263, 42);
  }
};

struct Held {
  int32_t character, kind, count;
};
struct StartCase {
  int32_t start_kind;
  int entries;  // held entries afterwards
  std::vector<Held> held;
};

TEST_F(ItemInventoryStart, EachStartKindGivesItsList) {
  const StartCase cases[] = {
      {0,
       18,
       {{0, 250, 10},
        {0, 240, 255},
        {1, 256, 255},
        {2, 276, 10},
        {2, 353, 1},
        {1, 353, 1},
        {0, 48, 255},
        {0, 54, 255},
        {0, 352, 1},
        {1, 263, 0}}},
      {4, 3, {{3, 288, 255}, {3, 352, 2}, {3, 354, 1}, {0, 48, 0}}},
      // 360 is one entry for three holders, each with a count of its own.
      {6,
       23,
       {{0, 254, 255},
        {0, 361, 10},
        {1, 360, 30},
        {2, 360, 30},
        {2, 362, 10},
        {2, 276, 255},
        {0, 49, 255}}},
      {7, 20, {{0, 354, 2}, {1, 356, 2}, {2, 356, 2}, {2, 276, 10}, {0, 361, 1}, {1, 362, 1}}},
      // A later add of another kind sets the count of every holder: 354 ends at 1.
      {16,
       54,
       {{0, 251, 99},
        {0, 250, 255},
        {1, 352, 3},
        {1, 354, 1},
        {0, 354, 1},
        {0, 368, 7},
        {1, 369, 7},
        {2, 364, 1},
        {1, 316, 255},
        {0, 365, 1}}},
      {3, 0, {{1, 263, 0}}},
      {2, 0, {}},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.start_kind);
    SetUp();
    item_inventory_reset(c.start_kind);
    EXPECT_EQ(held_entries(), c.entries);
    for (const Held& h : c.held)
      EXPECT_EQ(item_count(h.character, h.kind), h.count)
          << "character " << h.character << " kind " << h.kind;
  }
}

TEST_F(ItemInventoryStart, Kind16SetsTheValuesOf365And366) {
  item_inventory_reset(16);
  EXPECT_EQ(value_of(372), 5005u);
  EXPECT_EQ(value_of(373), 900000u);
}

TEST_F(ItemInventoryStart, LoadedGameKeepsItsInventory) {
  item_inventory_reset(1);
  EXPECT_EQ(item_count(1, 263), 42);
  EXPECT_EQ(held_entries(), 1);
}

TEST_F(ItemInventoryStart, PictureOnlyResetKeepsTheEntries) {
  g_ItemInventory.picture_ready = 1;
  g_ItemInventory.loader_state = 5;
  item_inventory_reset(0xff);
  EXPECT_EQ(item_count(1, 263), 42);
  EXPECT_EQ(g_ItemInventory.picture_ready, 0);
  EXPECT_EQ(g_ItemInventory.loader_state, 0u);
}

TEST_F(ItemInventoryStart, StartListAddsWithoutEmptying) {
  item_start_list(7);
  EXPECT_EQ(item_count(1, 263), 42);
  EXPECT_EQ(item_count(0, 354), 2);
  EXPECT_EQ(item_count(0, 48), 255);
  item_start_list(4);
  EXPECT_EQ(item_count(3, 288), 255);
}

}  // namespace
