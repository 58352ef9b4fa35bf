// What the in-game menu's pages do when the player acts on them: using items, powering up mode
// items, the document viewer's scroll and the kinds without a picture.
#include "emu/memory/console_memory.h"
#include "game/flow/progress.h"
#include "game/flow/trigger_records.h"
#include "game/trigger/triggers.h"
#include "ingame_world.h"

namespace {

using ingame_test::IngameWorld;

// Tests fill the inventory with hold before they open a page, since the cursor set-up and the
// checks count on the list already being there. on_items then leads to the list, and use_it
// answers the question for the entry under the cursor.
class IngameActions : public IngameWorld {
 protected:
  // The trigger list is global, so it is emptied here; a node left behind by item_trigger would
  // give kind 400 a trigger in the test that needs it to have none.
  void TearDown() override {
    g_MapTriggers.first = nullptr;
    g_MapTriggers.last = nullptr;
    IngameWorld::TearDown();
  }
  // The items page with the cursor on entry `index`.
  static IngameMenu& on_items(int32_t index) {
    IngameMenu& m = open_on_top();
    m.top_cursor = 1;
    press(kGameConfirm);
    ListCursor& c = ingame_cursor(m, kListUseItems);
    c.index = int8_t(index);
    // The window is 9 rows high, so index 10 of 11 entries scrolls the first visible row to 2.
    list_scroll_to(&c, 9);
    // Drops the sounds made on the way in, so that a test hears only what its own steps play.
    clear_sounds();
    return m;
  }
  // Decides on the entry and says yes to the use question.
  static void use_it() { decide_and_confirm(kPageUseAsk, 12); }
  // The area's one map trigger: type 8, taking the item, setting game flag `flag`.
  static void item_trigger(uint16_t item, uint16_t flag) {
    auto* record = emu::console_static<TriggerRecord>(1);
    *record = TriggerRecord{kTriggerTypeItemMessage, {0, item, 0, flag, 0, 0}, 0, 0, 0};
    auto* node = emu::console_static<TriggerNode>(1);
    *node = TriggerNode{};
    node->record = record;
    // One node is both head and tail, which replaces whatever the list held before.
    g_MapTriggers.first = node;
    g_MapTriggers.last = node;
  }
};

TEST_F(IngameActions, UsingTheLastOfAKindKeepsTheCursorsRowAtTheListsEnd) {
  struct Case {
    int32_t used;  // 363 at index 9 or 364 at index 10, the last of its kind
    int8_t index, row, first;
  };
  // Scrolled to the end (first visible 2): the list scrolls up one and the cursor keeps its row.
  const Case cases[] = {{364, 9, 8, 1}, {363, 8, 7, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.used);
    std::memset(g_ItemInventory.entries, 0, sizeof g_ItemInventory.entries);
    // Nine kinds take indices 0 to 8, which puts 363 at index 9 and 364 at index 10.
    for (int32_t kind = 352; kind <= 360; ++kind) hold(kind, 0, 3);
    hold(363, 0, k.used == 363 ? 1 : 3);
    hold(364, 0, k.used == 364 ? 1 : 3);
    IngameMenu& m = on_items(10);
    ListCursor& c = ingame_cursor(m, kListUseItems);
    ASSERT_EQ(c.count, 11);
    // The cursor is moved without scrolling, so the row has to be set with it: index 9 less first
    // 2 is row 7. After the use, 10 entries in 9 rows allow a first of at most 1, and row 7 then
    // means index 8.
    c.index = int8_t(k.used == 363 ? 9 : 10);
    c.row = int8_t(c.index - 2);
    ASSERT_EQ(c.first, 2);
    use_it();
    EXPECT_EQ(message(), 14);
    dismiss();
    input();
    EXPECT_EQ(m.page, kPageItems);
    EXPECT_EQ(c.count, 10);
    EXPECT_EQ(c.index, k.index);
    EXPECT_EQ(c.row, k.row);
    EXPECT_EQ(c.first, k.first);
  }
}

TEST_F(IngameActions, AKeyItemWithATriggerIsUsedAndClosesTheMenu) {
  struct Case {
    uint16_t flags;
    bool stays_paused;
  };
  for (const Case& c : {Case{0, false}, Case{0x400, true}}) {
    SCOPED_TRACE(c.flags);
    std::memset(g_ItemInventory.entries, 0, sizeof g_ItemInventory.entries);
    hold(400, 0, 1, c.flags);
    item_trigger(400, 3000);
    // The first pass sets this flag, so without the reset the second pass would find it set even
    // if its trigger did nothing.
    game_flag_clear(3000);
    IngameMenu& m = on_items(0);
    use_it();
    EXPECT_EQ(message(), 14);
    EXPECT_TRUE(item_flags(400) & kItemUsed);
    EXPECT_TRUE(game_flag_test(3000));
    EXPECT_EQ(bool(m.flags & kMenuEffectsStayPaused), c.stays_paused);
    dismiss();
    input();
    // The first frame after the message is not enough here: the menu reaches step 6 by the second
    // one.
    input();
    EXPECT_EQ(m.step, 6);
    EXPECT_TRUE(played(0x500030f));
  }
}

TEST_F(IngameActions, AKeyItemWithoutATriggerSaysSoAndStaysOnThePage) {
  hold(400, 0, 1);
  IngameMenu& m = on_items(0);
  press(kGameConfirm);
  EXPECT_EQ(message(), 30);
  // The refusal comes from within the question page, in place of the question; the list returns
  // one frame after the message is dismissed.
  EXPECT_EQ(m.page, kPageUseAsk);
  dismiss();
  input();
  EXPECT_EQ(m.page, kPageItems);
  EXPECT_FALSE(item_flags(400) & kItemUsed);
}

TEST_F(IngameActions, APointsItemAddsTheAmountKeptInKind372) {
  hold(365, 0, 2);
  const uint32_t amount = 123456;
  // The count bytes of entry 372 hold one 32-bit number. 123456 needs more than 16 bits, so
  // reading only the low half would give 57920 and fail the check.
  std::memcpy(g_ItemInventory.entries[372].count, &amount, 4);
  IngameMenu& m = on_items(0);
  use_it();
  EXPECT_EQ(block()->points_earned, amount);
  EXPECT_EQ(item_get(365, 0), 1);
}

TEST_F(IngameActions, AHealingItemAtFullHitPointsTakesNothing) {
  hold(352, 0, 2);
  IngameMenu& m = on_items(0);
  press(kGameConfirm);
  input();
  // No yes is given: the message appears after the one confirm and two idle frames, with both
  // items still held.
  input();
  EXPECT_EQ(message(), 40);
  EXPECT_EQ(item_get(352, 0), 2);
  dismiss();
  input();
  EXPECT_EQ(m.page, kPageItems);
}

TEST_F(IngameActions, PowerUpWorksOnTheStageRowOfTheCount) {
  hold(383, 0, 3, kItemShared);
  hold(4, 0, 251, kItemShared);
  IngameMenu& m = open_on_top();
  m.top_cursor = 2;
  press(kGameConfirm);
  ASSERT_EQ(m.page, kPageModeItems);
  decide_and_confirm(kPagePowerUp, 26);
  EXPECT_EQ(g_PowerUpStages, 4);
  EXPECT_EQ(g_PowerUpRow, 21);
  EXPECT_EQ(g_ModeGaugeColours[21], 0x01788000u);
  // One power-up spends one of kind 383 and raises the count of kind 4 by one.
  EXPECT_EQ(item_get(383, 0), 2);
  EXPECT_EQ(item_get(4, 0), 252);
  // Over these frames the colour's top byte climbs from 0x01 to 0x80 while the lower three bytes
  // stay as they were.
  for (int i = 0; i < 16; ++i) input();
  EXPECT_EQ(g_ModeGaugeColours[21], 0x80788000u);
  EXPECT_EQ(m.sub_step, 2);
}

TEST_F(IngameActions, ModeItemDecisionByCount) {
  struct Case {
    uint8_t count;
    uint8_t page;
    uint32_t sound;
  };
  // Complete: the activate question; below the first stage (a damaged save): refused.
  const Case cases[] = {{255, kPageModeActive, 0x200030f},
                        {100, kPageModeItems, 0x300030f},
                        {251, kPagePowerUp, 0x200030f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.count));
    std::memset(g_ItemInventory.entries, 0, sizeof g_ItemInventory.entries);
    // Kind 383 is in stock in each case, so the outcome depends on the count of kind 4 alone.
    hold(383, 0, 3, kItemShared);
    hold(4, 0, c.count, kItemShared);
    IngameMenu& m = open_on_top();
    m.top_cursor = 2;
    press(kGameConfirm);
    // The check compares the whole sound list, so the sound of entering the page must not be in
    // it.
    clear_sounds();
    press(kGameConfirm);
    EXPECT_EQ(m.page, c.page);
    EXPECT_EQ(sounds(), std::vector<uint32_t>{c.sound});
  }
}

