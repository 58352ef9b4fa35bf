/*
 * Drives enemies frame by frame through set-up, main routine, event hold, vanishing, draining and
 * freeing, and compares their fields with tables of expected values. Small kind specs stand in for
 * real kinds, and their callbacks count runs in globals. The first frame runs the set-up and the
 * kind's main starts on the next, so values the set-up must see are written before that frame and
 * values it would overwrite come after it. Recorded calls, the game record and the system state
 * are shared between cases; loops that reuse them remove their enemy and run two frames before the
 * next one.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/rand.h"
#include "box_recorder.h"
#include "class/c_model.h"
#include "class/c_system.h"
#include "enemy_harness.h"
#include "game/effect/effect_services.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_kind.h"
#include "game/enemy/core/enemy_seams.h"
#include "game/enemy/core/enemy_tables.h"
#include "game/player/character_records.h"
#include "game/player/player_actions.h"
#include "game/record/game_record.h"

namespace {

using enemytest::EnemyHarness;
using enemytest::g_seams;
using enemytest::KindSpec;

// Callbacks have no room for a test pointer, so they count in globals, which the fixture's SetUp
// zeroes.
int g_inits = 0;
int g_mains = 0;
void count_init(GameObject*) { ++g_inits; }
void count_main(GameObject*) { ++g_mains; }
// A kind main that thinks: think mode 1 lets the drain run.
void think_main(GameObject* o) {
  ++g_mains;
  enemy_of(o)->think_mode = 1;
}

const KindSpec kCounting{0x00, count_init, count_main, nullptr};
const KindSpec kThinking{0x00, count_init, think_main, nullptr};

// Still in the class list (validity checks answer false for ending routines).
bool listed(const GameObject* o) { return obj_list_find(uint32_t(obj_list_of(2)), o, nullptr); }

// Adds zeroed run counters and a creator that fixes the difficulty and HP band, so that a table
// row fully selects the parameters.
class EnemyRoutines : public EnemyHarness {
 protected:
  void SetUp() override {
    EnemyHarness::SetUp();
    g_inits = g_mains = 0;
  }
  // Writes the game record before creating the enemy because the set-up reads it on the first
  // frame. The record keeps these values afterwards, so a later enemy made without this helper
  // would use them too.
  EnemyObject* make(uint8_t kind, uint8_t variant, uint8_t difficulty, uint8_t band,
                    const KindSpec& spec = kCounting) {
    game_record().difficulty = difficulty;
    game_record().hp_band = band;
    EnemyObject* e = make_enemy(kind, variant, &spec);
    EXPECT_NE(e, nullptr);
    return e;
  }
};

struct SetupCase {
  uint8_t kind, variant, difficulty, band;
  // A set, because the set-up draws the HP at random and the draw is not scripted here; any listed
  // value is correct.
  std::set<int32_t> hp;
  uint32_t kind_flags;
  uint8_t attack_level;
};

// The rows cross kinds, difficulties and bands. Kinds 0x22, 0x24 and 0x25 also show variant 1,
// which for 0x22 brings flags 0x24 in place of 0x4 and an HP of 130 at band 0.
TEST_F(EnemyRoutines, ParameterSetUpByDifficultyBandAndVariant) {
  const SetupCase cases[] = {
      {0x00, 0, 0, 0, {230, 250}, 0x84, 70},
      {0x03, 0, 3, 3, {1280}, 0x8088, 190},
      {0x15, 0, 1, 2, {2}, 0x1ae10, 115},
      {0x22, 1, 2, 0, {130}, 0x24, 130},
      {0x22, 0, 2, 1, {440, 480, 520}, 0x4, 140},
      {0x24, 1, 2, 0, {130}, 0x24, 130},
      {0x25, 1, 2, 0, {1}, 0x18e10, 130},
      // A strong kind takes the top column whatever the band.
      {0x0a, 0, 0, 1, {230, 250}, 0x41, 100},
      {0x0a, 0, 3, 0, {550, 580}, 0x41, 190},
  };
  for (const SetupCase& c : cases) {
    EnemyObject* e = make(c.kind, c.variant, c.difficulty, c.band);
    ASSERT_NE(e, nullptr);
    frame();
    const std::string at =
        "kind " + std::to_string(c.kind) + " variant " + std::to_string(c.variant);
    EXPECT_EQ(e->routine, kRoutineMain) << at;
    EXPECT_TRUE(c.hp.count(e->hp)) << at << ": hp " << e->hp;
    // No damage has happened yet, so the maximum must equal whatever was drawn.
    EXPECT_EQ(e->hp_max, e->hp) << at;
    EXPECT_EQ(e->kind_flags, c.kind_flags) << at;
    EXPECT_EQ(e->attack_level, c.attack_level) << at;
    EXPECT_FLOAT_EQ(e->scale.y, EnemyParamTable[c.kind].scale) << at;
    EXPECT_EQ(e->scale.w, 0.0f) << at;
    // Takes the enemy out of the list before the next row changes the difficulty and band.
    enemy_remove(e);
    frame(2);
  }
}

// The model's culling sphere follows the kind's own joint and takes the kind's size: em0e centres
// it on its root, em08 on its joint 1.
TEST_F(EnemyRoutines, TheModelsBoundSphereFollowsTheKindsJointWithItsSize) {
  struct Case {
    uint8_t kind;
    uint32_t joint;
    float size;
  };
  for (const Case& c : {Case{0x0e, 0, 100.0f}, Case{0x08, 1, 120.0f}}) {
    EnemyObject* e = make(c.kind, 0, 1, 0);
    ASSERT_NE(e, nullptr);
    // Given before the frame, since the set-up is what binds the sphere to the model.
    Model* m = give_model(e, 4);
    ASSERT_NE(m, nullptr);
    frame();
    EXPECT_EQ(m->bound_centre, emu::to_addr(&model_world_matrix(m, c.joint)->row[3]))
        << "kind " << int(c.kind);
    EXPECT_FLOAT_EQ(m->bound_radius, c.size) << "kind " << int(c.kind);
    enemy_remove(e);
    frame(2);
  }
}

// The orb set-up through the program's effect world reaches the enemy's own orb fields: its
// drop counts by the kind's row, its shedding interval and its absorb point.
TEST_F(EnemyRoutines, TheOrbSetUpFillsTheEnemysOrbFields) {
  // Kinds 0 and 14 share the interval 75 and no large drops, and differ in the absorb point: 14
  // uses joint 17 raised by 10. Kind 10 changes the drops and the interval but keeps joint 0.
  struct Case {
    uint8_t kind;
    uint8_t large_t0;
    int32_t interval;
    uint8_t joint;
    Vec4 offset;
  } cases[] = {
      {0, 0, 75, 0, {0, 0, 0, 1}},
      {10, 3, 180, 0, {0, 0, 0, 1}},
      {14, 0, 75, 17, {0, 10, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    EnemyObject* e = make(c.kind, 0, 1, 0);
    ASSERT_NE(e, nullptr);
    // Called directly with no frame run, so the fields can come from this call alone.
    fx06_feet_setup(e);
    EXPECT_EQ(e->drop_counts[1], c.large_t0);
    EXPECT_EQ(e->orb_timer, c.interval);
    EXPECT_EQ(e->absorb_joint, c.joint);
    EXPECT_EQ(e->absorb_offset, c.offset);
  }
}

// Steps a local copy with the real generator and derives the expected timer from it. The last
// check requires the shared word to equal that single step, so a second draw during the set-up
// would fail the test.
TEST_F(EnemyRoutines, DownTimerComesFromTheInPlaceWord) {
  g_System.fast_random[0] = 0x12345678;
  uint32_t word = 0x12345678;
  frand_step(word);
  EnemyObject* e = make(0x00, 0, 1, 0);
  frame();
  EXPECT_EQ(e->down_timer, int16_t(180 + ((word >> 8) & 63)));
  EXPECT_EQ(g_System.fast_random[0], word);
}

TEST_F(EnemyRoutines, FirstFrameSetsUpAndEntersTheMainRoutine) {
  EnemyObject* e = make(0x00, 0, 1, 0);
  frame();
  EXPECT_EQ(g_inits, 1);
  EXPECT_EQ(g_mains, 0) << "the main routine starts on the next frame";
  EXPECT_EQ(e->routine, kRoutineMain);
  EXPECT_EQ(e->signal_flags, 0x80000000u);
  // Set to 2 by the set-up and counted down from the first main frame on, which is why the next
  // frame expects 1.
  EXPECT_EQ(e->no_hit_frames, 2);
  EXPECT_NE(e->strike_window_cb, 0u);
  EXPECT_NE(e->hit_reaction, 0u);
  EXPECT_EQ(g_seams.feet_setups.size(), 1u);
  frame();
  EXPECT_EQ(g_mains, 1);
  EXPECT_EQ(e->no_hit_frames, 1);
}

TEST_F(EnemyRoutines, CreatedDuringAnEventHoldWaitsShownInThePassiveRoutine) {
  EnemyObject* e = make(0x00, 0, 1, 0);
  GameObject* child = obj_create(ObjectCreateParams{4, 0x10, 0, 1, 0, 0, 0});
  ASSERT_NE(child, nullptr);
  e->children[0] = child;
  // Replaces the whole flag word before the set-up runs, so the hold is already in force when the
  // enemy would enter its main routine.
  e->flags = kObjActive | kObjEventHeld;
  // Raised on purpose, so that the cleared bit checked below is a change and not a leftover zero.
  e->body_flags = 1;
  frame();
  EXPECT_EQ(e->routine, kRoutinePassive);
  EXPECT_EQ(e->think_mode, 3);
  // An OR is zero just when all three are zero.
  EXPECT_EQ(e->think_sub | e->think_param | e->think_word, 0);
  EXPECT_EQ(e->flags & 0x42, 0x42);
  // The child gets the same bits as its parent, so the two are shown together.
  EXPECT_EQ(child->flags & 0x42, 0x42);
  EXPECT_EQ(e->body_flags & 1u, 0u);
  EXPECT_EQ(e->target_level, 3);
  EXPECT_EQ(e->target.get(), nullptr);
}

TEST_F(EnemyRoutines, SplitHalfStartsInTheSpecialAttackReaction) {
  EnemyObject* e = make(0x00, 0, 1, 0);
  // Marked before the first frame, where the set-up chooses between a normal start and the split
  // half's start.
  e->kind_flags = kKindSplitHalf;
  follow(e);
  frame();
  ASSERT_EQ(trace.size(), 1u);
  // The state is the low byte and the sub-state the next one: 3 and 13 make 0x0d03. A single trace
  // entry shows there was no frame with just one of them written, and the zero upper bytes include
  // the step.
  EXPECT_EQ(trace[0].state_word, 3u | 13u << 8) << "written as one word, step 0";
  EXPECT_EQ(trace[0].routine, kRoutineMain);
  EXPECT_EQ(e->state, 3);
  EXPECT_EQ(e->sub_state, 13);
  EXPECT_EQ(e->busy, 1);
  EXPECT_EQ(e->target_level, 0);
  EXPECT_TRUE(e->flags & kObjVisible);
  EXPECT_TRUE(g_seams.feet_setups.empty()) << "a split half keeps the first half's feet";
}

// The event hold wins over the split start: the state stays 0 where an unheld half would be in
// state 3.
TEST_F(EnemyRoutines, SplitHalfHeldByAnEventWaitsForTheRelease) {
  EnemyObject* e = make(0x00, 0, 1, 0);
  e->kind_flags = kKindSplitHalf;
  e->flags = kObjActive | kObjEventHeld;
  frame();
  EXPECT_EQ(e->routine, kRoutinePassive);
  EXPECT_EQ(e->state, 0);
  EXPECT_EQ(e->target_level, 3);
}

TEST_F(EnemyRoutines, KindWithoutRoutinesIsRefusedWithOneReport) {
  // The last kind code the installed table leaves without routines.
  uint8_t kind = 0;
  // Starts at 1 so that 0 can mean nothing was found. Later matches overwrite earlier ones, which
  // leaves the highest code without routines.
  for (uint32_t k = 1; k < kEnemyKinds; ++k) {
    const EnemyKindRoutines& r = enemy_kind_table()[k];
    if (r.init == nullptr && r.main == nullptr && r.extra == nullptr) kind = uint8_t(k);
  }
  ASSERT_NE(kind, 0) << "every kind has routines";
  test::BoxRecorder boxes;
  // Two enemies of the same kind in one frame show that both are refused while the report appears
  // once.
  EnemyObject* a = make_enemy(kind);
  EnemyObject* b = make_enemy(kind);
  ASSERT_NE(a, nullptr);
  follow(a);
  frame();
  EXPECT_EQ(a->routine, kRoutineFree);
  EXPECT_EQ(b->routine, kRoutineFree);
  size_t reports = 0;
  // rfind with position 0 tests whether the text starts with the prefix, so boxes from other
  // sources are not counted.
  for (const test::Box& box : boxes.boxes())
    reports += box.text.rfind("Error enemy kind without routines:" + std::to_string(kind), 0) == 0;
  EXPECT_EQ(reports, 1u);
  // Refusal puts the enemy in the freeing routine, which needs its usual two frames to take it off
  // the list.
  frame(2);
  EXPECT_FALSE(listed(a));
}

TEST_F(EnemyRoutines, FreeingTakesTwoFramesTheFirstMarkedAsEnding) {
  EnemyObject* e = make(0x00, 0, 1, 0);
  frame();
  enemy_remove(e);
  EXPECT_EQ(e->routine, kRoutineFree);
  EXPECT_EQ(e->busy, 1);
  // After this frame the enemy is still in the list but carries the 0x18 bits; it leaves the list
  // on the following one.
  frame();
  ASSERT_TRUE(listed(e));
  EXPECT_EQ(e->flags & 0x18, 0x18);
  frame();
  EXPECT_FALSE(listed(e));
}

TEST_F(EnemyRoutines, RemoveLeavesADyingEnemyAlone) {
  EnemyObject* e = make(0x00, 0, 1, 0);
  frame();
  e->routine = kRoutineEnd;
  e->state = 0;
  // Values a removal would disturb: it sets busy to 1 on a living enemy, so busy still being 0
  // proves the early exit.
  e->sub_state = 7;
  e->busy = 0;
  enemy_remove(e);
  EXPECT_EQ(e->routine, kRoutineEnd);
  EXPECT_EQ(e->sub_state, 7);
  EXPECT_EQ(e->busy, 0);
}

// The player's block keeps a pointer to the enemy it holds. The pointer, the record and the
// player's state have to be reset by the time the enemy leaves the list, or the player would go on
// acting on a freed object.
TEST_F(EnemyRoutines, FreeingEndsThePlayersHoldOnTheEnemy) {
  EnemyObject* e = make(0x00, 0, 1, 0);
  frame();
  CharacterBlock* b = pl_block_of(player);
  b->interact_object = emu::cptr<GameObject>(emu::to_addr(e));
  b->interact_record = 0x100;
  player->state = 13;
  enemy_remove(e);
  frame(2);
  EXPECT_FALSE(listed(e));
  EXPECT_EQ(b->interact_object.get(), nullptr);
  EXPECT_EQ(b->interact_record, 0u);
  EXPECT_EQ(player->state, 0);
}

TEST_F(EnemyRoutines, EndedByTheManagerSpawnsTheFeetOnceThenFrees) {
  EnemyObject* e = make(0x00, 0, 1, 0);
  frame();
  // Sets the end routine and its state 1 by hand, without a death step. One frame then spawns the
  // feet effect, marks the drop as done and passes on to freeing.
  e->routine = kRoutineEnd;
  e->state = 1;
  frame();
  EXPECT_EQ(g_seams.feet_spawns.size(), 1u);
  EXPECT_EQ(e->drop_done, 1u);
  EXPECT_EQ(e->routine, kRoutineFree);
}

// Zero is an ordinary result and -1 the floor: 100 - 100 gives 0, while 100 - 101 and 10 - 5000
// both give -1. An enemy at -1 can still gain, so adding 2 gives 1.
TEST_F(EnemyRoutines, AddHpStaysBetweenMinusOneAndTheMaximum) {
  EnemyObject* e = make(0x00, 0, 1, 0);
  frame();
  e->hp_max = 300;
  struct Case {
    int32_t hp, amount, want;
  };
  const Case cases[] = {{100, 50, 150},  {100, 500, 300}, {100, -100, 0},
                        {100, -101, -1}, {10, -5000, -1}, {-1, 2, 1}};
  for (const Case& c : cases) {
    e->hp = c.hp;
    EXPECT_EQ(enemy_add_hp(e, c.amount), c.want) << c.hp << " + " << c.amount;
    EXPECT_EQ(e->hp, c.want);
  }
}

// Difficulties 2 and 3 share one bit; 0 and 1 have their own.
TEST_F(EnemyRoutines, WindowMotionBitByDifficulty) {
  const uint32_t want[4] = {0x200000, 0x4000000, 0x100000, 0x100000};
  for (uint8_t d = 0; d < 4; ++d) {
    game_record().difficulty = d;
    EXPECT_EQ(enemy_window_motion_bit(), want[d]) << "difficulty " << int(d);
  }
}

struct DrainCase {
  const char* name;
  int32_t player_hp;
  uint32_t kind_flags;
  int32_t want_hp;
  uint8_t want_routine;
  bool dies;
};

// Each case drains 11 from 10 HP. An ordinary enemy goes below zero and dies, marked as drained;
// with a dead player or a strong kind the HP stops at 0 and the main routine goes on.
TEST_F(EnemyRoutines, DrainThatEmptiesTheHp) {
  const DrainCase cases[] = {
      {"player dead", -1, 0, 0, kRoutineMain, false},
      {"strong kind", 100, kKindStrong, 0, kRoutineMain, false},
      {"ordinary", 100, 0, -1, kRoutineEnd, true},
  };
  for (const DrainCase& c : cases) {
    g_seams = enemytest::Seams{};
    // This kind sets think mode 1 in its main, without which the drain would not run.
    EnemyObject* e = make(0x00, 0, 1, 0, kThinking);
    frame();
    // Added after the set-up, which has already written the kind's own flags.
    e->kind_flags |= c.kind_flags;
    e->hp = 10;
    player->hp = c.player_hp;
    g_seams.drain_target = e;
    g_seams.drain_amount = 11;
    frame();
    EXPECT_EQ(e->routine, c.want_routine) << c.name;
    if (c.dies) {
      EXPECT_LT(e->hp, 0) << c.name;
      EXPECT_TRUE(e->kind_flags & kKindDrained) << c.name;
      EXPECT_EQ(g_seams.deaths.size(), 1u) << c.name;
    } else {
      EXPECT_EQ(e->hp, c.want_hp) << c.name;
      EXPECT_FALSE(e->kind_flags & kKindDrained) << c.name;
      EXPECT_TRUE(g_seams.deaths.empty()) << c.name;
    }
    // Dropping the target keeps the two closing frames from draining again.
    g_seams.drain_target = nullptr;
    // The routine is written directly because enemy_remove leaves an enemy in its end routine
    // alone, as the dying one is here.
    e->routine = kRoutineFree;
    e->state = 0;
    frame(2);
  }
}

// The shake moves the enemy 2 a frame for five frames: z goes from 100 to 98 with 4 frames left,
// then to 90.
TEST_F(EnemyRoutines, DrainThatLeavesHpShakesTowardThePlayer) {
  EnemyObject* e = make(0x00, 0, 1, 0, kThinking);
  frame();
  e->hp = 50;
  e->position = Vec4{0, 0, 100, 1};
  g_seams.drain_target = e;
  g_seams.drain_amount = 5;
  frame();
  EXPECT_EQ(e->hp, 45);
  EXPECT_EQ(e->drain_shake, 4);
  EXPECT_NEAR(e->position.z, 98.0f, 1e-3f);
  // With no further drain the shake can run out instead of being started anew.
  g_seams.drain_amount = 0;
  frame(4);
  EXPECT_EQ(e->drain_shake, 0);
  EXPECT_NEAR(e->position.z, 90.0f, 1e-3f);
}

// A kind frame whose reaction table is short: the codes past it run slot 0.
int g_slot0 = 0;
int g_slot5 = 0;
void slot0(GameObject*) { ++g_slot0; }
void slot5(GameObject*) { ++g_slot5; }
// Slots 0 and 5 are filled and the other 30 are null, which gives both a valid code and an empty
// slot inside the table.
EnemyStep kReactions[32] = {slot0, nullptr, nullptr, nullptr, nullptr, slot5};
// The reaction steps sit at index 3, the state that the test enters through kEnemyReactionState.
EnemyStepTable kStates[4] = {{}, {}, {}, enemy_steps(kReactions)};
const EnemyKindFrame kShortFrame{nullptr, nullptr, nullptr, {}, kStates, 4};
void short_main(GameObject* o) { enemy_kind_main(o, kShortFrame); }
const KindSpec kShortKind{0x00, nullptr, short_main, nullptr};

struct ReactionCase {
  uint8_t code;
  int slot0_runs;
  int slot5_runs;
  bool reported;
};

// Code 35 lies past the 32 slots and code 3 is inside but null; both fall back to slot 0 with one
// report. Code 5 finds its own step and reports nothing.
TEST_F(EnemyRoutines, ReactionCodeOutsideTheTableRunsSlotZeroAndIsReported) {
  const ReactionCase cases[] = {{35, 1, 0, true}, {5, 0, 1, false}, {3, 1, 0, true}};
  for (const ReactionCase& c : cases) {
    test::BoxRecorder boxes;
    g_slot0 = g_slot5 = 0;
    EnemyObject* e = make(0x00, 0, 1, 0, kShortKind);
    frame();
    // Busy 1 keeps the kind's main from thinking, so the state chosen below is what runs.
    e->busy = 1;
    enemy_state_set(e, kEnemyReactionState, c.code);
    frame();
    EXPECT_EQ(g_slot0, c.slot0_runs) << "code " << int(c.code);
    EXPECT_EQ(g_slot5, c.slot5_runs) << "code " << int(c.code);
    size_t reports = 0;
    for (const test::Box& box : boxes.boxes())
      reports += box.text.rfind("Error enemy step slot missing:", 0) == 0;
    EXPECT_EQ(reports, c.reported ? 1u : 0u) << "code " << int(c.code);
    // With two frames of hit stop the step must not run, so the sum of both counters stays at the
    // one run made before.
    e->hit_stop = 2;
    frame();
    EXPECT_EQ(g_slot0 + g_slot5, 1) << "not run during the hit stop";
    enemy_remove(e);
    frame(2);
  }
}

// The first vanishing frame moves the phase to 1, the following 121 leave the enemy in its main
// routine, and the one after them frees it.
TEST_F(EnemyRoutines, VanishEndsOnThe122ndFrameKeepingTheStepCounter) {
  EnemyObject* e = make(0x00, 0, 1, 0);
  frame();
  e->main_mode = 1;
  // Nonzero values in four fields show which ones the end clears: state, sub-state and parameter
  // go to 0, while the step keeps its 9.
  e->state = 2;
  e->sub_state = 3;
  e->parameter = 4;
  e->step = 9;
  frame();
  EXPECT_EQ(e->vanish_phase, 1);
  EXPECT_EQ(e->busy, 1);
  EXPECT_TRUE(e->body_flags & 1u);
  EXPECT_EQ(g_seams.voices.size(), 1u);
  frame(121);
  EXPECT_EQ(e->routine, kRoutineMain) << "121 frames of phase 1";
  frame();
  EXPECT_EQ(e->routine, kRoutineFree);
  EXPECT_EQ(e->state | e->sub_state | e->parameter, 0);
  EXPECT_EQ(e->step, 9);
  EXPECT_EQ(e->main_mode, 0);
  // The set-up took the first frame and the vanishing all later ones, so the counter has had no
  // chance to rise.
  EXPECT_EQ(g_mains, 0) << "the kind main is not run while vanishing";
}

struct WindowCase {
  const char* name;
  uint8_t player_type;
  bool window_flag;
  uint32_t kind_flags;
  uint32_t mode_flags;
  uint8_t want;
};

// The rows share one enemy, so each writes all four inputs afresh. The open window counts for
// types 0 and 4 but not for type 3, and a strong kind or mode bit 0x1000 closes it for the others.
TEST_F(EnemyRoutines, StrikeWindowAtOnceOnlyForTheOpenWindowOfOrdinaryEnemies) {
  const WindowCase cases[] = {
      {"open window", 0, true, 0, 0, kWindowStrike},
      {"type 4", 4, true, 0, 0, kWindowStrike},
      {"type 3 never at once", 3, true, 0, 0, kWindowNone},
      {"strong kind", 1, true, kKindStrong, 0, kWindowNone},
      {"challenge", 2, true, 0, 0x1000, kWindowNone},
      {"window closed, no motion", 0, false, 0, 0, kWindowNone},
  };
  EnemyObject* e = make(0x00, 0, 1, 0);
  frame();
  for (const WindowCase& c : cases) {
    player->kind = c.player_type;
    enemytest::player_window_strike(c.window_flag);
    // Assigned, not added, so the flags from the set-up or the previous row cannot affect the
    // result.
    e->kind_flags = c.kind_flags;
    g_System.state_b = c.mode_flags;
    EXPECT_EQ(enemy_strike_window_test(e), c.want) << c.name;
  }
  // The system state is global and would carry the mode bit into later tests.
  g_System.state_b = 0;
}

// The player's flags as its own action state keeps them.
TEST_F(EnemyRoutines, ThePlayersWindowAndPullFlagsComeFromItsActionState) {
  // The window needs four things together: routine 1, state 8, the armed bit set and the disarmed
  // bit clear. Rows two to four each break one of them. The pull has its own bit, and neither flag
  // stands in for the other.
  struct Case {
    const char* name;
    uint8_t routine, state;
    uint32_t act2;
    bool window, pull;
  };
  const Case cases[] = {
      {"an armed window strike", 1, 8, kAct2StrikeArmed, true, false},
      {"an armed strike already spent", 1, 8, kAct2StrikeArmed | kAct2StrikeDisarmed, false, false},
      {"armed outside the action state", 1, 0, kAct2StrikeArmed, false, false},
      {"armed while not in the main routine", 0, 8, kAct2StrikeArmed, false, false},
      {"the weapon-15 special", 1, 8, kAct2Pull, false, true},
      {"nothing", 1, 8, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    player->routine = c.routine;
    player->state = c.state;
    pl_act_flags2(player) = c.act2;
    EXPECT_EQ(enemy_player_window_flag(player), c.window);
    EXPECT_EQ(enemy_player_pull_flag(player), c.pull);
  }
  // A missing player counts as having neither flag, so callers may pass null.
  EXPECT_FALSE(enemy_player_window_flag(nullptr));
  EXPECT_FALSE(enemy_player_pull_flag(nullptr));
  pl_act_flags2(player) = 0;
  player->state = 0;
}

struct PullCase {
  const char* name;
  // Selects the distance of one pull step: row 0 moves 5, row 3 moves 2 and row 5 moves 6.
  uint8_t class_row2;
  uint32_t kind_flags;
  uint32_t hit_state;
  bool puller;
  float moved;
};

TEST_F(EnemyRoutines, PullMovesTowardThePlayerBySecondRow) {
  // Describes type 10 of class 4, the puller made below; the end row closes the table. The vector
  // stays alive for the whole loop because just its data pointer is installed.
  std::vector<ObjectDescriptor> rows4 = {objtest::test_row(4, 10), objtest::end_row()};
  obj_descriptor_install(4, rows4.data());
  const PullCase cases[] = {
      {"row 0", 0, 0, 0, true, 5.0f},     {"row 3", 3, 0, 0, true, 2.0f},
      {"row 5", 5, 0, 0, true, 6.0f},     {"not pulled", 0, kKindNotPulled, 0, true, 0.0f},
      {"thrown", 0, 0, 0x40, true, 0.0f}, {"no puller", 0, 0, 0, false, 0.0f},
  };
  for (const PullCase& c : cases) {
    EnemyObject* e = make(0x00, 0, 1, 0);
    frame(3);  // past the first frames without hits
    GameObject* puller = c.puller ? obj_create(ObjectCreateParams{4, 10, 0, 1, 0, 0, 0}) : nullptr;
    e->class_row2 = c.class_row2;
    e->kind_flags = c.kind_flags;
    e->hit_state = c.hit_state;
    // The target level, visibility and active pull are the same in all rows, so a result of zero
    // comes from the row's own condition: the kind flag, the thrown bit or the absent puller.
    e->target_level = 3;
    e->flags |= kObjVisible;
    e->position = Vec4{0, 0, 100, 1};
    enemytest::player_pull(true);
    // Called once by hand, so the distance measured is exactly one step.
    enemy_pull_step(e);
    EXPECT_NEAR(e->position.z, 100.0f - c.moved, 1e-3f) << c.name;
    // Switched off before the closing frames and the next enemy's first frames, which would
    // otherwise run with the pull active.
    enemytest::player_pull(false);
    enemy_remove(e);
    if (puller) obj_destroy(puller);
    frame(2);
  }
}

// Joins the flags of all volumes: a clear bit means no volume has it, a set bit that at least one
// does.
uint32_t volume_flags(GameObject* o) {
  uint32_t all = 0;
  for (uint32_t i = 0; i < o->hit_volume_count; ++i) all |= o->hit_volumes[i]->flags;
  return all;
}

TEST_F(EnemyRoutines, CountersAndTheVolumeFlagsTheyClear) {
  EnemyObject* e = make(0x00, 0, 1, 0);
  frame();
  ASSERT_GT(e->hit_volume_count, 0);
  // Each bit has its own reason to go: 0x100000 follows timer_vol1, 0x400000 follows timer_vol4,
  // and 0x200000 stays while hit state bit 0x20 is set.
  hit_volume_set_flags(e, 0x100000 | 0x200000 | 0x400000);
  e->hit_stop = 3;
  e->stun = 1;
  // Two frames here against one for timer 4, so after the first frame one bit is gone and the
  // other remains; the second frame clears it.
  e->timer_vol1 = 2;
  e->timer_vol4 = 1;
  e->timer_a = 1;
  e->timer_c = 5;
  e->hit_state = 0x20 | 0x2000 | 0x1;
  frame();
  EXPECT_EQ(e->hit_stop_prev, 3);
  EXPECT_EQ(e->hit_stop, 2);
  EXPECT_EQ(e->stun, 0);
  EXPECT_EQ(e->timer_a, 0);
  EXPECT_EQ(e->timer_c, 4);
  EXPECT_EQ(volume_flags(e) & 0x400000, 0u) << "timer 4 ran out";
  EXPECT_NE(volume_flags(e) & 0x100000, 0u) << "timer 1 has a frame left";
  EXPECT_EQ(e->hit_state & 0x2000, 0u);
  // No floor below: airborne.
  ASSERT_NE(e->motion_links.motion_current.get(), nullptr);
  EXPECT_EQ(e->hit_state & 1u, 1u);
  // The value used when no floor is found below, not a measured height.
  EXPECT_EQ(e->fall_height, 10000.0f);
  EXPECT_NE(volume_flags(e) & 0x200000, 0u);
  // The second frame changes two causes at once, and their effects are separate: dropping 0x20
  // releases volume bit 0x200000, and turning the floor probe off resets the airborne bit and the
  // fall height.
  e->hit_state &= ~0x20u;
  e->coll_flags = 1;  // the floor probe off
  frame();
  EXPECT_EQ(e->hit_state & 1u, 0u);
  EXPECT_EQ(e->fall_height, 0.0f);
  EXPECT_EQ(volume_flags(e) & 0x100000, 0u);
  EXPECT_EQ(volume_flags(e) & 0x200000, 0u) << "the strike bit went off";
}

// A kind frame that counts its thinks; a dormant enemy wakes nearer than 50.
int g_thinks = 0;
void think_once(GameObject*) { ++g_thinks; }
EnemyStep kThinks[1] = {think_once};
float wake_at_50(GameObject*) { return 50.0f; }
// Has a wake distance and a single think step but no state table, so thinking is all this kind can
// do.
const EnemyKindFrame kDormantFrame{nullptr, nullptr, wake_at_50, enemy_steps(kThinks), nullptr, 0};
void dormant_main(GameObject* o) { enemy_kind_main(o, kDormantFrame); }
const KindSpec kDormantKind{0x00, nullptr, dormant_main, nullptr};

struct WakeCase {
  uint8_t busy;
  float distance;
  uint8_t want_busy;
  int thinks;
};

// Busy 2 is dormant: at 49 it wakes to 0 and thinks in the same call, at 51 it stays asleep. Busy
// 0 thinks even at 500, and busy 1 does not think even at 10, so the distance matters to the
// dormant state alone.
TEST_F(EnemyRoutines, DormantEnemyWakesBelowTheWakeDistanceAndThinks) {
  const WakeCase cases[] = {
      {2, 49.0f, 0, 1}, {2, 51.0f, 2, 0}, {0, 500.0f, 0, 1}, {1, 10.0f, 1, 0}};
  for (const WakeCase& c : cases) {
    g_thinks = 0;
    EnemyObject* e = make(0x00, 0, 1, 0, kDormantKind);
    frame();
    Vec4* point = emu::console_static<Vec4>(1);
    *point = Vec4{0, 0, 0, 1};
    e->target_point = point;
    e->position = Vec4{0, 0, c.distance, 1};
    e->busy = c.busy;
    // Called directly after a first frame that ran just the set-up, so the count covers this one
    // call; the closing frames come after the checks.
    enemy_kind_main(e, kDormantFrame);
    EXPECT_EQ(e->busy, c.want_busy) << "busy " << int(c.busy) << " at " << c.distance;
    EXPECT_EQ(g_thinks, c.thinks) << "busy " << int(c.busy) << " at " << c.distance;
    enemy_remove(e);
    frame(2);
  }
}

}  // namespace
