// Stage 3's last area 0x309 and the passage 0x30A, loaded and run as the program does: the
// water hidden during events, the stage callback, the trigger hook, the wait before E309C, the
// acceptances and the events' controllers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "../a700/stage7_descriptions.h"
#include "../stage3_fixture.h"
#include "class/c_model.h"
#include "class/c_pause.h"
#include "emu/memory/console_memory.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_freeze_wait.h"
#include "game/area/ascr_stage3b.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/event/event_controllers.h"
#include "game/flow/item_inventory.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/wpc_em0a.h"
#include "game/stage/area_state.h"
#include "game/stage/water.h"

namespace {

using areatest::ObjectRow;
using areatest::TriggerRow;

// The story flags these tests raise or rely on being clear. The fixture lowers each of them before
// and after every test, so a test that raises another flag has to add it here or the flag leaks
// into the next test.
constexpr uint32_t kFlags[] = {276, 280, 286, 287, 294, 303, 3072, 3073, 3074};

class Area309 : public areatest::Stage3Area {
 protected:
  // The base fixture goes first here and last in TearDown, so clear() works on the base fixture's
  // state while it still stands.
  void SetUp() override {
    Stage3Area::SetUp();
    clear();
  }
  void TearDown() override {
    clear();
    // A test that ends in the middle of the wait for E309C leaves its freeze bit in the pause
    // source, and nothing in the next test would take it out. The actor slots are emptied below
    // for the same reason: the controller tests put actors of their own in them.
    if (pause_source(kPauseE) & kAscrFreezeWaitBit) pause_source_clear(kPauseE, kAscrFreezeWaitBit);
    for (uint32_t& slot : progress().actor_slots) slot = 0;
    Stage3Area::TearDown();
  }
  // Also called inside tests that run several cases, because flags raised for one case would
  // otherwise still hold in the next. Item 394 goes too, since acceptance D gives it and its count
  // is checked from zero.
  void clear() {
    for (uint32_t f : kFlags) flag(f, false);
    item_remove(1, 394);
  }
  // Object kinds are set before the load, since the lists checked later hold what the entry
  // placed: 0x9a belongs to 0x309, 0x80 and 0x14 to 0x30A. Setting all three lets one helper serve
  // both areas.
  void enter_area(uint16_t area = 0x309, uint8_t door = 0) {
    stage_object_set(5, 0x9a);
    stage_object_set(5, 0x80);
    stage_object_set(5, 0x14);
    enter(area, door);
    load();
    stage_models_after_load();
  }
  // Looks at the wait's own bit only, so another reason to pause in the same source does not read
  // as frozen.
  static bool frozen() { return (pause_source(kPauseE) & kAscrFreezeWaitBit) != 0; }
};

TEST_F(Area309, TheSetUpPlacesItsFiveObjectsAndSixTriggers) {
  enter_area();
  EXPECT_EQ(player_position(), (Vec4{1276, 249, 822, 1}));
  EXPECT_EQ(player_yaw(), 0xd2c);
  const std::vector<ObjectRow> objects_expected = {{5, 0x9a, 0, 0, {1430, 260, 330, 1}},
                                                   {5, 0x9a, 0, 0, {1426, 260, 416, 1}},
                                                   {5, 0x9a, 0, 0, {1354, 260, 284, 1}},
                                                   {5, 0x9a, 0, 0, {1350, 260, 1388, 1}},
                                                   {5, 0x9a, 0, 0, {1426, 260, 1344, 1}}};
  // Whole lists are compared, so the order of placement counts as well as the rows themselves.
  EXPECT_EQ(objects(), objects_expected);
  const std::vector<TriggerRow> expect = {{0, 0, 0, 0, kAccept309A},
                                          {0, 1, 0, 0, kAccept309B},
                                          {0, 2, 0, 0, kAccept309C},
                                          {0, 3, 0, 0, kAccept309D},
                                          {1, 0x203, 3, 0, kAccept309Flag3072},
                                          {1, 0x500, 0, 0, kAccept309Flag3074}};
  EXPECT_EQ(triggers(), expect);
}

TEST_F(Area309, TheWaterIsNotDrawnWhileAnEventRuns) {
  enter_area();
  WaterSurface* s = water_surface_list();
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(water_grid_ready(s)) << "the set-up lays the surface out";
  // Two frames run with the event on: the first shows the word going to 0, the second that it
  // stays there and does not flip back. One frame after the event is enough to bring it back to 1.
  event_runs(true);
  frame();
  EXPECT_EQ(s->grid.ready, 0u);
  frame();
  EXPECT_EQ(s->grid.ready, 0u);
  event_runs(false);
  frame();
  EXPECT_EQ(s->grid.ready, 1u);
}

// The word is the one the set-up gives a laid-out grid: a grid the heap had no room for is never
// made drawable.
TEST_F(Area309, ASurfaceThatWasNeverLaidOutStaysOff) {
  enter_area();
  WaterSurface* s = water_surface_list();
  ASSERT_NE(s, nullptr);
  // The laid-out grid is kept aside and put back at the end, so the blank one stands in only while
  // the frame is checked.
  const WaterGrid laid = s->grid;
  s->grid = WaterGrid{};
  event_runs(false);
  frame();
  EXPECT_EQ(s->grid.ready, 0u);
  s->grid = laid;
}

// The pass decides before the model and part do: passes 0 and 2 answer -1 even for model 0, part
// 1. Within pass 1 that pair answers 1 and the other pairs tried answer 0.
TEST_F(Area309, TheStageCallbackDrawsOnlyPart1OfTheFirstModelInPass1) {
  struct Case {
    uint32_t pass, model, part;
    int32_t answer;
  } cases[] = {{0, 0, 1, -1}, {2, 0, 1, -1}, {1, 0, 1, 1},
               {1, 0, 0, 0},  {1, 0, 2, 0},  {1, 1, 1, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(ascr_309_stage_callback(c.pass, c.model, c.part), c.answer)
        << c.pass << " " << c.model << " " << c.part;
}

// The cases fit one rule for each bit: bit 0 while 286 is clear, bit 1 while 287 is clear, bit 2
// while 276 is clear, bit 3 while 294 is set and 303 clear. With only 287 set that gives 1 + 4 =
// 5; with 286, 276, 294 and 303 set only bit 1 is left, so 2.
TEST_F(Area309, TheTriggerHookAsksForEachEventsPartByItsFlags) {
  struct Case {
    std::vector<uint32_t> flags;
    uint8_t mask;
  } cases[] = {
      {{}, 0x7},
      {{294}, 0xf},
      {{286, 287, 276}, 0x0},
      {{286, 287, 276, 294}, 0x8},
      {{286, 276, 294, 303}, 0x2},
      {{287}, 0x5},
  };
  for (const Case& c : cases) {
    clear();
    for (uint32_t f : c.flags) flag(f);
    // Zeroed before each entry so that a bit left from the case before cannot pass for one the
    // hook has just set.
    progress().mask_a = 0;
    enter_area();
    EXPECT_EQ(progress().mask_a, c.mask) << c.flags.size();
  }
}

// No area is entered, so the acceptances are called straight on the flags. The flags pile up from
// line to line: B answers 1 on 3073 alone and 0 once 287 joins it, and A is asked with both of
// those still set.
TEST_F(Area309, TheSmallAcceptancesReadTheirFlagsAndDGivesItsItem) {
  flag(3073);
  EXPECT_EQ(ascr_309_accept_b(), 1);
  flag(287);
  EXPECT_EQ(ascr_309_accept_b(), 0);
  EXPECT_EQ(ascr_309_accept_a(), 1);
  flag(286);
  EXPECT_EQ(ascr_309_accept_a(), 0);
  EXPECT_EQ(ascr_309_accept_flag3072(), 0);
  EXPECT_EQ(ascr_309_accept_flag3074(), 0);
  flag(3072);
  flag(3074);
  EXPECT_EQ(ascr_309_accept_flag3072(), 1);
  EXPECT_EQ(ascr_309_accept_flag3074(), 1);

  // D needs 294 set and 303 clear, the same pair that gives bit 3 of the trigger hook's mask. It
  // is refused first for want of 294, then because of 303, and the item count must still be zero
  // before the one call that succeeds.
  EXPECT_EQ(ascr_309_accept_d(), 0);  // 294 clear
  EXPECT_EQ(item_count(1, 394), 0);
  flag(294);
  flag(303);
  EXPECT_EQ(ascr_309_accept_d(), 0);
  flag(303, false);
  EXPECT_EQ(ascr_309_accept_d(), 1);
  EXPECT_EQ(item_count(1, 394), 1);
}

// ---- The wait before E309C.

TEST_F(Area309, E309cStartsFortyOneClearPassesAfterArmingAndAGuardPausesTheCount) {
  // With 287 set and 276 clear the first call only arms the wait and freezes the world. Of the
  // calls after it, 10 before the guard and 30 after it answer 0, and the next one, the 41st,
  // answers 1 and thaws. The 100 calls made while the guard exists count for nothing.
  flag(287);
  enter_area();
  EXPECT_EQ(ascr_309_accept_c(), 0);  // arms
  EXPECT_TRUE(frozen());
  for (int i = 0; i < 10; ++i) ASSERT_EQ(ascr_309_accept_c(), 0);
  GameObject* guard = obj_create(ObjectCreateParams{2, 10, 0, 1, 0, 0, 0});
  ASSERT_NE(guard, nullptr);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(ascr_309_accept_c(), 0);
  obj_destroy(guard);
  // No frame runs in this test, so the removal of marked objects is called by hand to get the
  // guard out before the count goes on.
  obj_remove_marked_all();
  for (int i = 0; i < 30; ++i) ASSERT_EQ(ascr_309_accept_c(), 0) << i;
  EXPECT_TRUE(frozen());
  EXPECT_EQ(ascr_309_accept_c(), 1);
  EXPECT_FALSE(frozen());
}

TEST_F(Area309, E309cNeverArmsBeforeE309bOrAfterItself) {
  for (auto [f287, f276] : {std::pair{false, false}, {true, true}}) {
    clear();
    flag(287, f287);
    flag(276, f276);
    enter_area();
    // An armed wait would answer 1 on its 42nd call, the arming one included, so 50 calls are
    // enough to show that it was never armed.
    for (int i = 0; i < 50; ++i) ASSERT_EQ(ascr_309_accept_c(), 0);
    EXPECT_FALSE(frozen());
  }
}

// Leaving mid-count must not keep the world frozen, nor start the next visit mid-count.
TEST_F(Area309, EnteringAgainMidCountThawsTheWorldAndCountsAfresh) {
  flag(287);
  enter_area();
  // One call arms and 19 count. Had that count lived through the second entry, the wait would end
  // 22 calls later; the full 1 + 40 + 1 calls below show that it starts from nothing.
  for (int i = 0; i < 20; ++i) ascr_309_accept_c();
  ASSERT_TRUE(frozen());
  enter_area();
  EXPECT_FALSE(frozen());
  EXPECT_EQ(ascr_309_accept_c(), 0);  // arms afresh
  for (int i = 0; i < 40; ++i) ASSERT_EQ(ascr_309_accept_c(), 0);
  EXPECT_EQ(ascr_309_accept_c(), 1);
}

// ---- The events' controllers.

// A second part of `kind` on the actor, in its child slot 1, with a model of one part.
Model* second_part(GameObject* actor, uint8_t kind) {
  // Part, model and model part lie one after another in a single block. It comes from console
  // memory because model->parts holds a console address, which to_addr has to be able to form. The
  // memset leaves every field not filled in below at zero.
  const uint32_t bytes = sizeof(PartObject) + sizeof(Model) + sizeof(ModelPart);
  auto* block = static_cast<uint8_t*>(emu::console_static_bytes(bytes, 16));
  std::memset(block, 0, bytes);
  auto* part = reinterpret_cast<PartObject*>(block);
  auto* model = reinterpret_cast<Model*>(block + sizeof(PartObject));
  part->alive = 1;
  part->class_id = 4;
  part->kind = kind;
  part->model = model;
  model->part_count = 1;
  model->parts = emu::to_addr(block + sizeof(PartObject) + sizeof(Model));
  actor->children[1] = part;
  return model;
}

TEST_F(Area309, TheFightersWeaponModelsAndTimerChangeOnTheirExactFrames) {
  enter_area();
  const areatest::EventActorWithPart fighter = areatest::event_actor_with_part(3, 2, 9, 196, 1);
  Model* sheath = second_part(fighter.actor, 197);
  // The sheath starts hidden and the weapon shown, so frame 2903 is seen to swap the two: the
  // weapon goes and the sheath appears in the same call.
  sheath->flags = kModelFlagHidden;
  ControllerState s{1, 0, 0};
  // Sets the event's frame and runs the controller once. Most changes below are tried on the frame
  // before and then on their own frame, which pins them to the exact number.
  auto at = [&](uint16_t f) {
    progress().event_frame = f;
    E309A_TEODRIMS_WEP_CTRL(&s);
  };
  at(2902);
  EXPECT_EQ(fighter.model->flags & kModelFlagHidden, 0u);
  at(2903);
  EXPECT_NE(fighter.model->flags & kModelFlagHidden, 0u);
  EXPECT_EQ(sheath->flags & kModelFlagHidden, 0u);
  // The sheath is the fighter's segmented weapon, whose extension the controller starts: its
  // record gets the counters its kind keeps.
  auto* segments = static_cast<PartObject*>(fighter.actor->children[1].get());
  ASSERT_EQ(segments->kind, 197);
  // The work record also has to be in console memory, since extra_work is a console pointer. It is
  // zeroed first so that the 5 in both timers can only come from frame 4212.
  auto* timers = emu::console_static<SegmentWork>(1);
  *timers = SegmentWork{};
  segments->extra_work = emu::cptr<uint8_t>(emu::to_addr(timers));
  at(4211);
  EXPECT_EQ(segments->sub_state, 0);
  at(4212);
  EXPECT_EQ(segments->sub_state, 1) << "one segment after another";
  EXPECT_EQ(timers->timer0, 5);
  EXPECT_EQ(timers->timer1, 5);
  at(4249);
  EXPECT_NE(fighter.model->flags & kModelFlagHidden, 0u);
  at(4250);
  EXPECT_EQ(fighter.model->flags & kModelFlagHidden, 0u);
  // The weapon has been in view since frame 4250, so it is hidden by hand here; otherwise the
  // check after 4494 would hold even if that frame did nothing.
  fighter.model->flags |= kModelFlagHidden;
  at(4494);
  EXPECT_EQ(fighter.model->flags & kModelFlagHidden, 0u);
  EXPECT_EQ(segments->sub_state, 2) << "every segment at once";
  EXPECT_EQ(timers->timer0, 0);
}

TEST_F(Area309, SkippingTheFightLeavesTheWeaponModelsAsTheyAre) {
  enter_area();
  const areatest::EventActorWithPart fighter = areatest::event_actor_with_part(3, 2, 9, 196, 1);
  PartObject* segments = part_create(fighter.actor, 0xc5, 0, 1, 0, 0, 0);
  ASSERT_NE(segments, nullptr);
  segments->sub_state = 0;
  ControllerState s{1, 0, 0};
  progress().script_status = 3;
  // The frames that change the models and the segments in a normal run. With run state 3 the same
  // frames must touch neither.
  for (uint16_t f : {uint16_t(2903), uint16_t(4212), uint16_t(4494)}) {
    progress().event_frame = f;
    E309A_TEODRIMS_WEP_CTRL(&s);
  }
  EXPECT_EQ(fighter.model->flags & kModelFlagHidden, 0u);
  EXPECT_EQ(segments->sub_state, 0);
  // Without the actor the timer is not set at all.
  progress().script_status = 1;
  // The run state is back to 1 by now, so the empty slot is the only thing left that can hold the
  // change at frame 4212 back.
  progress().actor_slots[3] = 0;
  progress().event_frame = 4212;
  E309A_TEODRIMS_WEP_CTRL(&s);
  EXPECT_EQ(segments->sub_state, 0);
}

TEST_F(Area309, TheGuardHidesItsWeaponOnFrame2AndTheControllerEndsAt4494) {
  enter_area();
  const areatest::EventActorWithPart guard = areatest::event_actor_with_part(5, 3, 6, 188, 2);
  // Here the hiding is done on a part's flags and not on the whole model's, so both parts start
  // visible and only part 0 may change while part 1 stays in view.
  guard.parts[0].flags = guard.parts[1].flags = 0;
  ControllerState s{1, 0, 0};
  progress().event_frame = 1;
  E309A_OSKELDA_WEP_CTRL(&s);
  EXPECT_EQ(guard.parts[0].flags & kPartHidden, 0u);
  progress().event_frame = 2;
  E309A_OSKELDA_WEP_CTRL(&s);
  EXPECT_NE(guard.parts[0].flags & kPartHidden, 0u);
  EXPECT_EQ(guard.parts[1].flags & kPartHidden, 0u);
  progress().event_frame = 4493;
  E309A_OSKELDA_WEP_CTRL(&s);
  EXPECT_EQ(s.active, 1);
  progress().event_frame = 4494;
  E309A_OSKELDA_WEP_CTRL(&s);
  EXPECT_EQ(s.active, 0);
}

TEST_F(Area309, TheFallsBurstRunsAlsoWhenSkippedButNeedsItsActor) {
  enter_area();
  ControllerState s{1, 0, 0};
  progress().script_status = 3;
  // Frame 300 is past both steps, yet with slot 1 empty the step stays at 0. Once the actor is
  // there the frame is taken back to 251, and the steps come at 252 and 258 although the run state
  // still says skipped.
  progress().event_frame = 300;
  E309B_TEODRIMS_DOWN(&s);
  EXPECT_EQ(s.step, 0);  // slot 1 empty
  areatest::event_actor_with_part(1, 2, 9, 1, 1);
  progress().event_frame = 251;
  E309B_TEODRIMS_DOWN(&s);
  EXPECT_EQ(s.step, 0);
  progress().event_frame = 252;
  E309B_TEODRIMS_DOWN(&s);
  EXPECT_EQ(s.step, 1);
  progress().event_frame = 258;
  E309B_TEODRIMS_DOWN(&s);
  EXPECT_EQ(s.step, 2);
}

TEST_F(Area309, E309csBurstStandsAtTheActorsModelPositionWithItsParameters) {
  // The effect's id ends in its entry and bank: entry 2 of bank 0x30 makes the low half 0x0230 of
  // 0x181f0230. The other tests pair their data and ids the same way.
  effect_data(0x30, 0x02);
  enter_area();
  const areatest::EventActorWithPart fallen = areatest::event_actor_with_part(1, 2, 9, 1, 1);
  Model model{};
  // Row 3 of the root matrix holds the translation, so this is the point where the burst has to
  // stand.
  model.root.row[3] = Vec4{11, 22, 33, 1};
  fallen.actor->model = emu::console_static<Model>(1);
  *fallen.actor->model.get() = model;
  ControllerState s{1, 0, 0};
  progress().event_frame = 1700;
  E309C_EFFECT_CONTROL(&s);
  EXPECT_EQ(effect_count(0x181f0230), 0u);
  progress().event_frame = 1701;
  E309C_EFFECT_CONTROL(&s);
  // The second call on the same frame must not make a second burst; the count below is exactly
  // one.
  E309C_EFFECT_CONTROL(&s);
  ASSERT_EQ(effect_count(0x181f0230), 1u);
  const EffectInstance* e = g_EffectManager.active_head.get();
  while (e && e->id != 0x181f0230u) e = e->next.get();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->position, (Vec4{11, 22, 33, 1}));
  uint16_t halves[5];
  float f;
  // The parameters are raw bytes, so they are copied out and not read through a cast pointer: five
  // 16-bit values from byte 0 and a float at byte 12.
  std::memcpy(halves, e->parameters, sizeof halves);
  std::memcpy(&f, e->parameters + 12, 4);
  EXPECT_EQ(std::vector<uint16_t>(halves, halves + 5), (std::vector<uint16_t>{30, 50, 20, 30, 10}));
  EXPECT_EQ(f, 18.0f);
}

TEST_F(Area309, E309asTrailsWaitForTheBladeAndCarryTheirOwnValues) {
  effect_data(0x03, 0x00);
  enter_area();
  ControllerState s{1, 0, 0};
  progress().event_frame = 2924;
  E309A_EFFECT_CONTROL(&s);
  EXPECT_EQ(s.step, 1);
  progress().event_frame = 4220;
  // Step 1 waits for the actor without being used up: the same frame 4220 does nothing while slot
  // 3 is empty and makes both trails as soon as the fighter is there.
  E309A_EFFECT_CONTROL(&s);
  EXPECT_EQ(s.step, 1);  // no actor in slot 3: it waits
  const areatest::EventActorWithPart fighter = areatest::event_actor_with_part(3, 2, 9, 196, 1);
  E309A_EFFECT_CONTROL(&s);
  EXPECT_EQ(s.step, 2);
  ASSERT_EQ(effect_count(0x161f0003), 2u);
  std::vector<float> ends;
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get()) {
    if (e->id != 0x161f0003u) continue;
    EXPECT_EQ(e->owner2.get(), fighter.part);
    const areatest::TrailValues v = areatest::trail_values(e);
    EXPECT_EQ(
        v, (areatest::TrailValues{0x403050, 288, -40, {0, 1, 0, 1}, 4.0f, 3.0f, 45, 32, nullptr}));
    // The expected values above carry a null rows pointer, so the comparison can only hold by
    // leaving rows out. They are checked here: both trails share the first row and differ in the z
    // of the second.
    ASSERT_NE(v.rows, nullptr);
    EXPECT_EQ(v.rows[0], (Vec4{0, 0, -50, 1}));
    ends.push_back(v.rows[1].z);
  }
  // Sorted so that the test does not depend on the order in which the two trails stand in the
  // active list.
  std::sort(ends.begin(), ends.end());
  EXPECT_EQ(ends, (std::vector<float>{-120, 90}));
}

TEST_F(Area309, E309asTrailStepMovesOnEvenWhenTheTrailsAreRefused) {
  effect_data(0x03, 0x00);
  enter_area();
  areatest::event_actor_with_part(3, 2, 9, 196, 1);
  // Every instance of the pool taken: both trails are refused.
  uint32_t taken = 0;
  while (effect_create(0x161f0003, 2)) ++taken;
  // Without at least one instance made, an unchanged count would prove nothing about refusal.
  ASSERT_GT(taken, 0u);
  ControllerState s{1, 1, 0};
  progress().event_frame = 4220;
  E309A_EFFECT_CONTROL(&s);
  EXPECT_EQ(s.step, 2);
  EXPECT_EQ(effect_count(0x161f0003), taken);
  // The fillers were made in category 2, so ending that category gives the pool back.
  effect_end_category(2);
}

// ---- Area 0x30A.

TEST_F(Area309, ThePassageOpensEnemySet1WheneverFlag3072Holds) {
  for (uint8_t door : {uint8_t(0), uint8_t(1)}) {
    enter_area(0x30a, door);
    EXPECT_EQ(player_position(), door ? (Vec4{7350, 294, 2200, 1}) : (Vec4{3900, 200, 1500, 1}));
  }
  const std::vector<ObjectRow> objects_expected = {{5, 0x80, 0, 0, {6662, 356, 1546, 1}},
                                                   {5, 0x80, 0, 0, {5010, 209, 1203, 1}},
                                                   {5, 0x14, 0, 0, {6317, 454, 861, 1}}};
  EXPECT_EQ(objects(), objects_expected);
  const std::vector<TriggerRow> expect = {{1, 0x301, 1, 1, 0},
                                          {1, 0x302, 0, 2, 0},
                                          {13, 0, 0, 3, 0},
                                          {13, 1, 0, 4, 0},
                                          {13, 1, 0, 6, 0}};
  EXPECT_EQ(triggers(), expect);
  // Forced to 0 so that only the frames run here can change it: one with flag 3072 clear leaves
  // it, the next with the flag set makes it 1.
  g_AreaState.emset = 0;
  frame();
  EXPECT_EQ(g_AreaState.emset, 0);
  flag(3072);
  frame();
  EXPECT_EQ(g_AreaState.emset, 1);
}

// E309A opens with the area's first four described effects, all on frame 2924 and not before;
// skipped, it makes none.
TEST_F(Area309, E309asOpeningEffectsAreTheFirstFourDescriptionsOnFrame2924) {
  effect_data(9, 3);
  enter_area();
  // Eight descriptions are laid out, more than the event uses. The x of each effect tells which
  // description it came from, so finding 0 to 3 shows that the first four were taken and no
  // others.
  areatest::area_descriptions(8);
  auto made = [] {
    std::vector<float> xs;
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      if (((e->id >> 16) & 0xff) == 3 && (e->id & 0xffff) == 0x0309 &&
          !(e->flags & kEffectKillAfter))
        xs.push_back(e->position.x);
    std::sort(xs.begin(), xs.end());
    return xs;
  };
  // Run state 0 is the normal run and 3 the skipped one. What the first pass made is ended before
  // the second, and in the skip the step has to stay at 0 as well.
  for (uint8_t status : {0, 3}) {
    SCOPED_TRACE(int(status));
    effect_end_category(~0u);
    progress().script_status = status;
    ControllerState s{1, 0, 0};
    progress().event_frame = 2923;
    E309A_EFFECT_CONTROL(&s);
    EXPECT_EQ(s.step, 0);
    EXPECT_TRUE(made().empty());
    progress().event_frame = 2924;
    E309A_EFFECT_CONTROL(&s);
    EXPECT_EQ(s.step, status == 3 ? 0 : 1);
    EXPECT_EQ(made(), status == 3 ? std::vector<float>{} : (std::vector<float>{0, 1, 2, 3}));
  }
  progress().script_status = 0;
}

}  // namespace
