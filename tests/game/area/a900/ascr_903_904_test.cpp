// Stage 9's rain rooms 0x903 and 0x904: the thunder they share, the zone groups of 0x903, and the
// tile puzzle, box, pillars and pillar event of 0x904.
#include <gtest/gtest.h>

#include "base/rand.h"
#include "class/c_system.h"
#include "game/area/ascr_stage9.h"
#include "game/event/event_controllers.h"
#include "game/object/object_manager.h"
#include "game/player/character_records.h"
#include "game/player/player_states.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"
#include "stage9_fixture.h"

namespace {

// Checks two rain rooms by entering them through the area load, running frames and then reading
// what came out: flags, sound requests, shakes, model groups, tile counts and pillar heights. A
// test usually calls enter() and load(), and only then writes timers, the random word or tile
// states, because the room's set-up writes its own values first. Events are played by switching a
// controller on and feeding it event frames. The random word, the player record and the progress
// record are shared, so state set in one pass is put back before the next.
constexpr uint32_t kRain = 0x1306080f, kThunder = 0x1406080f;

class Rain903 : public areatest::Stage9Area {
 protected:
  Rain903() : Stage9Area({363, 1431, 2359}) {}
};

// A generator word whose next step has the thunderclap bit (0x100) as asked.
uint32_t word_with_clap(bool clap) {
  // The step is taken on the copy x, so the word returned is the one before the step and the code
  // under test makes that step itself.
  for (uint32_t w = 1;; ++w) {
    uint32_t x = w;
    if (bool(frand_step(x) & 0x100) == clap) return w;
  }
}

// Each row leaves just one thing holding the thunder back. The wait is already 0 and the word
// would clap, so without that one thing the first frame would shake and sound.
TEST_F(Rain903, ThunderWaitsWhileItsFlagIsClearAModeOrAnEventRuns) {
  struct Case {
    const char* name;
    bool key, mode, event;
  } cases[] = {{"flag 363 clear", false, false, false},
               {"in-area mode", true, true, false},
               {"event", true, false, true}};
  for (const Case& c : cases) {
    flag(363, c.key);
    enter(0x903);
    load();
    if (c.mode) pause_source_set(kPauseM, kInAreaMode);
    event_runs(c.event);
    // Written after load(), whose set-up draws a wait of its own.
    g_System.fast_random[0] = word_with_clap(true);
    ascr_903_thunder() = 0;
    frame(5);
    EXPECT_EQ(ascr_903_thunder(), 0) << c.name;
    EXPECT_EQ(busy_shakes(), 0u) << c.name;
    EXPECT_EQ(requests_of(kThunder), 0u) << c.name;
    // Both blockers are lifted here so that the next row is held back by its own condition alone.
    pause_source_clear(kPauseM, kInAreaMode);
    event_runs(false);
  }
}

// A wait of 1 takes two frames: the first brings it to 0, the second finds it at 0 and acts. That
// frame draws twice: bit 0x100 of the first draw decides the clap, and the second gives the next
// wait, drawn whether or not it clapped.
TEST_F(Rain903, ThunderClapsOnTheBitThenDrawsTheNextWait) {
  for (bool clap : {true, false}) {
    flag(363);
    enter(0x903);
    load();
    const uint32_t start = word_with_clap(clap);
    g_System.fast_random[0] = start;
    ascr_903_thunder() = 1;
    frame();  // 1 -> 0: not yet
    EXPECT_EQ(ascr_903_thunder(), 0);
    EXPECT_EQ(requests_of(kThunder), 0u);
    frame();  // runs out
    uint32_t x = start;
    frand_step(x);
    // Bits 8 to 12 of the second draw add 0 to 31, so the wait is 360 to 391 frames. With those
    // bits equal to 5 it is 365.
    const int32_t wait = 360 + int32_t((frand_step(x) >> 8) & 31);
    EXPECT_EQ(ascr_903_thunder(), wait) << clap;
    // An equal word proves that exactly two draws were made; a third would change all later
    // thunder.
    EXPECT_EQ(g_System.fast_random[0], x);
    EXPECT_EQ(shakes(0x200, 60), clap ? 1u : 0u);
    EXPECT_EQ(busy_shakes(), clap ? 1u : 0u);
    EXPECT_EQ(requests(kThunder, 0, 0), clap ? 1u : 0u);
    // Stops the shake of the clapping pass, since the second pass expects none busy.
    screfc_shake_stop();
  }
}

TEST_F(Rain903, SetUpDrawsTheWaitAndStartsTheRainOnlyWithFlag363) {
  for (bool key : {false, true}) {
    flag(363, key);
    enter(0x903);
    load();
    EXPECT_GE(ascr_903_thunder(), 360);
    EXPECT_LE(ascr_903_thunder(), 391);
    // Flag 363 decides only the start request (0x20). The keep request (4) below is made once a
    // frame in both passes, hence three after three frames.
    EXPECT_EQ(requests(kRain, 0x9030, 0x20), key ? 1u : 0u);
    frame(3);
    EXPECT_EQ(requests(kRain, 0x9030, 4), 3u);
  }
}

// The group follows the zone both ways: zone 1 hides it and value 2 brings it back. The result is
// read after both the room's frame and the callbacks have run.
TEST_F(Rain903, CameraZone1HidesGroup1OfBothModels) {
  stage_models();
  enter(0x903);
  load();
  camera_zone(1);
  frame();
  run_callbacks();
  EXPECT_FALSE(stage_group_shown(0, 1));
  EXPECT_FALSE(stage_group_shown(1, 1));
  zone_value(2);
  frame();
  run_callbacks();
  EXPECT_TRUE(stage_group_shown(0, 1));
  EXPECT_TRUE(stage_group_shown(1, 1));
}

// Flag 1431 must be set and flag 2359 clear; the last check has both set and is refused.
TEST_F(Rain903, PickupOnlyOnceItIsOpen) {
  enter(0x903);
  load();
  EXPECT_EQ(ascr_903_accept_pickup(), 0);
  flag(1431);
  EXPECT_EQ(ascr_903_accept_pickup(), 1);
  flag(2359);
  EXPECT_EQ(ascr_903_accept_pickup(), 0);
}

// ---- Area 0x904.

class Hall904 : public areatest::Stage9Area {
 protected:
  Hall904()
      : Stage9Area({130, 341, 351, 363, 521, 523, 538, 539, 540, 557, 3072, 3073, 3077, 3078, 3079,
                    3080, 3081, 3082, 3089}) {}
  // The three tile kinds are set up before a test enters the room, so that load() can lay objects
  // of them.
  void SetUp() override {
    Stage9Area::SetUp();
    for (uint8_t k : {0x4a, 0x4b, 0x4c}) stage_object_set(6, k);
  }
  // The player's block outlives the test, so a run bar left by the box must not reach the next
  // one.
  void TearDown() override {
    pl_block_of(&game_player())->player_flags &= ~kPlRunBarred;
    Stage9Area::TearDown();
  }
  // The tile laid at grid position `at`.
  static GameObject* tile_at(int32_t at) {
    // Searches three kinds of four tiles for the one whose index in the current layout is `at`.
    // The answer depends on the layout, so a pointer from before a new load() must not be reused.
    for (uint8_t k : {0x4a, 0x4b, 0x4c})
      for (uint8_t n = 0; n < 4; ++n)
        if (ascr_904_tile_index(k, n) == at) return obj_find_numbered(6, k, 0, n);
    return nullptr;
  }
  // The player steps on the tile at `at` and the room runs a frame.
  void step_on(int32_t at) {
    // State 2 is what the room reads as a pressed tile. The assertion leaves only this helper, so
    // the calling test goes on after a missing tile.
    GameObject* t = tile_at(at);
    ASSERT_NE(t, nullptr) << at;
    t->state = 2;
    frame();
  }
  // Heights are compared exactly, so a pillar that is still moving fails. Both models must show
  // groups 1 and 4 and hide groups 2 and 3.
  static bool raised_state() {
    for (uint32_t n = 0; n < 20; ++n)
      if (ascr_904_pillar_height(n) != ascr_904_pillar_raised(n)) return false;
    for (uint32_t slot = 0; slot < 2; ++slot)
      if (!stage_group_shown(slot, 1) || stage_group_shown(slot, 2) || stage_group_shown(slot, 3) ||
          !stage_group_shown(slot, 4))
        return false;
    return true;
  }
};

// The first layout's snake of neighbours in the colour cycle.
constexpr int32_t kSnake[12] = {0, 1, 2, 3, 7, 6, 5, 4, 8, 9, 10, 11};

// Positions count along x first, four to a row, with 120 units between tiles. Position 6 is column
// 2 of row 1, so it lies at x 2050, z 270.
TEST_F(Hall904, TilesAreLaidOnTheGrid) {
  enter(0x904);
  load();
  const float xs[4] = {1810, 1930, 2050, 2170}, zs[3] = {150, 270, 390};
  for (int32_t at = 0; at < 12; ++at) {
    GameObject* t = tile_at(at);
    ASSERT_NE(t, nullptr) << at;
    EXPECT_EQ(t->position.x, xs[at % 4]) << at;
    EXPECT_EQ(t->position.z, zs[at / 4]) << at;
  }
}

// The kinds run 0x4a, 0x4b, 0x4c and round again along the snake: positions 0, 1, 2, then 3 is
// 0x4a again and 7 below it is 0x4b. Flag 3079 may come only with the twelfth tile.
TEST_F(Hall904, TwelveTilesInTheCycleAlongNeighboursSolveTheLayout) {
  enter(0x904);
  load();
  for (int32_t i = 0; i < 12; ++i) {
    EXPECT_FALSE(game_flag_test(3079)) << i;
    step_on(kSnake[i]);
    EXPECT_EQ(ascr_904_puzzle().accepted, i + 1);
  }
  EXPECT_FALSE(game_flag_test(3078));
  EXPECT_TRUE(game_flag_test(3079));
}

// With no tile before it, the first has neither a kind to follow nor a neighbour to touch. It sets
// flag 3077 and becomes the tile that the second is measured against.
TEST_F(Hall904, TheFirstTileMayBeOfAnyKind) {
  for (int32_t first : {0, 1, 2}) {  // kinds 0x4a, 0x4b, 0x4c in the first layout
    enter(0x904);
    load();
    for (uint32_t f : {3077u, 3078u}) flag(f, false);
    step_on(first);
    EXPECT_TRUE(game_flag_test(3077)) << first;
    EXPECT_FALSE(game_flag_test(3078)) << first;
    EXPECT_EQ(ascr_904_puzzle().accepted, 1) << first;
    EXPECT_EQ(ascr_904_puzzle().previous_index, first);
  }
}

TEST_F(Hall904, AWrongTileSpoilsTheSequenceUntilTheTilesAreLaidOutAgain) {
  struct Case {
    const char* name;
    int32_t first, second;
  } cases[] = {{"not a neighbour", 0, 7},   // 0x4a then a 0x4b two rows away
               {"out of the cycle", 1, 0},  // 0x4b then a neighbouring 0x4a
               {"same kind", 9, 5}};        // 0x4a then a neighbouring 0x4a
  for (const Case& c : cases) {
    enter(0x904);
    load();
    step_on(c.first);
    step_on(c.second);
    EXPECT_TRUE(game_flag_test(3078)) << c.name;
    // The refused tile is not counted, so the previous tile is still the first one.
    EXPECT_EQ(ascr_904_puzzle().accepted, 1) << c.name;
    // The rest of the snake: the spoilt sequence is still counted, but never completes.
    for (int32_t at : kSnake)
      if (tile_at(at)->state != 2) step_on(at);
    // Tiles 0 and 7 are already down, so the loop steps on only ten. One counted before, those
    // ten, and tile 7 once tile 3 precedes it make twelve.
    if (c.first == 0) EXPECT_EQ(ascr_904_puzzle().accepted, 12);  // tile 7 taken after tile 3
    EXPECT_FALSE(game_flag_test(3079)) << c.name;
    for (uint32_t f : {3077u, 3078u}) flag(f, false);
  }
  // Laid out again (the question of the finished room): the count starts over.
  flag(557);
  // Accepting has a side effect: the call that returns 1 also resets the count and the previous
  // kind.
  EXPECT_EQ(ascr_904_accept_question0(), 1);
  EXPECT_EQ(ascr_904_puzzle().accepted, 0);
  EXPECT_EQ(ascr_904_puzzle().previous_kind, 0x4a);
}

// The first pass has an event and flag 521 clear, the second has the flag and no event, so each is
// shown to be enough alone. The pressed tile is then not counted at all.
TEST_F(Hall904, PuzzleRestsWhileAnEventRunsOrTheRowIsUp) {
  for (bool event : {true, false}) {
    flag(521, !event);
    enter(0x904);
    load();
    event_runs(event);
    step_on(0);
    EXPECT_FALSE(game_flag_test(3077));
    EXPECT_EQ(ascr_904_puzzle().accepted, 0);
    event_runs(false);
  }
}

// The edges are outside: x 1750 and z 440 do not bar, while z 439 does. Flag 3081 arms the box and
// flag 521 overrides it.
TEST_F(Hall904, BoxBarsRunningStrictlyInsideWhileArmed) {
  struct Case {
    float x, z;
    bool armed, raised, barred;
  } cases[] = {
      {2000, 300, true, false, true},   {1750, 300, true, false, false},
      {2229, 439, true, false, true},   {2000, 440, true, false, false},
      {2000, 300, false, false, false}, {2000, 300, true, true, false},
  };
  enter(0x904);
  load();
  for (const Case& c : cases) {
    flag(3081, c.armed);
    flag(521, c.raised);
    // The bit is set beforehand, so the unbarred rows show that the routine clears it and does not
    // merely leave it alone.
    pl_block_of(&game_player())->player_flags |= kPlRunBarred;
    game_player().position.x = c.x;
    game_player().position.z = c.z;
    ascr_904_box_test();
    EXPECT_EQ((pl_block_of(&game_player())->player_flags & kPlRunBarred) != 0, c.barred)
        << c.x << "," << c.z;
  }
}

TEST_F(Hall904, EnteredWithTheRowUpShowsItRaised) {
  stage_models();
  // Set before load(), because it is the set-up that chooses between the lowered and the raised
  // row.
  flag(521);
  enter(0x904);
  load();
  EXPECT_TRUE(raised_state());
  EXPECT_FALSE(game_flag_test(130));
}

TEST_F(Hall904, SkippingThePillarEventGivesTheRaisedState) {
  stage_models();
  enter(0x904);
  load();
  EXPECT_TRUE(game_flag_test(130));
  EXPECT_EQ(ascr_904_pillar_height(3), 0.0f);
  EXPECT_FALSE(stage_group_shown(0, 1));
  evop_controller_on(0);
  // Status 3 is the skip. One skip must leave the same picture as entering with flag 521 set,
  // which is why both tests share raised_state().
  event_to(300, 3);
  EXPECT_TRUE(raised_state());
}

TEST_F(Hall904, PillarsRiseOneAfterAnotherAndTheBackRowFollows) {
  stage_models();
  enter(0x904);
  load();
  evop_controller_on(0);
  ProgressRecord& p = progress();
  p.script_status = 1;
  ControllerState& s = p.controllers[0];
  uint16_t f = 1;
  // The lambda holds f by reference and leaves it one past the last frame run. Calls therefore
  // continue the event, and run_to(f) plays exactly one more frame.
  auto run_to = [&](uint16_t last) {
    for (; f <= last; ++f) {
      p.event_frame = f;
      controllers_run();
    }
  };
  run_to(239);
  EXPECT_EQ(ascr_904_pillar_height(0), ascr_904_pillar_raised(0));
  EXPECT_EQ(ascr_904_pillar_height(1), 0.0f);
  run_to(240);
  // Pillar 1 starts in frame 240 and has already moved 15 units by its end.
  EXPECT_EQ(ascr_904_pillar_height(1), 15.0f);
  EXPECT_EQ(ascr_904_pillar_height(2), 0.0f);  // its turn comes 45 frames later
  // The cut comes in the frame the fourth of pillars 1-7 settles.
  while (s.step == 1 && f < 700) run_to(f);
  // The loop above also ends at frame 700, so the step has to be checked before the rest means
  // anything.
  ASSERT_EQ(s.step, 2);
  uint32_t settled = 0;
  for (uint32_t n = 1; n <= 7; ++n) settled += ascr_904_pillar_step(n) == 3;
  EXPECT_EQ(settled, 4u);
  ASSERT_LT(f, 430);  // the back row starts before frame 430
  // The cut puts these at full height directly, although only four of pillars 1 to 7 have settled
  // by their own movement.
  for (uint32_t n = 5; n <= 15; ++n)
    EXPECT_EQ(ascr_904_pillar_height(n), ascr_904_pillar_raised(n)) << n;
  // Pillar 16 rises at once, 17 from frame 475 on.
  run_to(474);
  // The back row starts 500 units below its raised height, so anything above that mark means the
  // pillar has begun to move.
  EXPECT_GT(ascr_904_pillar_height(16), ascr_904_pillar_raised(16) - 500);
  for (uint32_t n = 17; n <= 19; ++n)
    EXPECT_EQ(ascr_904_pillar_height(n), ascr_904_pillar_raised(n) - 500) << n;
  run_to(475);
  EXPECT_GT(ascr_904_pillar_height(17), ascr_904_pillar_raised(17) - 500);
  while (s.step == 2 && f < 900) run_to(f);
  EXPECT_EQ(s.step, 3);
  for (uint32_t n = 16; n <= 19; ++n)
    EXPECT_EQ(ascr_904_pillar_height(n), ascr_904_pillar_raised(n)) << n;
}

TEST_F(Hall904, EventShakesOnItsEightFrames) {
  enter(0x904);
  load();
  evop_controller_on(3);
  event_to(269);
  EXPECT_EQ(busy_shakes(), 0u);
  event_to(600);
  EXPECT_EQ(shakes(0x280, 20), 8u);
  // Equal to the count of the expected kind, so no shake of another strength or length was
  // started.
  EXPECT_EQ(busy_shakes(), 8u);
}

TEST_F(Hall904, SolvedLayoutsEventsRestartTheCountAndTheSetUpLightsTheirPairs) {
  enter(0x904);
  load();
  EXPECT_EQ(ascr_904_accept_t904c(), 0);
  flag(3079);
  ascr_904_puzzle().accepted = 12;
  // Asked before the first layout's acceptance, which uses up flag 3079; asked afterwards, a
  // refusal would prove nothing about the order of the layouts.
  EXPECT_EQ(ascr_904_accept_t904d(), 0);  // the second layout waits for the first
  EXPECT_EQ(ascr_904_accept_t904c(), 1);
  EXPECT_FALSE(game_flag_test(3079));
  // Flag 3078 is the spoilt mark, so further steps on the old tiles cannot complete the layout
  // again.
  EXPECT_TRUE(game_flag_test(3078));
  EXPECT_EQ(ascr_904_puzzle().accepted, 0);
  // The first layout solved: the next visit lays out the second one.
  flag(538);
  enter(0x904);
  load();
  GameObject* t = obj_find_numbered(6, 0x4b, 0, 0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(ascr_904_tile_index(0x4b, 0), 0);  // the second layout starts with kind 0x4b
}

// Flag 351 puts bit 0 in mask_a. In mask_b, 0x3f has six events pending; flag 557 alone removes
// bits 1 and 5 (0x3f becomes 0x1d), and with flag 521 as well nothing is left.
TEST_F(Hall904, EventSetUpKeepsTheEventsNotYetSeen) {
  struct Case {
    bool e_open, raised, finished;
    uint8_t mask_a, mask_b;
  } cases[] = {
      {false, false, false, 0, 0x3f}, {true, true, true, 1, 0}, {true, false, true, 1, 0x1d}};
  for (const Case& c : cases) {
    flag(351, c.e_open);
    flag(521, c.raised);
    flag(557, c.finished);
    enter(0x904);
    load();
    // Zeroed after load() so that the masks checked come from the direct call.
    progress().mask_a = progress().mask_b = 0;
    ascr_904_event_setup();
    EXPECT_EQ(progress().mask_a, c.mask_a);
    EXPECT_EQ(progress().mask_b, c.mask_b);
  }
}

TEST_F(Hall904, FinishingEventSkippedMarksTheRoomUnlessItsCutWasShown) {
  for (bool cut_shown : {false, true}) {
    enter(0x904);
    load();
    flag(3089, cut_shown);  // the area load clears the room's flags
    flag(3082, false);
    evop_controller_on(4);
    // Frame 30 is well before the cut at 150, so only the skip can have set flag 3082 here. The
    // controller reaches step 1 in both passes.
    event_to(30, 3);
    EXPECT_EQ(game_flag_test(3082), !cut_shown);
    EXPECT_EQ(progress().controllers[4].step, 1);
  }
  // Played through: the cut of frame 150 marks both.
  flag(3089, false);
  flag(3082, false);
  enter(0x904);
  load();
  evop_controller_on(4);
  event_to(150);
  EXPECT_TRUE(game_flag_test(3082));
  EXPECT_TRUE(game_flag_test(3089));
}

}  // namespace
