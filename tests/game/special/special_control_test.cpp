// The stage controller on the started program with recorded links: the win bookkeeping, the
// loss and its retry, the wave stages, the respawn timing and bounds, and the counter.
#include "class/c_draw2d_util.h"
#include "special_world.h"

namespace special_test {
namespace {

constexpr uint32_t kSoundWon = 0x1406080f;

// A placement row with the fields these tests care about; the rest stay 0. Group 0 marks the
// enemies of the stage's start, and 0x40 and up the replacement for slot 0 and up.
EnemyPlacement row(uint8_t group, uint8_t respawn, uint8_t kind) {
  return EnemyPlacement{0xE00, group, respawn, kind, 0, 0, 0, 0, 0, 0, 0};
}
// A list is walked until this mark in the first field, so each list made here must end with it.
constexpr EnemyPlacement kEnd{kPlacementEnd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

class SpecialControl : public SpecialWorld {
 protected:
  // The base class clears the warp record and installs the recorded links. The spawn queue, the
  // placement list and the start count lie outside that record and are reset here.
  void SetUp() override {
    SpecialWorld::SetUp();
    spawn_queue_reset();
    g_SpecialPlacement = nullptr;
    g_SpecialStartCount = 0;
  }
  // The list pointer may still lead to an array local to the finished test, so it is dropped
  // before anything else runs.
  void TearDown() override {
    g_SpecialPlacement = nullptr;
    SpecialWorld::TearDown();
  }
  // A running stage (stage step 2) of stage s at level n.
  void running(int8_t stage, int32_t level) {
    WarpRecord& w = g_WarpRecord;
    w.visit_mode = kVisitStage;
    w.stage = stage;
    w.level = level;
    // The kill count is not touched. A test that wants a win raises it to this target itself.
    w.kill_target = kSpecialKillTargets[stage];
    w.alive = 1;
    w.stage_step = 2;
    w.screen_counter = 0;
  }
  // Frames of the controller until the stage step is `step` (at most 300).
  void control_until(uint8_t step) {
    // The limit turns a controller that gets stuck into a failed expectation instead of an endless
    // loop.
    for (int i = 0; i < 300 && g_WarpRecord.stage_step != step; ++i) {
      next_frame();
      special_stage_control();
    }
  }
};

TEST_F(SpecialControl, AWinRecordsTheLevelAndChoosesThePageThatFollows) {
  // Stage 1 owns progress bits 3, 4 and 5.
  struct Case {
    const char* what;
    int32_t level;
    std::vector<uint32_t> cleared;
    bool extra;
    uint32_t bit_set;
    int32_t level_after;
    uint8_t visit, skip, result;
  };
  // A stage's three bits follow its levels, so level 2 of stage 1 is bit 5. A first clear of level
  // 0 moves on to level 1, a repeat stays at 0. A first clear of level 2 leads to the floor
  // screen, a repeat to the level choice with item_skip set.
  const Case cases[] = {
      {"level 0, first time", 0, {}, false, 3, 1, kVisitLevelChoice, 0, 0},
      {"level 0 again", 0, {3}, false, 3, 0, kVisitLevelChoice, 0, 0},
      {"level 2, first time", 2, {3, 4}, false, 5, 2, kVisitFloorScreen, 0, 0},
      {"level 2 again", 2, {3, 4, 5}, false, 5, 2, kVisitLevelChoice, 1, 0},
      {"extra mode, first clear", 1, {3}, true, 4, 2, kVisitLevelChoice, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The warp record's progress pointer leads to bits_, so this wipes the progress left by the
    // case before.
    bits_[0] = bits_[1] = 0;
    for (uint32_t b : c.cleared) bits_set(bits_, b);
    // The cases share one fixture, so the bit has to be written both ways.
    if (c.extra)
      state_word_0() |= kExtraMode;
    else
      state_word_0() &= ~kExtraMode;
    g_WarpRecord.result = 0;
    running(1, c.level);
    g_WarpRecord.kill_count = g_WarpRecord.kill_target;
    calls().sounds.clear();
    next_frame();
    special_stage_control();
    ASSERT_EQ(g_WarpRecord.stage_step, 3);
    EXPECT_EQ(calls().sounds.back(), kSoundWon);
    EXPECT_EQ(calls().white_fades.back(), 64);
    EXPECT_EQ(calls().stops.back(), (std::pair<uint32_t, int32_t>{0x50f, 0x77777777}));
    // Steps 3 to 7 take many frames. The bookkeeping is read once the controller has arrived at 7.
    control_until(7);
    const WarpRecord& w = g_WarpRecord;
    EXPECT_TRUE(bits_test(bits_, c.bit_set));
    EXPECT_EQ(w.level, c.level_after);
    EXPECT_EQ(w.visit_mode, c.visit);
    EXPECT_EQ(w.item_skip, c.skip);
    EXPECT_EQ(w.result, c.result);
    EXPECT_EQ(g_AreaState.next_area, kWarpArea);
    EXPECT_EQ(game_current_mode(), 7);
    // Ends mode 7 so that the next case has to enter it anew.
    game_end_mode();
  }
}

TEST_F(SpecialControl, ALossOverridesAWinOfTheSameFrameAndTryAgainRestartsTheStage) {
  running(0, 1);
  WarpRecord& w = g_WarpRecord;
  w.kill_count = w.kill_target;
  // Both conditions now hold in the same frame: the kill target is reached and the player is not
  // alive. Step 4, the loss, must win over step 3.
  w.alive = 0;
  w.gauge_on_leaving = 123;
  w.screen_step = 3;
  w.run_step = 3;
  special_stage_control();
  EXPECT_EQ(w.stage_step, 4);
  next_frame();
  special_stage_control();
  EXPECT_EQ(calls().messages, std::vector<int32_t>{132});
  EXPECT_EQ(w.stage_step, 5);
  // The recorder marks the window as open when a message is shown, and the controller waits until
  // the test closes it. Choice 1 is to try again.
  calls().window_open = false;
  calls().choice = 1;
  next_frame();
  special_stage_control();
  EXPECT_EQ(w.stage_step, 7);
  EXPECT_EQ(w.visit_mode, kVisitStage);
  // Run step 2 with screen step 3 is the state from which the stage start is run again.
  EXPECT_EQ(w.run_step, 2);
  EXPECT_EQ(w.screen_step, 3);
  // The gauge goes back to the value kept in gauge_on_leaving.
  EXPECT_EQ(test::extras_calls().gauges, std::vector<int16_t>{123});
  EXPECT_EQ(game_current_mode(), 7);
}

TEST_F(SpecialControl, AWaveStageSpawnsTheNextGroupOnEachEmptyListAndIsWonWhenNoneCome) {
  running(3, 0);
  g_AreaState.emset = 0;
  calls().enemies = {5};
  // The answers to the spawn calls in turn: two made, three made, then none, which ends the stage.
  calls().made = {2, 3, 0};
  for (int i = 0; i < 3; ++i) {
    next_frame();
    special_stage_control();
  }
  EXPECT_TRUE(calls().spawns.empty()) << "enemies still alive";
  // The recorder does not add spawned enemies to the list, so it stays empty and each frame asks
  // for the next group, 1, 2 and then 3.
  calls().enemies.clear();
  for (int i = 0; i < 3 && g_WarpRecord.stage_step == 2; ++i) {
    next_frame();
    special_stage_control();
  }
  const std::vector<std::pair<int32_t, int32_t>> spawns = {{1, -1}, {2, -1}, {3, -1}};
  EXPECT_EQ(calls().spawns, spawns);
  EXPECT_EQ(g_WarpRecord.stage_step, 3);
  EXPECT_TRUE(printed().empty()) << "no counter";
}

TEST_F(SpecialControl, ReplacementsComeAfter120FramesAndAtMostOneEvery120) {
  const EnemyPlacement list[] = {row(0, 0, 7),    row(0, 1, 8),     row(0, 2, 9),
                                 row(0, 3, 10),   row(0x40, 0, 7),  row(0x41, 1, 8),
                                 row(0x42, 2, 9), row(0x43, 3, 10), kEnd};
  g_SpecialPlacement = list;
  running(0, 0);
  // running() leaves the stage at step 2. Going back to 0 lets the next call do the stage's start,
  // which counts the four group 0 rows.
  g_WarpRecord.stage_step = 0;
  calls().enemies = {7, 8, 9, 10};
  calls().window_open = false;
  special_stage_control();
  EXPECT_EQ(g_SpecialStartCount, 4);
  calls().enemies = {7, 10};                 // kinds 8 and 9 vanished on this frame
  std::vector<std::pair<int, int>> spawned;  // frame, enemy set
  for (int frame = 1; frame <= 400; ++frame) {
    const size_t before = calls().spawns.size();
    special_stage_control();
    if (calls().spawns.size() != before) {
      spawned.push_back({frame, calls().spawns.back().first});
      EXPECT_EQ(calls().spawns.back().second, 1);
      // Puts the replaced kind back among the living, as a real spawn would, so that its slot no
      // longer counts as missing.
      calls().enemies.push_back(calls().spawns.size() == 1 ? 8 : 9);
    }
    next_frame();
  }
  // Both vanish together, yet the second waits another 120 frames. The run goes on to 400, past
  // 360, so a third spawn would show.
  const std::vector<std::pair<int, int>> expected = {{120, 0x41}, {240, 0x42}};
  EXPECT_EQ(spawned, expected);
}

TEST_F(SpecialControl, ARespawnWalkStaysInsideTheListAndTheFlags) {
  const EnemyPlacement list[] = {row(0, 0, 7),    row(0, 1, 7),    row(0, 2, 7),
                                 row(0x40, 0, 7), row(0x41, 1, 7), kEnd};
  g_SpecialPlacement = list;
  running(0, 0);
  // Far more than the five rows, so the walk has to stop at the end mark and not at the count.
  g_SpecialStartCount = 40;
  for (const std::vector<uint8_t>& alive : {std::vector<uint8_t>{}, std::vector<uint8_t>{7}}) {
    calls().enemies = alive;
    spawn_queue_reset();
    // The flags carry over between the two passes unless they are cleared.
    for (uint32_t& f : g_WarpRecord.respawn_flags) f = 0;
    special_respawn_upkeep();
    for (uint32_t i = 5; i < kSpecialSlots; ++i) EXPECT_EQ(g_WarpRecord.respawn_flags[i], 0u);
    EXPECT_LE(g_SpawnQueue.count, 5);
  }
}

TEST_F(SpecialControl, AFullQueueLeavesTheSlotToBeTriedAgain) {
  std::vector<EnemyPlacement> list(33, row(0, 0, 7));
  // The end mark is added before data() is taken, because growing the vector may move its rows.
  list.push_back(kEnd);
  g_SpecialPlacement = list.data();
  running(0, 0);
  g_SpecialStartCount = 32;
  // Leaves room for a single entry, while no enemy is alive and so each slot wants one.
  for (uint32_t i = 0; i < kSpawnQueueEntries - 1; ++i) ASSERT_TRUE(spawn_queue_add(0, 99));
  special_respawn_upkeep();
  EXPECT_EQ(g_WarpRecord.respawn_flags[0], 1u);
  // A slot is flagged once its entry is in the queue. A flag set without one would keep the slot
  // from being tried again.
  EXPECT_EQ(g_WarpRecord.respawn_flags[1], 0u) << "no entry was left for slot 1";
  EXPECT_FALSE(spawn_queue_add(0, 99));
}

TEST_F(SpecialControl, TheCounterShowsTheEnemiesLeftUnlessAWindowIsOpen) {
  WarpRecord& w = g_WarpRecord;
  w.kill_target = 100;
  w.kill_count = 95;
  special_stage_counter_draw(0);
  // Copied out here because the queue is rewound below to print the reference text; 100 to kill
  // less 95 killed leaves 5.
  const std::vector<Printed> p = printed();
  ASSERT_EQ(p.size(), 1u);
  // The same as "5" printed centred at (256, 387) in 16 x 20 cells.
  g_TextSystem.queue_write = g_TextSystem.print_queue;
  moji_print_centred(g_TextSystem, 256, 387, 0, 128, 16, 20, "%1d", 5);
  const Printed five = printed().at(0);
  EXPECT_EQ(p[0].y, 387);
  EXPECT_EQ(p[0].x, five.x);
  EXPECT_EQ(p[0].glyphs, five.glyphs);
  EXPECT_EQ(sprites().size(), 8u) << "the frame's pieces";

  next_frame();
  calls().window_open = true;
  special_stage_counter_draw(0);
  EXPECT_TRUE(printed().empty());
  EXPECT_TRUE(sprites().empty());
  // A nonzero argument draws the counter even though the window is still open.
  special_stage_counter_draw(1);
  EXPECT_EQ(printed().size(), 1u) << "forced";
}

}  // namespace
}  // namespace special_test
