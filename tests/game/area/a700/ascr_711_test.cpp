// Area 0x711: the three gates that open and shut again, their events' controllers and the beacon
// that gives up its strength to a player standing on its spot.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "../a404/stage4b_fixture.h"
#include "game/area/ascr_stage7b.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/event/event_controllers.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/object/collision_world.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"
#include "game/stage/water.h"
#include "stage7_descriptions.h"
#include "stage7_groups.h"

namespace {

constexpr uint32_t kOpen = 1, kShut = 2;

class GateHall : public areatest::FlagsClearedArea {
 protected:
  GateHall()
      : FlagsClearedArea({130,  472,  473,  474,  487,  516,  517,  1292, 1293,
                          1294, 1295, 1297, 1298, 1492, 1493, 2335, 2336, 2337,
                          2348, 2349, 2583, 2591, 2592, 3074, 3080, 3085}) {}
  void TearDown() override {
    groups(false);
    FlagsClearedArea::TearDown();
  }
  static void groups(bool on) { areatest::moving_groups(on); }
  static uint32_t group_end(uint32_t g) { return areatest::group_end(g); }
  // The hall loaded, then its set-up run again on moving groups and the area's descriptions.
  void load_hall() {
    stage_object_set(5, 95);
    effect_data(9, 3);
    effect_data(2, 0);
    enter(0x711);
    load();
    extra_at_load_[0] = extra(1);
    extra_at_load_[1] = extra(2);
    ASSERT_NE(areatest::area_descriptions(70), nullptr);
    groups(true);
    g_AreaState.step = 0;
    ascr_711_main();
  }
  // The gates' extra objects (kind 95 numbers 1 and 2) now in the hall.
  uint32_t extra(uint8_t number) const {
    uint32_t n = 0;
    for (const areatest::ObjectRow& o : objects()) n += o.kind == 95 && o.number == number;
    return n;
  }
  uint32_t extra_at_load_[2] = {};
  static void event_frame(uint16_t f, uint8_t status = 1) {
    progress().script_status = status;
    progress().event_frame = f;
    controllers_run();
  }
  static uint32_t described() {
    uint32_t n = 0;
    for (const EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      n += (e->id & 0xffffff) == 0x030309;
    return n;
  }
};

// Gate g's group: A moves group 0, B group 2, C group 1. Extra objects: B number 1, C number 2.
TEST_F(GateHall, EachGateStartsByItsOpenAndToggleFlags) {
  struct Case {
    uint32_t open, toggle;
    bool open_set, toggle_set;
    uint32_t group, state;
    uint8_t extra;  // 0 none
    bool starts_open, extra_shown;
  } cases[] = {
      {472, 487, false, false, 0, 1295, 0, true, false},
      {472, 487, false, true, 0, 1295, 0, false, false},
      {472, 487, true, true, 0, 1295, 0, true, false},
      {473, 516, false, true, 2, 1297, 1, true, true},
      {473, 516, false, false, 2, 1297, 1, false, false},
      {473, 516, true, false, 2, 1297, 1, true, false},
      {474, 517, false, true, 1, 1298, 2, true, true},
      {474, 517, false, false, 1, 1298, 2, false, false},
      {474, 517, true, false, 1, 1298, 2, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.open << " " << c.open_set << " " << c.toggle_set);
    clear_flags();
    // The other gates shut, so that only this one's extra objects can appear.
    flag(487);
    flag(c.open, c.open_set);
    flag(c.toggle, c.toggle_set);
    load_hall();
    EXPECT_EQ(group_end(c.group), c.starts_open ? kOpen : kShut);
    EXPECT_EQ(game_flag_test(c.state), c.starts_open);
    if (c.extra) EXPECT_EQ(extra_at_load_[c.extra - 1], c.extra_shown ? 1u : 0u);
  }
}

// The opening tests start from the shut state: gate A's toggle set, B's and C's clear.
TEST_F(GateHall, OpeningTestsPassOnlyFromTheShutStateAndMarkTheGate) {
  struct Case {
    int32_t (*test)();
    uint32_t open, toggle, use, state, pickup;
    bool shut_toggle;
  } cases[] = {
      {ascr_711_accept_open<0>, 472, 487, 2583, 1295, 2335, true},
      {ascr_711_accept_open<1>, 473, 516, 2591, 1297, 2348, false},
      {ascr_711_accept_open<2>, 474, 517, 2592, 1298, 2349, false},
  };
  enter(0x711);
  load();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.open);
    clear_flags();
    flag(c.use);
    flag(c.pickup);
    flag(c.toggle, !c.shut_toggle);
    EXPECT_EQ(c.test(), 0);
    EXPECT_FALSE(game_flag_test(c.state));
    EXPECT_TRUE(game_flag_test(c.pickup));
    flag(c.toggle, c.shut_toggle);
    flag(c.open);
    EXPECT_EQ(c.test(), 0);
    flag(c.open, false);
    flag(c.use, false);
    EXPECT_EQ(c.test(), 0);
    flag(c.use);
    EXPECT_EQ(c.test(), 1);
    EXPECT_TRUE(game_flag_test(c.state));
    EXPECT_FALSE(game_flag_test(c.pickup));
  }
}

