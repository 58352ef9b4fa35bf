// Area 0x110: which final event may start, both ending in the ending, the turning group and the
// pool's drawing passes during the event.
#include <gtest/gtest.h>

#include "area_harness.h"
#include "ascr_fixtures.h"
#include "game/effect/effect_services.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_110.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/record/game_record.h"
#include "game/stage/water.h"
#include "sdk/vu0_math.h"

namespace {

using areatest::AreaHarness;
using areatest::TriggerRow;

// Both event flags are cleared first, since a set 381 alone would keep E110A from being accepted.
// The script status and the event-runs bit are global state that the tests change directly, so
// they are put back before the harness tears down.
class Area110 : public AreaHarness {
 protected:
  void SetUp() override {
    AreaHarness::SetUp();
    flag(380, false);
    flag(381, false);
    character(0);
  }
  void TearDown() override {
    progress().script_status = 0;
    state_word_a() &= ~kSAEventRuns;
    AreaHarness::TearDown();
  }
};

TEST_F(Area110, AllEightItemsOpenOnlyE110bAndOneMissingOnlyE110a) {
  enter(0x110);
  load();
  for (int32_t k = 1; k <= 8; ++k) item_add(0, k, 1);
  // Both trigger rows are installed whatever the player holds; the choice between the events is
  // left to the two accept functions.
  EXPECT_EQ(triggers(), (std::vector<TriggerRow>{{0, 0, 0, 0, kAccept110E110a},
                                                 {0, 1, 0, 0, kAccept110E110b}}));
  EXPECT_FALSE(ascr_110_accept_e110a());
  EXPECT_TRUE(ascr_110_accept_e110b());
  // One missing item out of the eight is enough to swap the answers.
  item_remove(0, 5);
  EXPECT_TRUE(ascr_110_accept_e110a());
  EXPECT_FALSE(ascr_110_accept_e110b());
  flag(381);  // E110A seen
  EXPECT_FALSE(ascr_110_accept_e110a());
}

TEST_F(Area110, EveryFinalControllerEndsInTheEndingWhenTheEventIsOver) {
  enter(0x110);
  load();
  struct Case {
    void (*controller)(ControllerState*);
    uint8_t status;
  } cases[] = {{E110A_CONTROL, 3}, {E110A_CONTROL, 4}, {UNIT_CONTROL, 3},
               {UNIT_CONTROL, 4},  {GO_TO_ENDING, 1}};
  for (const Case& c : cases) {
    // The record is put back for every case, or the ending requested by one controller would let
    // the next one pass.
    GameRecord& r = game_record();
    r.state = kGameStateInArea;
    r.ending_requested = 0;
    progress().event_frame = 100;
    progress().script_status = c.status;
    ControllerState s{1, 0, 0};
    c.controller(&s);
    EXPECT_EQ(r.ending_requested, 1) << int(c.status);
    EXPECT_EQ(r.state, kGameStateEnd) << int(c.status);
  }
  // While the event runs, E110A leaves the game where it is.
  GameRecord& r = game_record();
  r.state = kGameStateInArea;
  r.ending_requested = 0;
  // The event frame is still 100 from the loop, so the status alone makes the difference here.
  progress().script_status = 1;
  ControllerState s{1, 0, 0};
  E110A_CONTROL(&s);
  EXPECT_EQ(r.state, kGameStateInArea);
  EXPECT_EQ(r.ending_requested, 0);
}

// The axis stands at x = z = 2500, and the group starts half a turn round: at counter 0, a point
// at x = 3500 goes to 1500. Height is kept. A quarter turn's error of 0.024 would grow to about
// 0.1 over a whole turn, more than the 0.01 allowed at 65536, so the counter has to be cut to its
// low 16 bits before it becomes an angle. 0xffff0000 then also counts as 0.
TEST(Area110Turn, TheGroupTurnsAboutItsAxisAndRepeatsEvery65536Frames) {
  // The rate is a shade above a turn per 65536 frames: a quarter turn is off by 0.024 at 1000.
  struct Case {
    uint32_t counter;
    Vec4 in, out;
    float within;
  } cases[] = {
      {0, {3500, 0, 2500, 1}, {1500, 0, 2500, 1}, 0.01f},
      {0, {2500, 0, 2500, 1}, {2500, 0, 2500, 1}, 0.01f},
      {16384, {3500, 0, 2500, 1}, {2500, 0, 3500, 1}, 0.05f},
      {65536, {3500, 0, 2500, 1}, {1500, 0, 2500, 1}, 0.01f},
      {0xffff0000u, {3500, 7, 2500, 1}, {1500, 7, 2500, 1}, 0.01f},
  };
  for (const Case& c : cases) {
    Vec4 got;
    Vu0ApplyMatrix(got, ascr_110_turn_matrix(c.counter), c.in);
    EXPECT_NEAR(got.x, c.out.x, c.within) << c.counter;
    EXPECT_NEAR(got.y, c.out.y, c.within) << c.counter;
    EXPECT_NEAR(got.z, c.out.z, c.within) << c.counter;
  }
}

TEST_F(Area110, ThePoolSwitchesItsPassesAtFrame5550OfAnEvent) {
  enter(0x110);
  load();
  WaterSurface* s = water_surface_list();
  ASSERT_NE(s, nullptr);
  state_word_a() &= ~kSAEventRuns;  // the load may have started E110A
  // Kind 2 is none of the values the event sets, so any write by the script would show.
  s->kind = 2;
  frame();
  EXPECT_EQ(s->kind, 2u);  // no event: left alone
  state_word_a() |= kSAEventRuns;
  struct Case {
    uint16_t event_frame;
    uint32_t kind, draw_mode;
  } cases[] = {{5549, 5, 4}, {5550, 1, 0}, {5551, 1, 0}, {10, 5, 4}};
  for (const Case& c : cases) {
    progress().event_frame = c.event_frame;
    frame();
    EXPECT_EQ(s->kind, c.kind) << c.event_frame;
    EXPECT_EQ(s->draw_mode, c.draw_mode) << c.event_frame;
  }
}

TEST_F(Area110, E110bPutsAGlowOnSlot2sActorThatLastsUntilFrame6561) {
  for (uint8_t bank : {2, 5, 6}) effect_data(bank, 0);
  enter(0x110);
  load();
  const auto c = areatest::jointed_actor(2, {3907, 2863, 1158, 1});
  ControllerState s{1, 0, 0};
  progress().event_frame = 6440;
  E110B_EFFECT_CONTROL(&s);
  // A single call catches up on all the steps whose frames have passed, taking the controller from
  // step 0 to 8.
  EXPECT_EQ(s.step, 8);  // the eight earlier steps, each on its frame long past
  // The earlier steps may have made effects with these ids, so the ninth step is judged by the
  // increase.
  const uint32_t described = effect_count(0x21030002) + effect_count(0x21030005) +
                             effect_count(0x21030006);
  progress().event_frame = 6441;
  E110B_EFFECT_CONTROL(&s);
  EXPECT_EQ(s.step, 9);
  EXPECT_EQ(effect_count(0x21030002) + effect_count(0x21030005) + effect_count(0x21030006),
            described + 4);  // entries 7-10
  EffectInstance* glow = nullptr;
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
    if (e->id == 0x00ff0002) glow = e;
  ASSERT_NE(glow, nullptr);
  EXPECT_EQ(glow->owner.get(), c.object);
  // Moving the joint after the glow was made shows that the glow reads its owner's joint 0 at each
  // update instead of keeping its first position.
  c.joints[0].row[3] = {3900, 2900, 1100, 1};
  progress().event_frame = 6560;
  ascr_110_actor_glow(glow);
  EXPECT_FALSE(glow->flags & kEffectKillAfter);
  EXPECT_EQ(glow->position, (Vec4{3900, 2900, 1100, 1}));
  // The glow is called directly on both sides of its limit: 6560 is its last live frame, and at
  // 6561 it marks itself for removal.
  progress().event_frame = 6561;
  ascr_110_actor_glow(glow);
  EXPECT_TRUE(glow->flags & kEffectKillAfter);
  // The slot is emptied here because this fixture's TearDown does not do it.
  progress().actor_slots[2] = 0;
}

}  // namespace
