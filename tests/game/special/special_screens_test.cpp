// Mode 12's pages on the started program with recorded links: the stage list and its places,
// the way out, the first visit's explanation, the level choice and the start of a stage.
#include <vector>

#include "class/c_draw2d_util.h"
#include "class/c_system.h"
#include "game/loader/link_file.h"
#include "game/menu/upgrade_screen.h"
#include "special_world.h"

namespace special_test {
namespace {

// Pad bits as the page code reads them. Decide and cancel are sent as pressed, down as a repeat.
constexpr uint32_t kDecide = 0x1, kCancel = 0x2, kDown = 0x8;
constexpr uint32_t kSoundBack = 0x100030f, kSoundChoose = 0x200030f, kSoundRefused = 0x300030f;

class SpecialScreens : public SpecialWorld {
 protected:
  // Marks the explanation as read, so that page 0 goes on to the list and not to page 4.
  void explanation_seen() { bits_set(reinterpret_cast<uint32_t*>(&g_WarpRecord.saved_word), 31); }
  // Opens the floors of the row in w.table_row, so the row must be set before the call.
  void open_all_floors() {
    WarpRecord& w = g_WarpRecord;
    for (int f = 0; f < kWarpFloors; ++f) bits_set(w.stage_bits, kWarpStageTable[w.table_row][f]);
  }
  // Frames of the page machine until the page or run step changes (at most 200).
  void run_pages_until_moved() {
    WarpRecord& w = g_WarpRecord;
    // Copies, since w is a reference and its fields change while the loop runs.
    const uint8_t page = w.page, run = w.run_step;
    for (int i = 0; i < 200 && w.page == page && w.run_step == run; ++i) {
      next_frame();
      special_screen_step();
    }
  }
};

TEST_F(SpecialScreens, TheListShowsTheRowsFloorsWithRowOneMovedDown) {
  struct Case {
    uint8_t row, count;
    int32_t floor0_y, back_y;
  };
  // Floors are 32 apart and the back entry lies 48 below the last one. Row 0: 105 + 7 * 32 = 329,
  // then 377. Row 1 has seven floors and starts at 121: 121 + 6 * 32 = 313, then 361.
  for (const Case c : {Case{0, 8, 105, 377}, Case{1, 7, 121, 361}, Case{2, 8, 105, 377}}) {
    SCOPED_TRACE(int(c.row));
    WarpRecord& w = g_WarpRecord;
    w.table_row = c.row;
    w.page = w.page_state = 0;
    w.floor = 0;
    explanation_seen();
    open_all_floors();
    special_screen_step();
    EXPECT_EQ(w.list_count, c.count);
    EXPECT_EQ(w.page, 1);
    // The page stays in state 0 while it comes in; the limit keeps a stuck page from hanging the
    // test.
    for (int i = 0; i < 20 && w.page_state == 0; ++i) {
      next_frame();
      special_screen_step();
    }
    // One more frame, so that the emptied print queue holds a single drawing of the finished list.
    next_frame();
    special_screen_step();
    // Floor names start at string 11 of the bank and follow the stage number in the table. String
    // n prints as glyph n, so the glyph finds the text.
    const uint8_t first = uint8_t(11 + kWarpStageTable[c.row][0]);
    const auto floor0 = printed_string(first);
    ASSERT_TRUE(floor0.has_value());
    EXPECT_EQ(floor0->y, c.floor0_y);
    const auto last = printed_string(uint8_t(11 + kWarpStageTable[c.row][c.count - 1]));
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->y, c.floor0_y + 32 * (c.count - 1));
    const auto back = printed_string(3);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->y, c.back_y);
  }
}