TEST_F(GateHall, PickupsAndClosingTestsNeedTheOpenState) {
  enter(0x711);
  load();
  // Gate B open (516 set): its pick-up needs 2336, marks 3080 and takes the use flag back.
  flag(516);
  flag(2591);
  EXPECT_EQ(ascr_711_accept_pickup<1>(), 0);
  flag(2336);
  EXPECT_EQ(ascr_711_accept_pickup<1>(), 1);
  EXPECT_TRUE(game_flag_test(3080));
  EXPECT_FALSE(game_flag_test(2591));
  // Its closing test then passes and forgets the state flag.
  flag(1297);
  EXPECT_EQ(ascr_711_accept_close<1>(), 1);
  EXPECT_FALSE(game_flag_test(1297));
  flag(516, false);
  EXPECT_EQ(ascr_711_accept_close<1>(), 0);
  // Gate A shuts only with item 407 in hand.
  flag(1295);
  EXPECT_EQ(ascr_711_accept_close<0>(), 0);
  item_add(1, 407, 1);
  EXPECT_EQ(ascr_711_accept_close<0>(), 1);
  EXPECT_FALSE(game_flag_test(1295));
  item_count_set(407, 1, 0);
}

// While the event plays only the schedule (gate A's opening: d0, d1 and d10 at frame 160); the
// open row and the gate's objects in the end or skip frame, once however many there are.
TEST_F(GateHall, OpeningControllerAppliesTheOpenStateOnlyAtTheEnd) {
  flag(487);
  load_hall();
  ASSERT_EQ(group_end(0), kShut);
  ASSERT_EQ(group_end(2), kShut);
  evop_controller_on(0);
  evop_controller_on(3);
  const uint32_t before = described();
  for (uint16_t f = 1; f <= 170; ++f) event_frame(f);
  EXPECT_EQ(group_end(0), kShut);
  EXPECT_EQ(group_end(2), kShut);
  EXPECT_EQ(extra(1), 0u);
  // Both opening schedules ran: d0, d1, d10 at 160 and d2 at 165 each.
  EXPECT_EQ(described() - before, 8u);
  event_frame(171, 3);
  event_frame(171, 4);
  event_frame(172, 4);
  EXPECT_EQ(group_end(0), kOpen);
  EXPECT_EQ(group_end(2), kOpen);
  EXPECT_EQ(extra(1), 1u);
  EXPECT_EQ(described() - before, 8u);
}

TEST_F(GateHall, ClosingControllerShutsItsGroupAtFrame180) {
  load_hall();
  ASSERT_EQ(group_end(0), kOpen);
  evop_controller_on(1);
  for (uint16_t f = 1; f <= 179; ++f) event_frame(f);
  EXPECT_EQ(group_end(0), kOpen);
  event_frame(180);
  EXPECT_EQ(group_end(0), kShut);
}

TEST_F(GateHall, E711bMakesItsOrbFromFrame140) {
  effect_data(48, 0);
  load_hall();
  evop_controller_on(2);
  event_frame(139);
  EXPECT_EQ(effect_count(0x191f0030), 0u);
  event_frame(140);
  event_frame(141);
  ASSERT_EQ(effect_count(0x191f0030), 1u);
  const EffectInstance* e = first_effect(0x191f0030);
  EXPECT_EQ(e->category, 2u);
  EXPECT_EQ(e->position.x, 1597.1f);
  EXPECT_EQ(e->position.y, 300.8f);
  EXPECT_EQ(e->position.z, 2196.7f);
  int16_t phases[5];
  std::memcpy(phases, e->parameters, sizeof phases);
  EXPECT_EQ(std::vector<int16_t>(phases, phases + 5), (std::vector<int16_t>{40, 40, 10, 25, 25}));
  float radius;
  std::memcpy(&radius, e->parameters + 12, 4);
  EXPECT_EQ(radius, 18.0f);
}