TEST_F(IngameActions, DocumentScrollStopsAtTheLimit) {
  IngameMenu& m = open_on_top();
  m.scroll = 0;
  const DocScrollRecord record{0, 2, -40};
  // At 4 a frame, the step seen in the move back up to -36, ten frames cover the 40 and the
  // eleventh pushes against the limit.
  for (int i = 0; i < 11; ++i) {
    set_pads({.held = kGameDown});
    ingame_doc_scroll(m, record);
  }
  set_pads({});
  EXPECT_EQ(m.scroll, -40);
  EXPECT_EQ(m.flags & 0x2, 0);
  EXPECT_EQ(m.flags & 0x20, 0);
  EXPECT_EQ(m.flags & 0x10, 0x10);
  set_pads({.raw_held = 0x20010});
  ingame_doc_scroll(m, record);
  set_pads({});
  EXPECT_EQ(m.scroll, -36);
  // 0x31 is 0x10 and 0x20, scrolling possible both up and down again, plus 0x01 for up being
  // pressed.
  EXPECT_EQ(m.flags & 0xff, 0x31);
}

TEST_F(IngameActions, ADocumentOutsideThePictureTableOpensNoViewer) {
  hold(160, 0, 1, kItemShared);
  hold(120, 0, 1, kItemShared);
  IngameMenu& m = open_on_top();
  m.top_cursor = 3;
  press(kGameConfirm);
  // Kind 160 was added first but is listed after 120, so the list does not follow the order of
  // adding.
  ASSERT_EQ(m.documents[1], 160);
  ingame_cursor(m, kListDocuments).index = 1;
  clear_sounds();
  press(kGameConfirm);
  EXPECT_EQ(sounds(), std::vector<uint32_t>{0x300030f});
  EXPECT_EQ(m.page, kPageDocuments);
  // The same press on a kind that has a picture opens the viewer, which shows that the refusal
  // above was due to the kind and not to the page.
  ingame_cursor(m, kListDocuments).index = 0;
  press(kGameConfirm);
  EXPECT_EQ(m.page, kPageDocViewer | kPageNoStart);
  EXPECT_EQ(m.item, 120);
}

}  // namespace