TEST_F(SpecialScreens, DecideOnAClosedFloorIsRefusedAndCancelLeavesLikeTheBackEntry) {
  struct Case {
    const char* what;
    uint8_t floor;  // 8: the back entry
    bool open;
    uint32_t button;
    uint32_t sound;
    bool leaves;  // else goes on to the confirm question (or stays, when refused)
    uint8_t page_after;
  };
  const Case cases[] = {
      {"closed floor", 0, false, kDecide, kSoundRefused, false, 1},
      {"open floor", 0, true, kDecide, kSoundChoose, false, 2},
      {"back entry", 8, true, kDecide, kSoundBack, true, 0},
      {"cancel on a floor", 2, true, kCancel, kSoundBack, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    calls().sounds.clear();
    WarpRecord& w = g_WarpRecord;
    w.stage_bits[0] = w.stage_bits[1] = 0;
    if (c.open) open_all_floors();
    w.table_row = 0;
    // Floors are 0 to 7, which makes 8 the back entry.
    w.list_count = 8;
    w.run_step = 1;
    w.page = 1;
    w.page_state = 1;
    w.floor = c.floor;
    // No next_frame between the press and the step, because that would let the button go before it
    // is read.
    press(c.button);
    special_screen_step();
    ASSERT_FALSE(calls().sounds.empty());
    EXPECT_EQ(calls().sounds.back(), c.sound);
    // A refused press changes neither page nor run step, so there would be nothing to wait for.
    if (c.sound != kSoundRefused) run_pages_until_moved();
    EXPECT_EQ(w.run_step, c.leaves ? 4 : 1);
    EXPECT_EQ(w.page, c.page_after);
  }
}

TEST_F(SpecialScreens, TheExplanationShowsOnTheFirstVisitFromASavePointOnly) {
  WarpRecord& w = g_WarpRecord;
  // The fresh record has saved_word 0, so page 0 turns to the explanation first.
  special_screen_step();
  EXPECT_EQ(w.page, 4);
  next_frame();
  special_screen_step();
  ASSERT_EQ(calls().messages, std::vector<int32_t>{135});
  for (int i = 0; i < 5; ++i) {
    next_frame();
    special_screen_step();
  }
  EXPECT_EQ(w.page, 4) << "waits for the window";
  // The recorder left the window open when the message was shown; closing it is what lets the page
  // go on.
  calls().window_open = false;
  run_pages_until_moved();
  EXPECT_EQ(w.page, 0);
  EXPECT_EQ(uint32_t(w.saved_word), 1u) << "the word's lowest bit";
  special_screen_step();
  EXPECT_EQ(w.page, 1);

  // Clears the mark again, so that the extra mode bit alone can be the reason the explanation is
  // passed over.
  w.saved_word = 0;
  w.page = 0;
  state_word_0() |= kExtraMode;
  special_screen_step();
  EXPECT_EQ(w.page, 1) << "extra mode 2";
}

TEST_F(SpecialScreens, TheLevelChoiceReachesOnlyLevelsWhoseLowerLevelIsCleared) {
  // Stage 12 owns progress bits 6, 7 and 8.
  struct Case {
    std::vector<uint32_t> bits;
    int32_t highest;
  };
  // Level 0 is open without any bit, bit 6 opens level 1, and bits 6 and 7 together open level 2.
  for (const Case& c : {Case{{}, 0}, Case{{6}, 1}, Case{{6, 7}, 2}}) {
    SCOPED_TRACE(c.highest);
    WarpRecord& w = g_WarpRecord;
    bits_[0] = bits_[1] = 0;
    for (uint32_t b : c.bits) bits_set(bits_, b);
    w.stage = 12;
    w.level = 0;
    // State 0 makes the first call set the page up; input is taken from state 1 on.
    w.page_state = 0;
    special_level_choice();
    ASSERT_EQ(w.page_state, 1);
    // Four presses are more than the three levels, so a cursor that wrapped round would not end on
    // the highest one.
    for (int i = 0; i < 4; ++i) {
      next_frame();
      // next_frame lets the pad go, so the press must come after it.
      press(0, kDown);
      special_level_choice();
    }
    EXPECT_EQ(w.level, c.highest);
  }
}

TEST_F(SpecialScreens, StartingAStageSetsItsStateWordAFlags) {
  struct Case {
    int8_t stage;
    uint32_t before, after;
  };
  // Stages 2, 3, 4 and 16 each replace the group of flags with one of their own. Stage 5 has none
  // and leaves the 0x200 it found.
  const Case cases[] = {
      {2, 0x200, 0x100}, {3, 0, 0x200}, {4, 0x200, 0x40}, {16, 0x200, 0x80}, {5, 0x200, 0x200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.stage));
    WarpRecord& w = g_WarpRecord;
    w.stage = c.stage;
    w.level = 1;
    w.page = 5;
    w.page_state = 2;  // decided; the fade has ended
    // The mask 0x3c0 covers the four flags 0x40, 0x80, 0x100 and 0x200; the other bits of the word
    // are kept.
    state_word_a() = (state_word_a() & ~0x3c0u) | c.before;
    special_screen_step();
    EXPECT_EQ(state_word_a() & 0x3c0u, c.after);
    EXPECT_EQ(w.visit_mode, kVisitStage);
    // Three levels to a stage: stage 16 at level 1 gives 49.
    EXPECT_EQ(w.progress_index, c.stage * 3 + 1);
    // Records whether one of the four flags was set before the start, even where the stage then
    // replaces it.
    EXPECT_EQ(w.return_flag, c.before ? 1 : 0);
    EXPECT_EQ(w.screen_step, 4);
    EXPECT_EQ(w.run_step, 2);
  }
}

