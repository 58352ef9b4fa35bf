// Stage 9's rooms 0x911-0x914: the last event's frozen wait and the effect controllers of 0x911,
// the companion-gated exits of 0x913 and 0x914 and 0x914's raised floor.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "class/c_model.h"
#include "class/c_pause.h"
#include "game/area/ascr_stage9b.h"
#include "game/effect/effect_core.h"
#include "game/event/event_controllers.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/record/game_record.h"
#include "game/special/em17_fx.h"
#include "stage9_fixture.h"

namespace {

// The same mask serves two words: frozen() reads it in state word B, and TearDown() clears it in
// pause source kPauseE.
constexpr uint32_t kFreeze = 0x40000000;

// Tests here enter a room, load it, and then either call its accept functions directly or switch
// on an event controller. A controller is driven by writing script_status and event_frame into the
// progress record and calling controllers_run(), so a test can jump straight to the frame on
// either side of a threshold.
class Rooms911 : public areatest::Stage9Area {
 protected:
  // Each flag that the tests below set or clear is in this list, so a test that touches a further
  // flag should add its number here.
  Rooms911()
      : Stage9Area({349, 352, 353, 354, 355, 356, 357, 521, 755, 756, 767, 3072, 3073, 3074, 3079,
                    3080, 3181}) {}
  // A failed ASSERT leaves a test in the middle of the count with the world still frozen, and the
  // hidden categories are a global mask. Both are undone here so that neither reaches the next
  // test.
  void TearDown() override {
    if (pause_source(kPauseE) & kFreeze) pause_source_clear(kPauseE, kFreeze);
    g_EffectManager.hidden_categories = 0;
    Stage9Area::TearDown();
  }
  static bool frozen() { return (state_word_b() & kFreeze) != 0; }
  // Compares the whole category word, so effects of category 2 are not counted under 0x10000002.
  static uint32_t effects_of_category(uint32_t category) {
    uint32_t n = 0;
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      n += e->category == category;
    return n;
  }
  // The companion at (dx, 0, dz) from the player.
  static GameObject* companion(float dx, float dz) {
    GameObject* c = obj_create(ObjectCreateParams{1, 5, 0, 1, 0, 0, 0});
    if (!c) return nullptr;
    const Vec4& p = game_player().position;
    // The companion keeps the player's height, so its distance is the length of (dx, dz) alone.
    c->position = Vec4{p.x + dx, p.y, p.z + dz, 1};
    return c;
  }
  // 0x911 entered and its first effect controller run once in event frame 1 with the status.
  ProgressRecord& first_controller_frame(uint8_t status) {
    effect_data(9, 1);
    enter(0x911);
    load();
    evop_controller_on(0);
    // This is a reference to the live record. The caller moves event_frame on through it and runs
    // the controllers again.
    ProgressRecord& p = progress();
    p.script_status = status;
    p.event_frame = 1;
    controllers_run();
    return p;
  }
  // Sets up the three conditions of the last event's wait: flags 356 and 3079 set and the effect
  // accumulator at zero.
  static void event_4_ready() {
    for (uint32_t f : {356u, 3079u}) game_flag_set(f);
    g_EffectManager.work.accumulator = 0;
  }
};

TEST_F(Rooms911, LastEventStartsOnThe62ndPassWithTheWorldFrozenUntilThen) {
  enter(0x911);
  load();
  event_4_ready();
  // The freeze must be there from the first pass, not only near the end of the count.
  for (int pass = 1; pass <= 61; ++pass) {
    ASSERT_EQ(ascr_911_accept_e4(), 0) << pass;
    ASSERT_TRUE(frozen()) << pass;
  }
  EXPECT_EQ(ascr_911_accept_e4(), 1);
  EXPECT_FALSE(frozen());
}

// The 20 lapsed passes sit between 31 counted ones and the remaining 31. Had the lapse reset the
// count, the final call would still return 0; had the lapsed passes counted, the event would start
// early, at pass 42 of the last loop (31 + 20 + 11 = 62).
TEST_F(Rooms911, LapsingFlagsKeepTheLatchAndTheCountResumes) {
  enter(0x911);
  load();
  // This call comes before the conditions hold and must not count, or the event would start one
  // pass early.
  EXPECT_EQ(ascr_911_accept_e4(), 0);
  EXPECT_FALSE(frozen());  // nothing holds yet: no freeze
  event_4_ready();
  for (int pass = 1; pass <= 31; ++pass) ASSERT_EQ(ascr_911_accept_e4(), 0) << pass;
  // The effects stir again for a while: no pass counts, the world stays frozen.
  g_EffectManager.work.accumulator = 1;
  for (int pass = 0; pass < 20; ++pass) {
    ASSERT_EQ(ascr_911_accept_e4(), 0);
    ASSERT_TRUE(frozen());
  }
  g_EffectManager.work.accumulator = 0;
  for (int pass = 32; pass <= 61; ++pass) ASSERT_EQ(ascr_911_accept_e4(), 0) << pass;
  EXPECT_EQ(ascr_911_accept_e4(), 1);
  EXPECT_FALSE(frozen());
}

TEST_F(Rooms911, FirstEffectControllerMakesItsEffectsHiddenAndShowsThemAt971) {
  ProgressRecord& p = first_controller_frame(1);
  EXPECT_EQ(effects_of_category(0x10000002), 63u);
  // 0x10000000 is the high bit of the effects' category 0x10000002, so hiding works on that bit
  // and not on the full category value.
  EXPECT_NE(g_EffectManager.hidden_categories & 0x10000000, 0u);
  p.event_frame = 970;
  controllers_run();
  EXPECT_NE(g_EffectManager.hidden_categories & 0x10000000, 0u);
  p.event_frame = 971;
  controllers_run();
  EXPECT_EQ(g_EffectManager.hidden_categories & 0x10000000, 0u);
}

// The status is already 3 in the first call, so the controller must neither make the 63 effects
// nor set their hidden bit.
TEST_F(Rooms911, SkippingBeforeTheFirstEffectStepMakesNone) {
  first_controller_frame(3);
  EXPECT_EQ(effects_of_category(0x10000002), 0u);
  EXPECT_EQ(g_EffectManager.hidden_categories & 0x10000000, 0u);
}

TEST_F(Rooms911, LastOrbRisesFromSlot3sModelRootWithItsPhases) {
  effect_data(48, 3);
  enter(0x911);
  load();
  const areatest::EventActorWithPart a = areatest::event_actor_with_part(3, 2, 0x18, 0x24, 1);
  a.actor->model = a.model;
  // Row 3 of the root matrix holds its translation. Three different values make a swapped axis
  // show up in the position checks below.
  a.model->root.row[3] = Vec4{120, 340, 560, 1};
  evop_controller_on(4);
  ProgressRecord& p = progress();
  p.script_status = 1;
  p.event_frame = 3744;
  controllers_run();
  constexpr uint32_t kOrb = 0x181f0330;
  EXPECT_EQ(effect_count(kOrb), 0u);
  p.event_frame = 3745;
  // The controllers run twice in the same event frame, and the count of one below shows that the
  // repeat makes no second orb.
  controllers_run();
  controllers_run();
  ASSERT_EQ(effect_count(kOrb), 1u);
  const EffectInstance* e = first_effect(kOrb);
  EXPECT_EQ(e->category, 2u);
  EXPECT_EQ(e->owner.get(), nullptr);
  EXPECT_FLOAT_EQ(e->position.x, 120);
  EXPECT_FLOAT_EQ(e->position.y, 340);
  EXPECT_FLOAT_EQ(e->position.z, 560);
  // The five phases are 16-bit values at the start of the parameters and the radius is a float at
  // offset 12. Copying them out with memcpy avoids aliasing and alignment trouble.
  int16_t phases[5];
  float radius;
  std::memcpy(phases, e->parameters, sizeof phases);
  std::memcpy(&radius, e->parameters + 12, sizeof radius);
  EXPECT_EQ(std::vector<int16_t>(phases, phases + 5), (std::vector<int16_t>{30, 40, 20, 30, 10}));
  EXPECT_FLOAT_EQ(radius, 18.0f);
}

// Flag 756 suppresses the front mark and flag 755 the rear one, independently: with 756 alone set,
// the counts are 0 and 1.
TEST_F(Rooms911, EnemyIsMarkedOnceUnlessItsMarksAreDone) {
  struct Case {
    bool a_done, b_done;
    uint32_t a1, b23;
  } cases[] = {{false, false, 1, 1}, {true, false, 0, 1}, {false, true, 1, 0}};
  for (const Case& c : cases) {
    flag(756, c.a_done);
    flag(755, c.b_done);
    // The previous round leaves 767 and 3080 set, so both are cleared before the room is entered
    // again.
    flag(3080, false);
    flag(767, false);
    for (uint8_t bank : {2, 5, 22}) effect_data(bank, 0);  // the enemy's effect sets'
    enter(0x911);
    load();
    GameObject* enemy = obj_create(ObjectCreateParams{2, 0x18, 0, 1, 0, 0, 0});
    ASSERT_NE(enemy, nullptr);
    constexpr uint32_t kFrontMark = em17fx_id(2, 1), kRearMark = em17fx_id(5, 23);
    frame();
    EXPECT_EQ(effect_count(kFrontMark) + effect_count(kRearMark), 0u);  // step 1 waits for 767
    flag(767);
    // Three frames run, yet each mark is expected once at most. Flag 3080 ends up set even when
    // one of the marks was left out.
    frame(3);
    EXPECT_EQ(effect_count(kFrontMark), c.a1) << c.a_done << c.b_done;
    EXPECT_EQ(effect_count(kRearMark), c.b23) << c.a_done << c.b_done;
    EXPECT_TRUE(game_flag_test(3080));
  }
}

// The mode needs all three conditions: event letter 4, a running event and a frame above 3600.
// Each of the last three cases breaks just one of them.
TEST_F(Rooms911, LastEventPastFrame3600KeepsTheInEventModeUntilTheWayOut) {
  struct Case {
    uint8_t letter;
    uint16_t frame;
    bool runs, mode;
  } cases[] = {{4, 3601, true, true},
               {4, 3600, true, false},
               {3, 3700, true, false},
               {4, 3700, false, false}};
  for (const Case& c : cases) {
    enter(0x911);
    load();
    // The mode bits are cleared first, so finding them set afterwards is the work of this one
    // frame.
    state_word_a() &= ~kSAModes1314;
    ProgressRecord& p = progress();
    // C++ accepts an assignment as the last operand of ?:, so this sets the bit or clears it.
    c.runs ? state_word_a() |= kSAEventRuns : state_word_a() &= ~kSAEventRuns;
    p.event_letter = c.letter;
    p.event_frame = c.frame;
    frame();
    EXPECT_EQ((state_word_a() & kSAModes1314) != 0, c.mode) << int(c.letter) << " " << c.frame;
  }
  EXPECT_EQ(ascr_911_accept_exit_out(), 0);
  flag(3074);
  // The last case left the mode clear, so it is set by hand to show that the accepted exit removes
  // it.
  state_word_a() |= kSAModes1314;
  EXPECT_EQ(ascr_911_accept_exit_out(), 1);
  EXPECT_EQ(state_word_a() & kSAModes1314, 0u);
}

TEST_F(Rooms911, EventEnemyOf912IsPlacedAt140AndItsControllerStopsAt497) {
  enter(0x912);
  load();
  const areatest::EventActorWithPart a = areatest::event_actor_with_part(4, 2, 0x31, 0x24, 1);
  a.actor->model = a.model;
  a.actor->position = Vec4{10, 20, 30, 1};
  a.model->flags = 0x9;
  evop_controller_on(0);
  ProgressRecord& p = progress();
  p.script_status = 1;
  p.event_frame = 139;
  controllers_run();
  // The test writes only position, so the 10 found in prev_position was carried over from it and
  // the actor has not been placed yet.
  EXPECT_FLOAT_EQ(a.actor->prev_position.x, 10);
  p.event_frame = 140;
  controllers_run();
  EXPECT_FLOAT_EQ(a.actor->position.x, 1642.42f);
  EXPECT_FLOAT_EQ(a.actor->position.y, 1180.37f);
  EXPECT_FLOAT_EQ(a.actor->position.z, 1500.87f);
  // The angle is hexadecimal, 864 in decimal, and not 360 degrees.
  EXPECT_EQ(a.actor->angles.y, 0x360);
  EXPECT_EQ(a.actor->parameter, 1);
  EXPECT_EQ(a.model->flags & 0x9, 0x9u);  // still hidden
  p.event_frame = 200;
  controllers_run();
  // Only frames 140 and 200 are sampled, so the test does not pin the exact frame at which the
  // model appears.
  EXPECT_EQ(a.model->flags & 0x9, 0u);
  p.event_frame = 497;
  controllers_run();
  // The controller switched on as number 0 has cleared its own active mark in the progress record.
  EXPECT_EQ(p.controllers[0].active, 0);
}

TEST_F(Rooms911, CompanionGatesTheExitsOfCharacter2Only) {
  struct Case {
    uint16_t area;
    uint8_t character;
    // A negative distance means that no companion is created.
    float distance;
    int32_t passes;
  } cases[] = {
      {0x913, 2, 499, 1}, {0x913, 2, 500, 0}, {0x914, 2, 499, 1},
      {0x914, 2, 500, 0}, {0x913, 0, 500, 1}, {0x913, 0, -1, 1},
  };
  for (const Case& c : cases) {
    character(c.character);
    enter(c.area);
    load();
    if (c.distance >= 0) {
      // The factors 0.6 and 0.8 form a 3-4-5 triangle: 500 becomes (300, 400), whose length is 500
      // again.
      ASSERT_NE(companion(c.distance * 0.6f, c.distance * 0.8f), nullptr);
    }
    EXPECT_EQ(ascr_91x_accept_companion_gate(), c.passes)
        << std::hex << c.area << " character " << int(c.character) << " at " << c.distance;
    // The away check ignores the character and is true without a companion or from 500 on. For
    // character 0 at 500 both functions therefore return 1.
    EXPECT_EQ(ascr_91x_accept_companion_away(), c.distance < 0 || c.distance >= 500 ? 1 : 0);
  }
  // Character 2 without any companion: no way out.
  character(2);
  enter(0x913);
  load();
  EXPECT_EQ(ascr_91x_accept_companion_gate(), 0);
}

TEST_F(Rooms911, Room914sFloorGroupsFollowFlag521) {
  character(0);
  for (bool raised : {false, true}) {
    // The flag is set before the room is entered, so the set-up already sees it. Groups 1 and 2
    // swap in both model slots, and the exit to 0x915 opens only with the floor raised.
    flag(521, raised);
    stage_models();
    enter(0x914, 1);
    load();
    for (uint32_t slot = 0; slot < 2; ++slot) {
      EXPECT_EQ(stage_group_shown(slot, 1), raised) << raised << " slot " << slot;
      EXPECT_EQ(stage_group_shown(slot, 2), !raised) << raised << " slot " << slot;
    }
    EXPECT_EQ(ascr_914_accept_exit915(), raised ? 1 : 0);
  }
}

// The floor tiles, four of each of three kinds, the raised floor and the room's props.
TEST_F(Rooms911, Room914PlacesItsObjects) {
  stage_object_set(5, 0x14);
  for (uint8_t sub = 0; sub < 4; ++sub)
    for (uint8_t kind : {0x4b, 0x4a, 0x4c}) stage_object_set(6, kind, sub);
  for (uint8_t kind : {0x4d, 0xb6}) stage_object_set(6, kind);
  stage_object_set(5, 0xeb);
  enter(0x914);
  load();
  // The vectors are compared in order, so the rows must stand in the order in which objects()
  // reports them.
  std::vector<areatest::ObjectRow> want = {{5, 0x14, 0, 0, {4500, 637, 3100, 1}}};
  const float z[3] = {2000, 2100, 2200};
  const uint8_t kinds[3] = {0x4b, 0x4a, 0x4c};
  // Tiles are listed by kind and then by sub, 100 apart in x, with one z per kind: kind 0x4a with
  // sub 2 stands at (3200, 830, 2100).
  for (uint32_t k = 0; k < 3; ++k)
    for (uint8_t sub = 0; sub < 4; ++sub)
      want.push_back({6, kinds[k], sub, 0, {3000.0f + 100 * sub, 830, z[k], 1}});
  want.push_back({6, 0x4d, 0, 0, {2500, 1000, 1500, 1}});
  want.push_back({6, 0xb6, 0, 0, {2200, 1528, 1100, 1}});
  want.push_back({5, 0xeb, 0, 0, {1600, 1637, 400, 1}});
  EXPECT_EQ(objects(), want);
}

}  // namespace
