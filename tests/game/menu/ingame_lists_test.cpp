// The in-game menu's item lists as the opening builds them from the inventory.
#include <algorithm>
#include <vector>

#include "ingame_world.h"

namespace {

using ingame_test::IngameWorld;

using IngameLists = IngameWorld;

// Copies as many entries as the list's cursor counts, so one comparison checks count and contents
// together. A list with nothing held comes back as {0}, not as an empty vector.
std::vector<uint16_t> entries(IngameMenu& m, int32_t list) {
  const ListCursor& c = ingame_cursor(m, list);
  const uint16_t* e = ingame_list(m, list);
  return std::vector<uint16_t>(e, e + c.count);
}

TEST_F(IngameLists, PlayerTypeChoosesTheListsAndTheNoSecondListFlags) {
  struct Case {
    int32_t type;
    uint16_t flags;
    uint8_t character;
    bool equipment, notes;
  };
  // The rows tie 0x1000 to a missing equipment list and 0x2000 to missing notes: type 1 has only
  // the first, types 2 and 3 have both as 0x3000.
  const Case cases[] = {
      {0, 0, 0, true, true},        {1, 0x1000, 1, false, true}, {2, 0x3000, 2, false, false},
      {3, 0x3000, 3, false, false}, {4, 0, 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // hold() only adds owner bits to an entry, so without this a kind would still belong to the
    // characters of earlier rounds.
    std::memset(g_ItemInventory.entries, 0, sizeof g_ItemInventory.entries);
    game_player().kind = uint8_t(c.type);
    // Character c's equipment and note (kind 250 counts as equipment for every holder here).
    hold(250, c.character, 1, 0x1000);
    hold(50, c.character, 1);
    ingame_menu_open_item(0, 0);
    IngameMenu& m = g_IngameMenu;
    EXPECT_EQ(m.flags, c.flags);
    EXPECT_EQ(m.character, c.character);
    // A list the type does not have counts 0, while one that is merely empty counts 1 for its zero
    // entry.
    EXPECT_EQ(ingame_cursor(m, kListEquipment).count, c.equipment ? 1 : 0);
    EXPECT_EQ(m.equipment_list[0], c.equipment ? 250 : 0);
    EXPECT_EQ(m.notes[0], c.notes ? 50 : 0);
  }
}

TEST_F(IngameLists, AnEmptyListHoldsOneZeroEntryAndDecidingOnItIsRefused) {
  IngameMenu& m = open_on_top();
  EXPECT_EQ(entries(m, kListMaps), std::vector<uint16_t>{0});
  m.top_cursor = 4;
  press(kGameConfirm);
  ASSERT_EQ(m.page, kPageMaps);
  clear_sounds();
  press(kGameConfirm);
  EXPECT_EQ(sounds(), std::vector<uint32_t>{0x300030f});
  EXPECT_EQ(m.page, kPageMaps);
}

TEST_F(IngameLists, KindsAreListedInOrderWithinCapacityAndKind383Never) {
  hold(383, 0, 5, kItemShared);
  hold(352, 0, 2);
  hold(400, 0, 1);
  // Twenty kinds, 284 to 303, are offered to a list that keeps 16, so 299 is the last one in.
  for (int32_t k = 284; k < 304; ++k) hold(k, 0, 255);
  // Mode items held as 1, 4 and 2 come out in the mode order.
  for (int32_t k : {1, 4, 2}) hold(k, 0, 250, kItemShared);
  IngameMenu& m = open_on_top();
  EXPECT_EQ(entries(m, kListUseItems), (std::vector<uint16_t>{352, 400}));
  EXPECT_EQ(entries(m, kListModeItems), (std::vector<uint16_t>{2, 4, 1}));
  const std::vector<uint16_t> weapons = entries(m, kListWeapons);
  ASSERT_EQ(weapons.size(), 16u);
  EXPECT_EQ(weapons.front(), 284);
  EXPECT_EQ(weapons.back(), 299);
}

TEST_F(IngameLists, AnotherCharactersItemIsNotListed) {
  hold(352, 1, 3);
  IngameMenu& m = open_on_top();
  EXPECT_EQ(entries(m, kListUseItems), std::vector<uint16_t>{0});
}

TEST_F(IngameLists, TheWeaponsListShowsTheUpgradeKindOnlyForALevelOfTheTable) {
  IngameMenu& m = open_on_top();
  struct Case {
    uint8_t level;
    int32_t shown;
  };
  // A level from a record whose byte was 0 (255) or damaged (3) shows the entry itself.
  const Case cases[] = {{0, 451}, {2, 453}, {3, 242}, {255, 242}};
  for (const Case& c : cases) {
    m.upgrade_levels[1] = c.level;
    EXPECT_EQ(ingame_weapon_shown(m, 242), c.shown) << int(c.level);
  }
  EXPECT_EQ(ingame_weapon_shown(m, 245), 245);
  // For character 0 level 1 would turn 242 into 452; for character 2 the same level must change
  // nothing.
  m.character = 2;
  m.upgrade_levels[1] = 1;
  EXPECT_EQ(ingame_weapon_shown(m, 242), 242);
}

TEST_F(IngameLists, AnUnheldUpgradeKindHasNoLevel) {
  // Only 241 is held. Slot 1 belongs to 242, whose absence must read as 255, since 0 is a real
  // level.
  hold(241, 0, 255);
  ingame_menu_open_item(0, 0);
  const IngameMenu& m = g_IngameMenu;
  EXPECT_EQ(m.upgrade_levels[1], 255);
}

TEST_F(IngameLists, UnreadMarksUseTheirWordsBits) {
  bgm_flags_reset();
  struct Case {
    int32_t kind;
    uint32_t word;  // 0-2: the three words behind the area bytes' last word
    uint32_t bit;
  };
  // Within a word the bits run downwards: 48 is the top bit of word 0 and 79 its lowest. Kinds 80
  // and 112 are both expected at the top bit of word 1.
  const Case cases[] = {{48, 0, 0x80000000},  {79, 0, 1},  {80, 1, 0x80000000},
                        {112, 1, 0x80000000}, {143, 1, 1}, {144, 2, 0x80000000},
                        {175, 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // Word 1 serves three of the cases and is compared whole, so each case has to start from fresh
    // marks.
    bgm_flags_reset();
    EXPECT_TRUE(doc_unread_test(c.kind));
    EXPECT_EQ(doc_unread_clear(c.kind), 0);
    EXPECT_FALSE(doc_unread_test(c.kind));
    uint32_t w;
    std::memcpy(&w, sound_manager().flag_block + kBgmAreaRows + 4 + 4 * c.word, 4);
    // A set bit means unread, and the reset sets them all; clearing kind 48 therefore leaves
    // 0x7fffffff.
    EXPECT_EQ(w, ~c.bit);
  }
  EXPECT_EQ(doc_unread_test(47), 0);
  EXPECT_EQ(doc_unread_test(176), 0);
}

TEST_F(IngameLists, OpeningOnADocumentClearsItsMarkAndWaitsInTheViewer) {
  bgm_flags_reset();
  ingame_menu_open_item(1, 120);
  const IngameMenu& m = g_IngameMenu;
  EXPECT_FALSE(doc_unread_test(120));
  EXPECT_TRUE(doc_unread_test(121));
  EXPECT_EQ(m.page, 0xc4);
  EXPECT_EQ(m.preview, 5);
  EXPECT_EQ(m.item, 120);
}

}  // namespace