TEST_F(SpecialScreens, TheStageStartReadiesThePlayerAndTheStagesList) {
  static const EnemyPlacement kList[] = {{0xE00, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0},
                                         {kPlacementEnd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
  SpecialPlacementTable table{};
  // Entry 37, stage 12 at level 1, the same index as the progress_index set below.
  table.lists[12 * 3 + 1] = kList;
  special_placement_install(table);
  // The plain pass has to come first, as the loop sets the extra mode bit but does not clear it.
  for (const bool extra : {false, true}) {
    SCOPED_TRACE(extra);
    calls().stage_values.clear();
    calls().music_files.clear();
    if (extra) state_word_0() |= kExtraMode;
    WarpRecord& w = g_WarpRecord;
    w.progress_index = 12 * 3 + 1;
    w.run_step = 2;
    w.screen_step = 3;
    EXPECT_EQ(message_screen(), 1);
    EXPECT_EQ(w.run_step, 3);
    EXPECT_EQ(w.alive, 1);
    EXPECT_EQ(g_SpecialPlacement, kList);
    EXPECT_EQ(calls().music_files, std::vector<int32_t>{857});
    EXPECT_EQ(calls().stage_values, std::vector<int32_t>{extra ? 1 : 0});
    // 77 is the gauge the recording link answers with; the stage start keeps it for a later retry.
    EXPECT_EQ(w.gauge_on_leaving, 77);
    EXPECT_TRUE(state_word_a() & 0x1000);
    // The start runs once. With run step 3 the next call hands the frame back.
    EXPECT_EQ(message_screen(), 0) << "the area's own frame runs";
  }
  // Installs an empty table so that later tests do not find this test's list.
  special_placement_install(SpecialPlacementTable{});
}

}  // namespace
}  // namespace special_test

namespace special_test {
namespace {

TEST_F(SpecialScreens, ADataFileWithMoreChunksThanSlotsStillLoadsThemAll) {
  // The chunks below really take resident memory, so its top is kept and put back at the end.
  const uint32_t top = g_System.resident_top;
  ResourceChunkHeader h{};
  h.type = 1;
  std::vector<uint32_t> tops, got;
  for (uint32_t i = 0; i < kWarpChunks + 1; ++i) {
    // Read before each allocation, because a chunk is placed at the top as it stands at that
    // moment.
    tops.push_back(g_System.resident_top);
    got.push_back(special_stage_alloc_chunk(32, &h));
  }
  const WarpRecord& w = g_WarpRecord;
  // The record stops at its last slot. The extra chunk still gets an address, without the skip
  // bit, but leaves no entry.
  EXPECT_EQ(w.chunk_count, kWarpChunks);
  for (uint32_t i = 0; i < kWarpChunks; ++i) {
    EXPECT_EQ(w.chunk_addr[i], tops[i]);
    EXPECT_EQ(w.chunk_size[i], 32u);
  }
  EXPECT_NE(got.back(), 0u) << "the chunk past the slots is still placed";
  EXPECT_EQ(got.back() & kLoaderSkipBit, 0u);
  EXPECT_EQ(special_stage_register_chunk(0, &h), 0);
  sys_set_resident_top(top);
}

}  // namespace
}  // namespace special_test

namespace special_test {
namespace {

// A plain TEST without the fixture, since SpecialWorld would put its recording link in place of
// the one under test.
TEST(SpecialWiring, TheStartUpInstallsTheLinksOfTheSpecialAreaAndTheUpgradeScreen) {
  ASSERT_TRUE(test::program_startup().started);
  const SpecialLink& l = special_link();
  EXPECT_NE(l.enemy_kinds, nullptr);
  EXPECT_NE(l.spawn_group, nullptr);
  EXPECT_NE(l.player_stage_values, nullptr);
  EXPECT_NE(l.message_open, nullptr);
  EXPECT_NE(upgrade_link().weapon_info, nullptr);
  EXPECT_NE(upgrade_link().end_mode, nullptr);
}

}  // namespace
}  // namespace special_test