// The surface is not drawn while the second 'E' event shows the hall dry, up to its frame 437.
TEST_F(GateHall, WaterIsHiddenInTheSecondEEventUpToFrame437) {
  load_hall();
  WaterSurface* s = water_surface_list();
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->grid.cells, 0u) << "the hall's grid is laid out";
  struct Case {
    bool runs;
    uint8_t kind, letter;
    uint16_t frame;
    bool drawn;
  } cases[] = {{true, 0, 1, 436, false},
               {true, 0, 1, 437, true},
               {true, 0, 0, 10, true},
               {true, 1, 1, 10, true},
               {false, 0, 1, 10, true}};
  for (const Case& c : cases) {
    event_runs(c.runs);
    progress().event_kind = c.kind;
    progress().event_letter = c.letter;
    progress().event_frame = c.frame;
    frame();
    EXPECT_EQ(s->grid.ready, c.drawn ? 1u : 0u)
        << c.runs << int(c.kind) << int(c.letter) << c.frame;
  }
  event_runs(false);
  progress().event_kind = progress().event_letter = 0;
}

// ---- The beacon.

class Beacon : public GateHall {
 protected:
  void SetUp() override {
    GateHall::SetUp();
    flag(1492);
    load_hall();
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get()) {
      if (e->id == 0x00ff0002) beacon_ = e;
      if (e->id == 0x01ff0002) glow_ = e;
    }
  }
  void TearDown() override {
    if (CharacterBlock* b = pl_block_of(&game_player())) b->action = 0;
    GateHall::TearDown();
  }
  static void stand(float x, float z, int16_t yaw, bool act) {
    CharacterObject& p = game_player();
    p.position.x = x;
    p.position.z = z;
    p.angles.y = yaw;
    pl_block_of(&p)->action = act ? 1 : 0;
  }
  static void on_spot() { stand(810, 1520, 3072, true); }
  static void update(EffectInstance* e) { effect_routine(e->update)(e); }
  static bool dead(const EffectInstance* e) { return (e->flags & kEffectKillAfter) != 0; }
  EffectInstance* beacon_ = nullptr;
  EffectInstance* glow_ = nullptr;
};

TEST_F(Beacon, SpotNeedsPlaceFacingAndTheActionBit) {
  ASSERT_NE(beacon_, nullptr);
  ASSERT_NE(glow_, nullptr);
  EXPECT_TRUE(game_flag_test(130));
  struct Case {
    float x, z;
    int16_t yaw;
    bool act, on;
  } cases[] = {
      {810, 1520, 3072, true, true},     {860, 1570, 3072, true, true},
      {860.5f, 1520, 3072, true, false}, {810, 1469, 3072, true, false},
      {810, 1520, 2560, true, true},     {810, 1520, 3584, true, true},
      {810, 1520, 2559, true, false},    {810, 1520, 3585, true, false},
      {810, 1520, 3072, false, false},
  };
  for (const Case& c : cases) {
    stand(c.x, c.z, c.yaw, c.act);
    EXPECT_EQ(ascr_711_on_spot(), c.on) << c.x << " " << c.z << " " << c.yaw << " " << c.act;
  }
}

TEST_F(Beacon, DrainsOnTheSpotRefillsOffItAndGoesOutOnce) {
  ASSERT_NE(beacon_, nullptr);
  ASSERT_NE(glow_, nullptr);
  on_spot();
  update(beacon_);
  update(glow_);
  EXPECT_NEAR(ascr_711_beacon_strength(beacon_), 0.995f, 1e-6f);
  for (int i = 0; i < 49; ++i) update(beacon_);
  EXPECT_NEAR(ascr_711_beacon_strength(beacon_), 0.75f, 1e-4f);
  stand(700, 1520, 3072, true);
  for (int i = 0; i < 10; ++i) update(beacon_);
  EXPECT_NEAR(ascr_711_beacon_strength(beacon_), 0.85f, 1e-4f);
  for (int i = 0; i < 30; ++i) update(beacon_);
  EXPECT_EQ(ascr_711_beacon_strength(beacon_), 1.0f);
  on_spot();
  int calls = 0;
  while (!dead(beacon_) && calls < 1000) {
    EXPECT_FALSE(game_flag_test(1493));
    update(beacon_);
    ++calls;
  }
  EXPECT_NEAR(calls, 200, 1);
  EXPECT_TRUE(game_flag_test(1493));
  EXPECT_FALSE(dead(glow_));
  update(glow_);
  EXPECT_TRUE(dead(glow_));
  // The room's doors are let go in the next frame.
  frame();
  EXPECT_FALSE(game_flag_test(130));
}

// Each gate's pick-up record is the one-time pick-up of that gate's own pick-up flag.
TEST_F(GateHall, EachGatesPickupRecordNamesItsOwnPickupFlag) {
  enter(0x711);
  load();
  std::vector<uint16_t> pickups;
  for (const areatest::TriggerRow& t : triggers())
    if (t.type == 3) pickups.push_back(t.first);
  EXPECT_EQ(pickups, (std::vector<uint16_t>{2335, 2348, 2349}));
}

}  // namespace
