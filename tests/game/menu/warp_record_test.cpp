// The warp record on the started program, with the player side recorded: a save point's warp
// and the way back, extra mode 2's open stages, and the floor screen's endings.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "class/c_draw2d_util.h"
#include "class/c_pause.h"
#include "extras_recorder.h"
#include "game/menu/game_settings.h"
#include "game/menu/warp_record.h"
#include "game/stage/area_state.h"
#include "menu_frame_fixture.h"

namespace {

constexpr uint32_t kExtraMode = 0x1000, kItemHold = 0x800000;  // state word 0
constexpr uint32_t kWarpReturnBit = 0x100000;                  // state word A
constexpr uint32_t kUnlockFinal = 0x04000000;

// Returns the recorder by reference, so assigning to calls() clears the same object that the
// installed links write to.
test::ExtrasCalls& calls() { return test::extras_calls(); }

// The tests write the program's own globals, so SetUp copies the warp record, area state, settings
// and both state words, and TearDown puts them back before the links and the base fixture are
// taken down, in reverse of the set-up.
class Warp : public test::MenuFrame {
 protected:
  void SetUp() override {
    MenuFrame::SetUp();
    links_.emplace();
    saved_ = g_WarpRecord;
    area_ = g_AreaState;
    settings_ = g_Settings;
    word0_ = state_word_0();
    word_a_ = state_word_a();
    // Tests start outside extra mode; one that needs it sets the bit itself, and TearDown restores
    // the whole word.
    state_word_0() &= ~kExtraMode;
    g_WarpRecord = WarpRecord{};
  }
  void TearDown() override {
    g_WarpRecord = saved_;
    g_AreaState = area_;
    g_Settings = settings_;
    state_word_0() = word0_;
    state_word_a() = word_a_;
    links_.reset();
    MenuFrame::TearDown();
  }
  // Gives the open stages in ascending number, whatever order they were opened in, so expected
  // lists must be ascending too.
  static std::vector<int> open_stages(const WarpRecord& w) {
    std::vector<int> out;
    for (int n = 0; n < 64; ++n)
      if (bits_test(w.stage_bits, uint32_t(n))) out.push_back(n);
    return out;
  }
  // Frames of the floor screen until it answers (at most 200).
  int32_t run_floor_screen(WarpRecord& w) {
    // An answer of 0 means the screen is still running. A screen that does not end within 200
    // calls also gives 0, which fails against the expected 1 or 2.
    for (int i = 0; i < 200; ++i) {
      const int32_t r = warp_floor_screen(&w);
      test::RecordedLinks::frame_passes();
      if (r != 0) return r;
    }
    return 0;
  }

