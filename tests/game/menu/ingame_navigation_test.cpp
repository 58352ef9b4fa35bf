// The in-game menu's top page and the list cursors.
#include "ingame_world.h"

namespace {

using ingame_test::IngameWorld;
using IngameNavigation = IngameWorld;

TEST_F(IngameNavigation, TopPageCursorSkipsModeItemsWithoutTheCompanionAndPreviewsOnExit) {
  struct Case {
    uint8_t from;
    uint32_t button;
    uint8_t to, preview;
  };
  // No companion character sb06 is present in the started area.
  const Case cases[] = {
      {1, kGameDown, 3, 3}, {3, kGameUp, 1, 1},   {0, kGameUp, 5, 0},
      {4, kGameDown, 5, 4}, {5, kGameDown, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.from));
    IngameMenu& m = open_on_top();
    m.top_cursor = c.from;
    // No case expects 9, so a preview that is not written at all fails too.
    m.preview = 9;
    clear_sounds();
    repeat(c.button);
    EXPECT_EQ(m.top_cursor, c.to);
    EXPECT_EQ(m.top_previous, c.from);
    EXPECT_EQ(m.preview, c.preview);
    EXPECT_EQ(sounds(), std::vector<uint32_t>{0x30f});
  }
}

TEST_F(IngameNavigation, ListCursorWrapsAndScrolls) {
  for (int32_t k = 352; k < 364; ++k) hold(k, 0, 1);
  IngameMenu& m = open_on_top();
  m.top_cursor = 1;
  press(kGameConfirm);
  ASSERT_EQ(m.page, kPageItems);
  ListCursor& c = ingame_cursor(m, kListUseItems);
  ASSERT_EQ(c.count, 12);

  // The fields are index, row, first and count, with index = first + row. Twelve entries in a
  // window of nine rows make 3 the last possible first, so this is the very end of the list: 3 + 8
  // = 11.
  c = ListCursor{11, 8, 3, 12};
  repeat(kGameDown);
  EXPECT_EQ(c.index, 0);
  EXPECT_EQ(c.row, 0);
  EXPECT_EQ(c.first, 0);
  EXPECT_EQ(m.shown_item, 352);

  repeat(kGameUp);
  EXPECT_EQ(c.index, 11);
  EXPECT_EQ(c.first, 3);
  EXPECT_EQ(c.row, 8);
  EXPECT_EQ(m.cursors[kListUseItems][1].index, 0);

  // Inside the list the rows move first, then the window.
  c = ListCursor{8, 8, 0, 12};
  // The row is already the window's last, so it stays at 8 and first goes from 0 to 1.
  repeat(kGameDown);
  EXPECT_EQ(c.index, 9);
  EXPECT_EQ(c.row, 8);
  EXPECT_EQ(c.first, 1);
  c = ListCursor{3, 0, 3, 12};
  repeat(kGameUp);
  EXPECT_EQ(c.index, 2);
  EXPECT_EQ(c.row, 0);
  EXPECT_EQ(c.first, 2);
}

TEST_F(IngameNavigation, StartClosesUnlessThePageForbidsIt) {
  IngameMenu& m = open_on_top();
  m.page = kPageDocViewer | kPageNoStart;
  m.sub_step = 2;
  m.counter = 5;
  press(kGameStart);
  EXPECT_EQ(m.step, 5);

  // Reopening reuses the one global menu, so m still refers to it, now without the flag that held
  // START back.
  open_on_top();
  clear_sounds();
  press(kGameStart);
  EXPECT_EQ(m.step, 6);
  EXPECT_EQ(m.view, 3);
  // Closing sets the same flag that made the page above ignore START.
  EXPECT_TRUE(m.page & kPageNoStart);
  EXPECT_EQ(state_word_b() & 0xff00000, 0xff00000u);
  EXPECT_EQ(sounds(), std::vector<uint32_t>{0x500030f});
}

TEST_F(IngameNavigation, CancelOnTheTopPageLeavesTheMenu) {
  IngameMenu& m = open_on_top();
  m.top_cursor = 3;
  press(kGameCancel);
  EXPECT_EQ(m.step, 6);
  // Cancel adds its own sound before the leaving sound; START requests only the second.
  EXPECT_EQ(sounds(), (std::vector<uint32_t>{0x100030f, 0x500030f}));
}

TEST_F(IngameNavigation, EnteringTheEquipmentPageShowsTheUpgradeKindOfTheChosenWeapon) {
  hold(242, 0, 255);
  IngameMenu& m = open_on_top();
  // Set after the opening, because the opening fills the levels itself. Level 1 makes the shown
  // kind 451 + 1 = 452.
  m.upgrade_levels[1] = 1;
  m.top_cursor = 0;
  press(kGameRight);
  EXPECT_EQ(m.page, kPageEquipment);
  EXPECT_EQ(m.right_list, 0);
  EXPECT_EQ(m.shown_item, 452);
  EXPECT_EQ(m.shown_item_last, -1);
  EXPECT_EQ(sounds(), std::vector<uint32_t>{0x1600030f});
}

}  // namespace
