// The in-game menu's pages through their sub-steps: the equip question, the mode items'
// activation and completed power-up, and the two viewers.
#include <tuple>

#include "game/sound/sound_services.h"
#include "ingame_world.h"

namespace {

using ingame_test::IngameWorld;

class IngamePages : public IngameWorld {
 protected:
  // The top page's entry entered.
  static IngameMenu& on_page(uint8_t entry) {
    // The sounds of opening and entering are dropped at the end, so a test sees only the requests
    // its own input makes.
    IngameMenu& m = open_on_top();
    m.top_cursor = entry;
    press(kGameConfirm);
    clear_sounds();
    return m;
  }
  // Frames of the page logic until the page is `page` (false after 100).
  static bool run_to_page(uint8_t page) {
    // The whole page byte is compared, flags included: a page that still carries kPageNoStart does
    // not match, so this also waits for the flag to go.
    for (int i = 0; i < 100 && g_IngameMenu.page != page; ++i) input();
    return g_IngameMenu.page == page;
  }
};

TEST_F(IngamePages, EquipQuestionOutcomes) {
  struct Case {
    const char* what;
    int32_t type;
    bool right;
    int32_t kind;
    int32_t message;  // opened on the first frame of the question page
    uint8_t page;
  };
  const Case cases[] = {
      {"a weapon kind that is always chosen", 0, false, 310, 38, kPageEquipAsk},
      {"another weapon", 0, false, 245, 11, kPageEquipAsk},
      {"type 4 may take only 248 and 249", 4, false, 245, 56, kPageRefusalWait},
      {"type 4 may take 248", 4, false, 248, 11, kPageEquipAsk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::memset(g_ItemInventory.entries, 0, sizeof g_ItemInventory.entries);
    game_player().kind = uint8_t(c.type);
    block()->weapon_kind = 7;
    hold(c.kind, 0, 255);
    IngameMenu& m = on_page(0);
    // Closes any window left open, so that message() can only report one opened by the question
    // page.
    moji_msg_close(1);
    press(kGameConfirm);
    // Even a weapon that will be refused enters the question page first; the frame after it picks
    // the message and, for type 4 with 245, moves on to the refusal page.
    ASSERT_EQ(m.page, kPageEquipAsk);
    input();
    EXPECT_EQ(message(), c.message);
    EXPECT_EQ(m.page, c.page);
    // The question is cancelled, a message dismissed.
    if (c.message == 11)
      answer(0);
    else
      dismiss();
    input();
    input();
    EXPECT_EQ(m.page, kPageEquipment);
  }
}

TEST_F(IngamePages, Type4IsRefusedEquipmentFromTheRightList) {
  // The type has to be set before the menu opens, since the opening builds the lists from it.
  game_player().kind = 4;
  hold(251, 0, 1);
  IngameMenu& m = on_page(0);
  repeat(kGameRight);
  ASSERT_EQ(m.right_list, 1);
  clear_sounds();
  // Unlike a refused weapon, refused equipment never reaches the question page: the message and
  // the waiting page come in the frame of the confirm.
  press(kGameConfirm);
  EXPECT_EQ(sounds(), std::vector<uint32_t>{0x300030f});
  EXPECT_EQ(message(), 56);
  EXPECT_EQ(m.page, kPageRefusalWait);
}

TEST_F(IngamePages, ACompleteModeItemIsMadeActiveAndInactive) {
  hold(2, 0, 255, kItemShared);
  IngameMenu& m = on_page(2);
  ASSERT_EQ(m.page, kPageModeItems);
  // The passes depend on each other: the first makes item 2 active, and the second finds it
  // active, so it gets the other question and ends with 0.
  for (const auto [question, told, after] : {std::tuple{11, 39, 2}, std::tuple{25, 27, 0}}) {
    press(kGameConfirm);
    ASSERT_EQ(m.page, kPageModeActive);
    input();
    EXPECT_EQ(message(), question);
    answer(1);
    input();
    input();
    EXPECT_EQ(message(), told);
    EXPECT_EQ(m.mode_item, after);
    dismiss();
    input();
    EXPECT_EQ(m.page, kPageModeItems);
  }
}

TEST_F(IngamePages, ModeItemBlinkColourSwingsBetweenItsEnds) {
  IngameMenu& m = on_page(2);
  ASSERT_EQ(m.page, kPageModeItems);
  // Gives the swing a known start, whatever earlier frames left in the colour.
  g_ModeItemBlinkColour = 0x80788000;
  for (int i = 0; i < 28; ++i) input();
  // Only the top byte moves, by about 4 a frame. Plain counting would give 0x80 + 28 * 4 = 0xf0,
  // but the upper end is 0xf1; likewise 40 frames down end at 0x50, not 0x51.
  EXPECT_EQ(g_ModeItemBlinkColour, 0xf1788000u);
  for (int i = 0; i < 40; ++i) input();
  EXPECT_EQ(g_ModeItemBlinkColour, 0x50788000u);
  input();
  EXPECT_EQ(g_ModeItemBlinkColour, 0x54788000u);
}

TEST_F(IngamePages, TheLastStageCompletesTheModeItemWithItsMusicAndColourSteps) {
  hold(383, 0, 1, kItemShared);
  // One short of the full 255, so a single use of the one held 383 completes the item.
  hold(4, 0, 254, kItemShared);
  IngameMenu& m = on_page(2);
  press(kGameConfirm);
  ASSERT_EQ(m.page, kPagePowerUp);
  input();
  answer(1);
  input();
  ASSERT_EQ(item_get(4, 0), 255);
  EXPECT_EQ(g_PowerUpRow, 24);
  // Of the gauge rows 21 to 24 only the newly gained one starts at 0x01; the others already stand
  // at 0x81.
  for (int32_t row = 21; row < 25; ++row)
    EXPECT_EQ(g_ModeGaugeColours[row], row == 24 ? 0x01788000u : 0x81788000u);
  // The new row climbs by 8 a frame on average: 16 * 8 = 0x80 takes it from 0x01 to 0x81, level
  // with the rest.
  for (int i = 0; i < 16; ++i) input();
  ASSERT_EQ(m.sub_step, 2);
  EXPECT_EQ(g_ModeGaugeColours[24], 0x81788000u);
  input();
  EXPECT_EQ(message(), 14);
  clear_sounds();
  press(kGameConfirm);
  EXPECT_EQ(sounds(), (std::vector<uint32_t>{0x100030f, 0x1000030f}));
  EXPECT_EQ(sound_manager().channels[bgm_other_channel()].file, 738);
  EXPECT_EQ(m.sub_step, 3);
  // Seven frames take the top byte from 0x81 to 0xf1, which is 16 a frame.
  for (int i = 0; i < 7; ++i) input();
  EXPECT_EQ(m.sub_step, 4);
  EXPECT_EQ(g_ModeGaugeColours[21], 0xf1788000u);
  for (int i = 0; i < 15; ++i) input();
  EXPECT_EQ(m.sub_step, 5);
  EXPECT_EQ(g_ModeGaugeColours[22], 0x80788000u);
  input();
  EXPECT_EQ(message(), 29);
  // Cancel only dismisses the message here; the page still goes on to the next question.
  press(kGameCancel);
  // Language 3 asks next whether to make the item active.
  EXPECT_EQ(m.page, kPageModeActive);
  EXPECT_EQ(m.sub_step, 0);
}

TEST_F(IngamePages, TheMapViewFromTheListComesBackToTheList) {
  hold(180, 0, 1);
  IngameMenu& m = on_page(4);
  press(kGameConfirm);
  EXPECT_EQ(m.page, kPageMapView | kPageNoStart);
  // From the list the kind is stored with 0x8000 added, so a comparison with plain 180 would fail.
  EXPECT_EQ(m.item, 180 | 0x8000);
  ASSERT_TRUE(run_to_page(kPageMapView));
  EXPECT_EQ(m.preview, 6);
  EXPECT_EQ(m.sub_step, 3);
  press(kGameConfirm);
  EXPECT_EQ(m.page, kPageMapView | kPageNoStart);
  // Step 5 means the menu stays open: a view entered from the list goes back there, while one the
  // menu was opened on ends in step 6.
  EXPECT_EQ(m.step, 5);
  ASSERT_TRUE(run_to_page(kPageMaps));
  EXPECT_EQ(m.preview, 4);
}

TEST_F(IngamePages, OpenedOnADocumentStartWaitsForThePageAndLeavingClosesTheMenu) {
  ingame_menu_open_item(1, 120);
  IngameMenu& m = g_IngameMenu;
  // The run is not driven here, so the step its opening would reach is set by hand.
  m.step = 5;
  press(kGameStart);
  EXPECT_EQ(m.step, 5);
  ASSERT_TRUE(run_to_page(kPageDocViewer));
  clear_sounds();
  press(kGameCancel);
  EXPECT_EQ(m.step, 6);
  EXPECT_EQ(sounds(), (std::vector<uint32_t>{0x100030f, 0x500030f}));
}

TEST_F(IngamePages, OpenedOnAMapLeavingClosesTheMenu) {
  ingame_menu_open_item(2, 200);  // a map kind without a picture: the view opens all the same
  IngameMenu& m = g_IngameMenu;
  m.step = 5;
  ASSERT_TRUE(run_to_page(kPageMapView));
  press(kGameConfirm);
  EXPECT_EQ(m.step, 6);
}

}  // namespace