  std::optional<test::RecordedLinks> links_;  // installed once the program has started
  WarpRecord saved_;
  AreaState area_;
  GameSettings settings_;
  uint32_t word0_ = 0, word_a_ = 0;
};

TEST_F(Warp, FromASavePointTheStagesOpenByTheItemsHeldAndThePlayerComesBackAsSaved) {
  // The values are distinct so each can be followed: 321 and 7 come back in the restored pair, -5
  // as the gauge, 251 as the selected item, and the last four as position and yaw.
  calls().player = WarpPlayerValues{321, -5, 7, 0, 251, 3, 2, 1.0f, 2.0f, 3.0f, 1024};
  // Items 48 and 50 open stages 0 and 2. Item 250 opens none; its count of 9 is there to be saved
  // and restored.
  calls().items = {{48, 1}, {50, 2}, {250, 9}};
  g_AreaState.area = 0x203;
  g_AreaState.door = 4;
  g_AreaState.emset = 6;
  // This has to be the global record: g_ReturnPosition is its position member, so a local record
  // would fail the address check below.
  WarpRecord& w = g_WarpRecord;
  area_warp_prepare(&w, 0x203);
  EXPECT_EQ(open_stages(w), (std::vector<int>{0, 2}));
  EXPECT_EQ(g_AreaState.next_area, 0xE00);
  EXPECT_EQ(g_AreaState.next_door, 0);
  EXPECT_EQ(g_AreaState.emset, 0);
  EXPECT_EQ(w.target_area, 0xE00);
  EXPECT_EQ(w.gauge, -5);
  // The placement reads the one position the warp saved.
  EXPECT_EQ(&g_ReturnPosition, &w.position);
  EXPECT_FLOAT_EQ(g_ReturnPosition.z, 3.0f);
  EXPECT_FLOAT_EQ(g_ReturnPosition.yaw, 1024.0f);

  // Spent in the special area, then back with the weapon unchanged.
  calls().player.hit_points = 1;
  // With hit points at 1 and the item count at 0, the 321 and 9 expected after the return can come
  // only from what the record saved.
  calls().items[250] = 0;
  warp_return(&w);
  EXPECT_EQ(calls().restored, (std::vector<std::pair<int32_t, uint32_t>>{{321, 7}}));
  EXPECT_EQ(calls().items[250], 9);
  EXPECT_EQ(calls().equip_selects, std::vector<int32_t>{251});
  EXPECT_EQ(calls().equip_refreshes, 1);
  EXPECT_EQ(calls().gauges, std::vector<int16_t>{-5});
  EXPECT_TRUE(calls().weapon_changes.empty());
  EXPECT_EQ(g_AreaState.next_area, 0x203);
  EXPECT_EQ(g_AreaState.next_door, 4);
  EXPECT_EQ(g_AreaState.emset, 6);
  EXPECT_TRUE(state_word_a() & kWarpReturnBit);
}

TEST_F(Warp, TheWayBackChangesWeaponRatherThanGaugeAndDropsAFlaggedStock) {
  struct Case {
    uint32_t flags;
    uint8_t weapon_now;
    int32_t return_area;
    int32_t stock_saved;
    bool gauge;
    uint8_t door;
  } cases[] = {
      {0x80, 3, 0x203, 0, true, 4},  // the flag keeps the stock out
      {0, 5, 0x203, 7, false, 4},    // another weapon: changed back at level 16
      {0, 3, 0x101, 7, true, 15},    // area 0x101 always takes door 15
  };
  for (const Case& c : cases) {
    // The recorder is cleared for each case, otherwise restored.at(0) and the size checks would
    // see calls left by the case before.
    calls() = test::ExtrasCalls{};
    calls().player = WarpPlayerValues{100, 40, 7, c.flags, 250, 3, 0, 0, 0, 0, 0};
    g_AreaState.door = 4;
    WarpRecord w;
    area_warp_prepare(&w, c.return_area);
    EXPECT_EQ(w.stock, c.stock_saved);
    // The weapon saved was 3. Returning with 3 sets the gauge; returning with 5 asks for weapon 3
    // again and leaves the gauge alone.
    calls().player.weapon = c.weapon_now;
    warp_return(&w);
    EXPECT_EQ(calls().restored.at(0).second, uint32_t(c.stock_saved));
    EXPECT_TRUE(calls().equip_selects.empty());  // item 250 is selected already
    EXPECT_EQ(calls().gauges.size(), c.gauge ? 1u : 0u);
    if (!c.gauge)
      EXPECT_EQ(calls().weapon_changes, (std::vector<std::pair<int32_t, int32_t>>{{3, 16}}));
    EXPECT_EQ(g_AreaState.next_door, c.door);
  }
}

TEST_F(Warp, ExtraModeTwoOpensTheFirstStageAndEachAfterACleared) {
  state_word_0() |= kExtraMode;
  // Stages 15 and 11 cleared: their third progress bits, 17 and 5.
  g_Settings.results[0] = (0x80000000u >> 17) | (0x80000000u >> 5);
  calls().items = {{48, 1}};
  WarpRecord& w = g_WarpRecord;
  area_warp_prepare(&w, 0x64);
  // Stage 0 stays shut although item 48 is held, since progress decides here. Stage 16 stays shut
  // although 15 is cleared, so the stage that follows a cleared one is not simply the next number.
  EXPECT_EQ(open_stages(w), (std::vector<int>{11, 12, 15}));
  EXPECT_EQ(w.target_area, 0xE01);
  EXPECT_EQ(g_AreaState.next_area, 0xE01);
  EXPECT_EQ(w.table_row, 2);
  // The record points into g_Settings instead of holding a copy, so it reads whatever progress is
  // there at the time.
  EXPECT_EQ(w.progress_bits, &g_Settings.results[0]);
}

TEST_F(Warp, TheFloorScreenEndsOnTheFinalStageOrAsksWhetherToGoOn) {
  struct Case {
    bool extra;
    uint32_t unlock;
    int8_t stage;
    int32_t answer;
    int32_t result;
    std::vector<int32_t> messages;
  } cases[] = {
      {true, 0, 17, 1, 2, {135}},                  // the final stage, not yet unlocked
      {true, kUnlockFinal, 17, 1, 1, {135, 133}},  // unlocked: the question
      {true, 0, 11, 2, 2, {135, 133}},             // the second answer leaves
  };
  for (const Case& c : cases) {
    calls() = test::ExtrasCalls{};
    if (c.extra)
      state_word_0() |= kExtraMode;
    else
      state_word_0() &= ~kExtraMode;
    g_Settings.unlock = c.unlock;
    WarpRecord w;
    w.table_row = 2;
    w.floor = 7;
    w.stage = c.stage;
    // Starting from 0 lets the check after the run tell a 2 written by the screen from a field
    // left alone.
    w.result = 0;
    calls().choice = c.answer;
    // The windows close as soon as they are asked about.
    ExtrasLink l = test::recording_extras_link();
    l.message_active = [] {
      // The flag is read before it is cleared, so a window reports open once and closed from then
      // on. Clearing it first would make it look as if no window had opened.
      const bool open = calls().window_open;
      calls().window_open = false;
      return open ? 1 : 0;
    };
    extras_link_install(l);
    EXPECT_EQ(run_floor_screen(w), c.result);
    EXPECT_EQ(calls().messages, c.messages);
    // The record's result becomes 2 only in the first case, where the screen ends without asking.
    // When message 133 is asked, the answer comes back as the return value and the field stays 0.
    EXPECT_EQ(w.result, c.result == 2 && c.messages.size() == 1 ? 2 : 0);
    EXPECT_EQ(calls().music, (std::vector<std::array<int32_t, 3>>{{0x100, -1, 595}}));
    EXPECT_EQ(calls().item_screen_begins, 0);  // no item in extra mode 2
  }
}

TEST_F(Warp, OutsideExtraModeTwoTheFloorScreenHandsOutTheFloorsItem) {
  WarpRecord w;
  w.character = 0;
  w.table_row = 0;
  w.floor = 5;
  w.item_skip = 0;
  calls().item_screen_frames = 3;
  // Stops once the second message, the question 133, has opened, so the screen is left unanswered
  // and the hold bit can be checked while still set.
  for (int i = 0; i < 100 && calls().messages.size() < 2; ++i) {
    warp_floor_screen(&w);
    test::RecordedLinks::frame_passes();
    // The recorder leaves a window open until told otherwise; closing it after each frame lets the
    // screen move on to its next step.
    calls().window_open = false;
  }
  EXPECT_EQ(calls().item_screen_begins, 1);
  ASSERT_EQ(calls().item_screens.size(), 3u);
  EXPECT_EQ(calls().item_screens[0], (std::array<int32_t, 3>{0, 8, 248}));
  EXPECT_EQ(calls().messages, (std::vector<int32_t>{135, 133}));
  // The floor screen set this bit, not the test, and it outlasts the item screen; warp_return is
  // what clears it.
  EXPECT_TRUE(state_word_0() & kItemHold);
  warp_return(&w);
  EXPECT_FALSE(state_word_0() & kItemHold);
}

TEST_F(Warp, ANewGameStartsTheSavedWordAtZeroAndALoadedOneKeepsIt) {
  for (const bool loaded : {false, true}) {
    WarpRecord w;
    // Both fields start nonzero so that a reset shows. Bit 0x8 of state word 0 decides whether -3
    // survives, while visit_mode goes back to 0 either way.
    w.saved_word = -3;
    w.visit_mode = 2;
    if (loaded)
      state_word_0() |= 0x8;
    else
      state_word_0() &= ~0x8u;
    warp_record_init(&w);
    EXPECT_EQ(w.saved_word, loaded ? -3 : 0);
    EXPECT_EQ(w.visit_mode, 0);
  }
}

}  // namespace
