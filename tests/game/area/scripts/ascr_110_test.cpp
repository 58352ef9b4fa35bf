// Area 0x110: which final event may start, both ending in the ending, the turning group and the
// pool's drawing passes during the event.
#include <gtest/gtest.h>

#include "area_harness.h"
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
  EXPECT_EQ(triggers(), (std::vector<TriggerRow>{{0, 0, 0, 0, kAccept110E110a},
                                                 {0, 1, 0, 0, kAccept110E110b}}));
  EXPECT_FALSE(ascr_110_accept_e110a());
  EXPECT_TRUE(ascr_110_accept_e110b());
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
  progress().script_status = 1;
  ControllerState s{1, 0, 0};
  E110A_CONTROL(&s);
  EXPECT_EQ(r.state, kGameStateInArea);
  EXPECT_EQ(r.ending_requested, 0);
}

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

}  // namespace
