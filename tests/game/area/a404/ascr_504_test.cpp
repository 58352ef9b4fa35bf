// Area 0x504: the ship that sails out of the bay once flag 3079 is set, the filters and the
// water by the events, and the splashes of event F, run as the program runs the area.
#include <gtest/gtest.h>

#include <cstring>

#include "game/area/ascr_stage5.h"
#include "game/effect/effect_core.h"
#include "game/event/event_controllers.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/screenfx/screenfx_services.h"
#include "game/stage/area_state.h"
#include "game/stage/water.h"
#include "stage4b_fixture.h"

namespace {

class Bay : public areatest::FlagsClearedArea {
 protected:
  Bay() : FlagsClearedArea({289, 295, 306, 308, 3076, 3079}) {}
  void SetUp() override {
    FlagsClearedArea::SetUp();
    for (uint8_t kind : {0xd8, 0xd9, 0xde}) stage_object_set(5, kind);
    stage_models();
    effect_data(0, 0);
    effect_data(2, 0);
    enter(0x504);
    load();
  }
  void TearDown() override {
    progress().actor_slots[1] = 0;
    screfc_reset();
    FlagsClearedArea::TearDown();
  }
  static void in_event(uint8_t letter, uint16_t frame) {
    event_runs(true);
    progress().event_letter = letter;
    progress().event_frame = frame;
  }
  static GameObject* ship(uint8_t kind) { return obj_find(5, kind, 0); }
};

TEST_F(Bay, TheShipGathersSpeedOnceFlag3079IsSet) {
  ASSERT_NE(ship(0xd8), nullptr);
  const float z0 = ship(0xd8)->position.z;
  frame(3);
  EXPECT_EQ(ship(0xd8)->position.z, z0);
  flag(3079);
  frame();  // sets sail: groups 3 hidden, 4 shown
  EXPECT_EQ(g_AreaState.script_bytes[1], 1);
  EXPECT_FALSE(stage_group_shown(0, 3));
  EXPECT_TRUE(stage_group_shown(0, 4));
  frame(2);
  const float a = 1.0f / 2400.0f;
  EXPECT_FLOAT_EQ(ascr_504_ship.speed, 2 * a);
  EXPECT_FLOAT_EQ(ascr_504_ship.matrix.row[3].z, -3 * a);
  for (uint8_t kind : {0xd8, 0xd9, 0xde}) EXPECT_FLOAT_EQ(ship(kind)->position.z, z0 - 3 * a);
  EXPECT_NE(ship(0xd8)->flags & 0x02, 0);

  // Event B's second frame puts it at its mark at full speed.
  in_event(1, 2);
  frame();
  EXPECT_EQ(ascr_504_ship.matrix.row[3].z, -2800.0f);
  EXPECT_EQ(ascr_504_ship.speed, 1.0f);
  EXPECT_EQ(ship(0xde)->position.z, -1300.0f);
  // In event C the ship's objects are unlit.
  in_event(2, 10);
  frame();
  EXPECT_EQ(ship(0xd8)->flags & 0x02, 0);
  EXPECT_EQ(ship(0xd8)->position.z, -1301.0f);
}

TEST_F(Bay, TheShipStopsAfter10800Frames) {
  flag(3079);
  frame();
  ascr_504_ship.frames = 10800;
  frame();  // the 10801st frame still sails
  const float z = ascr_504_ship.matrix.row[3].z;
  EXPECT_LT(z, 0.0f);
  frame(3);
  EXPECT_EQ(ascr_504_ship.matrix.row[3].z, z);
}

TEST_F(Bay, TheFiltersAndTheWaterFollowTheEvents) {
  // The area writes the first module of each kind.
  for (int32_t kind : {9, 10})
    if (!screfc_find_module(kind, nullptr)) screfc_add_module(kind, 1);
  ScreenEffectModule* glare = screfc_find_module(9, nullptr);
  ScreenEffectModule* edge = screfc_find_module(10, nullptr);
  ASSERT_NE(glare, nullptr);
  ASSERT_NE(edge, nullptr);
  struct Case {
    bool event;
    uint8_t letter;
    uint16_t frame;
    uint8_t glare, edge;
    uint32_t paused;
  } cases[] = {{false, 0, 0, 1, 1, 0},   {true, 0, 4, 0, 1, 0},    {true, 0, 5, 0, 1, 1},
               {true, 0, 3441, 0, 0, 1}, {true, 3, 3441, 0, 1, 1}, {true, 5, 100, 0, 1, 0}};
  WaterSurface* w = ascr_504_waters();
  ASSERT_NE(w, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.event << " " << int(c.letter) << " " << c.frame);
    if (c.event)
      in_event(c.letter, c.frame);
    else
      event_runs(false);
    w[0].grid.ready = w[1].grid.ready = 0;
    frame();
    EXPECT_EQ(glare->enable, c.glare);
    EXPECT_EQ(edge->enable, c.edge);
    for (uint32_t i = 0; i < 2; ++i) {
      EXPECT_EQ(w[i].grid.ready, 1u);
      EXPECT_EQ(w[i].grid.paused, c.paused);
    }
  }
}

TEST_F(Bay, EventFSplashesOnItsFramesAroundTheShipsOwner) {
  evop_controller_on(2);
  ProgressRecord& p = progress();
  p.script_status = 1;
  p.event_frame = 1;
  controllers_run();  // no owner yet
  EXPECT_EQ(effect_count(0x00ff0000), 0u);
  GameObject* owner = ship(0xd8);
  p.actor_slots[1] = emu::to_addr(owner);
  for (uint32_t f = 1; f <= 160; ++f) {
    p.event_frame = uint16_t(f);
    controllers_run();
  }
  // Mode 1 at once, then one for each of 20, 50, 91, 115, 130, 150 and 135.
  uint32_t splashes = 0, first_mode = 0;
  for (const EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get()) {
    if (e->id != 0x00ff0000) continue;
    ++splashes;
    EXPECT_EQ(e->owner.get(), owner);
    first_mode += e->parameters[3] == 1;
  }
  EXPECT_EQ(splashes, 8u);
  EXPECT_EQ(first_mode, 1u);
  EXPECT_EQ(effect_count(0x02ff0002), 8u * 8u);  // frames 20, 40, ... 160
}

// The bay's ship pieces are the placed copies that the ship shows once it sets off: number 1,
// not the number-0 pieces that hang on the sunk set piece.
TEST_F(Bay, TheShipPiecesArePlacedAsTheCopiesShownOnceTheShipSetsOff) {
  for (uint8_t kind : {0xd8, 0xd9, 0xde}) {
    SCOPED_TRACE(int(kind));
    GameObject* piece = ship(kind);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->number, 1);
    EXPECT_EQ(piece->position.x, 2000.0f);
  }
  EXPECT_EQ(ship(0xd8)->position.y, 0.0f);
  EXPECT_EQ(ship(0xd9)->position.y, 0.0f);
}

}  // namespace
