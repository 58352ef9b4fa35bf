// The starting items of each start kind, and the inventory's reset at a game's initialisation.
#include <cstring>
#include <span>

#include "game/flow/item_inventory.h"
#include "game/flow/item_inventory_detail.h"

namespace {

// Passed to item_add as the amount, in place of a number, for the entries that carry no count.
constexpr uint8_t kX = kItemNoCount;

// One step of a list: an item_add, or (kind kValueStep) a 32-bit value for kind 365 or 366.
struct StartItem {
  uint8_t character;
  uint16_t kind;
  // 32 bits wide because a value step keeps its whole value here: 900000 in the list of start kind
  // 16 would not fit in 16 bits.
  uint32_t amount;
};
constexpr uint16_t kValueStep = 0xffff;
// Indexes into the inventory's entries, not kinds: each lies 7 above its kind, so 365 is entry 372
// and 366 is entry 373.
constexpr int32_t kValueKindA = 365, kValueEntryA = 372, kValueEntryB = 373;

constexpr StartItem kStart0[] = {
    {0, 240, kX}, {0, 244, kX}, {0, 245, kX}, {0, 246, kX}, {0, 250, 10}, {0, 304, kX},
    {0, 308, kX}, {0, 352, 1},  {1, 256, kX}, {1, 312, kX}, {1, 353, 1},  {2, 272, kX},
    {2, 273, kX}, {2, 276, 10}, {2, 353, 1},  {2, 355, 1},
};
constexpr StartItem kStart4[] = {{3, 288, kX}, {3, 352, 2}, {3, 354, 1}};
constexpr StartItem kStart6[] = {
    {0, 240, kX}, {0, 244, kX}, {0, 245, kX}, {0, 246, kX}, {0, 247, kX}, {0, 250, kX},
    {0, 251, kX}, {0, 252, kX}, {0, 253, kX}, {0, 254, kX}, {0, 304, kX}, {0, 308, kX},
    {0, 360, 30}, {0, 361, 10}, {1, 256, kX}, {1, 312, kX}, {1, 360, 30}, {1, 362, 10},
    {2, 272, kX}, {2, 273, kX}, {2, 276, kX}, {2, 360, 30}, {2, 362, 10},
};
constexpr StartItem kStart7[] = {
    {0, 240, kX}, {0, 244, kX}, {0, 245, kX}, {0, 246, kX}, {0, 250, 10}, {0, 304, kX},
    {0, 308, kX}, {0, 354, 2},  {0, 356, 2},  {0, 361, 1},  {1, 256, kX}, {1, 312, kX},
    {1, 355, 2},  {1, 356, 2},  {1, 362, 1},  {2, 272, kX}, {2, 273, kX}, {2, 276, 10},
    {2, 355, 2},  {2, 356, 2},  {2, 362, 1},
};
// The only list with value steps. Their order matters, as nothing in a step names its target: 5005
// goes to entry 372 and 900000 to entry 373.
constexpr StartItem kStart16[] = {
    {0, 240, kX},          {0, 241, kX},
    {0, 242, kX},          {0, 243, kX},
    {0, 244, kX},          {0, 245, kX},
    {0, 246, kX},          {0, 247, kX},
    {0, 248, kX},          {0, 249, kX},
    {0, 304, kX},          {0, 308, kX},
    {0, 250, kX},          {0, 251, 99},
    {0, 252, 99},          {0, 253, 99},
    {0, 254, 99},          {0, 352, 1},
    {0, 354, 1},           {0, 353, 1},
    {0, 354, 1},           {0, 355, 1},
    {0, 356, 1},           {0, 357, 1},
    {0, 358, 1},           {0, 359, 1},
    {0, 360, 1},           {0, 407, 1},
    {0, 419, 1},           {0, 420, 1},
    {0, 365, 1},           {0, 366, 1},
    {0, kValueStep, 5005}, {0, kValueStep, 900000},
    {0, 368, 7},           {0, 370, 1},
    {1, 257, kX},          {1, 258, kX},
    {1, 259, kX},          {1, 260, kX},
    {1, 261, kX},          {1, 312, kX},
    {1, 316, kX},          {1, 353, 1},
    {1, 355, 1},           {1, 352, 3},
    {1, 354, 3},           {1, 353, 1},
    {1, 354, 1},           {1, 355, 1},
    {1, 356, 1},           {1, 357, 1},
    {1, 358, 1},           {1, 359, 1},
    {1, 360, 1},           {1, 361, 1},
    {1, 362, 1},           {1, 407, 1},
    {1, 419, 1},           {1, 420, 1},
    {1, 369, 7},           {1, 371, 1},
    {2, 272, kX},          {2, 273, kX},
    {2, 274, kX},          {2, 275, kX},
    {2, 276, kX},          {2, 353, 1},
    {2, 355, 1},           {2, 363, 1},
    {2, 364, 1},
};
// Character 0's items after the lists of start kinds 0, 6, 7 and 16.
constexpr StartItem kCommon[] = {{0, 48, kX}, {0, 49, kX}, {0, 54, kX}};

struct StartList {
  int32_t start_kind;
  std::span<const StartItem> items;
  // Whether kCommon is given after the list; start kind 4, whose items all go to character 3, goes
  // without it.
  bool common;
};
constexpr StartList kLists[] = {
    {0, kStart0, true}, {4, kStart4, false},  {6, kStart6, true},
    {7, kStart7, true}, {16, kStart16, true},
};

constexpr int32_t kLoadedGame = 1, kExtraMode = 4, kPictureOnly = 0xff;

// Runs the steps in list order. A value step bypasses item_add and ignores its character,
// overwriting the four bytes at the entry's count.
void give(std::span<const StartItem> items) {
  int32_t value_at = kValueEntryA;
  for (const StartItem& s : items) {
    if (s.kind != kValueStep) {
      item_add(s.character, s.kind, int32_t(s.amount));
      continue;
    }
    // The two values follow in the order 365, 366.
    std::memcpy(g_ItemInventory.entries[value_at].count, &s.amount, 4);
    // Stays on the second entry from here on, so a third value step in one list would overwrite
    // the second value.
    value_at = kValueEntryB;
  }
}

// The release unregisters the picture set from VRAM and nulls its pointer. State 0 is the loader's
// idle state, so item_picture_load_step does nothing more until it is called with start 1.
void picture_state_reset() {
  item_picture_release();
  g_ItemInventory.picture_ready = 0;
  g_ItemInventory.loader_state = 0;
}

}  // namespace

static_assert(kValueKindA + 7 == kValueEntryA);

// A number without a list adds nothing. The items are added to what the inventory already holds,
// so a fresh start needs the entries cleared first.
void item_start_list(int32_t list) {
  for (const StartList& l : kLists) {
    if (l.start_kind != list) continue;
    give(l.items);
    if (l.common) give(kCommon);
  }
}

// The entries must be cleared before the list is given, or the new items would be wiped. Start
// kind 0xff skips the clearing and matches no list, so it resets the picture and leaves the items
// as they were; a kind such as 2, also without a list, ends with an empty inventory.
void item_inventory_reset(int32_t start_kind) {
  if (start_kind == kLoadedGame) return;  // a loaded game keeps its inventory
  picture_state_reset();
  if (start_kind != kPictureOnly)
    std::memset(g_ItemInventory.entries, 0, sizeof(g_ItemInventory.entries));
  item_start_list(start_kind);
  if (start_kind != kExtraMode) g_ItemInventory.picture_set = nullptr;
}
