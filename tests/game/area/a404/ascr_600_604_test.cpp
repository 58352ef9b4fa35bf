// Stage 6: the bell of 0x601 and the stop of the pair it was started with, 0x602's fire by its
// flags, 0x604's watch and its enemy controllers without actors.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "game/area/area_scripts.h"
#include "game/area/ascr_stage6.h"
#include "game/camera/camera_controller.h"
#include "game/camera/camera_data.h"
#include "game/effect/effect_core.h"
#include "game/event/event_controllers.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/record/game_record.h"
#include "game/sound/sound_manager.h"
#include "game/stage/area_state.h"
#include "stage4b_fixture.h"

namespace {

class Stage6 : public areatest::FlagsClearedArea {
 protected:
  Stage6() : FlagsClearedArea({130, 466, 681, 1494, 1501, 2333, 3076, 3077, 312, 315, 477}) {}
  void TearDown() override {
    for (uint32_t s : {1u, 2u}) progress().actor_slots[s] = 0;
    game_player().kind = 0;
    FlagsClearedArea::TearDown();
  }
  // The live described effects of bank 4, entry 0 (the altar's flames), whatever their variant.
  static uint32_t flames() {
    uint32_t n = 0;
    for (const EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      n += (e->id & 0xffffff) == 0x030004;
    return n;
  }
};

TEST_F(Stage6, Area601StopsTheBellWithThePairItWasStartedWith) {
  enter(0x601);
  load();
  ASSERT_FALSE(sounds.empty());
  const areatest::SoundRow bell = sounds[0];
  EXPECT_EQ(bell.id, 0x2008405u);
  EXPECT_EQ(bell.param, 0x6010u);
  game_player().kind = 0;
  sound_manager().stop_count = 0;
  EXPECT_EQ(ascr_601_accept_t601a(), 0);  // not answered yet
  EXPECT_EQ(sound_manager().stop_count, 0u);
  flag(3076);
  EXPECT_EQ(ascr_601_accept_t601a(), 1);
  ASSERT_EQ(sound_manager().stop_count, 1u);
  EXPECT_EQ(sound_manager().stops[0].id, bell.id);
  EXPECT_EQ(sound_manager().stops[0].param, bell.param);
}

// The room's camera takes its second data set once the call was made, its first before.
TEST_F(Stage6, Area601TakesItsCameraSetByTheCall) {
  while_loading([] { camera_zone(0, 2); });
  for (const bool called : {false, true}) {
    SCOPED_TRACE(called);
    flag(298, called);
    enter(0x601);
    load();
    const CameraController& c = game_record().camera_controller;
    EXPECT_EQ(c.current_set.get(), cam_data_set(c.data.get(), called ? 1 : 0));
  }
  flag(298, false);
}

TEST_F(Stage6, TheBellTestRingsForCharacter0Only) {
  enter(0x601);
  load();
  struct Case {
    uint8_t character;
    bool rung;
    int32_t passes;
  } cases[] = {{0, false, 1}, {1, false, 0}, {0, true, 0}};
  for (const Case& c : cases) {
    game_player().kind = c.character;
    flag(466, c.rung);
    sounds.clear();
    sound_manager().request_count = 0;
    EXPECT_EQ(ascr_601_bell_test(), c.passes) << int(c.character) << c.rung;
    EXPECT_EQ(sound_manager().request_count, uint32_t(c.passes));
  }
}

TEST_F(Stage6, Area602sFireByItsFlags) {
  effect_data(4, 0);
  struct Case {
    bool lit, taken;
    uint8_t sub_step;
    uint32_t flames;
  } cases[] = {{false, false, 0, 0}, {true, false, 1, 1}, {true, true, 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lit << c.taken);
    flag(681, c.lit);
    flag(2333, c.taken);
    enter(0x602);
    load();
    EXPECT_EQ(g_AreaState.script_bytes[2], c.sub_step);
    EXPECT_EQ(flames(), c.flames);
  }
  // The relic taken: the flames end and the chapel's last enemies come.
  flag(2333, false);
  enter(0x602);
  load();
  ASSERT_EQ(flames(), 1u);
  flag(2333);
  frame();
  EXPECT_EQ(g_AreaState.script_bytes[2], 2);
  EXPECT_EQ(g_AreaState.emset, 3);
  EXPECT_TRUE(game_flag_test(1494));
}

// What each of 0x602's triggers leads to (the region a trigger watches is the area's own).
TEST_F(Stage6, Area602sTriggersLeadToTheirExitsMessagesAndItems) {
  enter(0x602);
  load();
  using Row = std::tuple<int32_t, uint16_t, uint16_t, uint32_t>;
  const std::vector<Row> expect = {{1, 0x601, 1, 0},
                                   {1, 0x603, 0, kAccept602Flag1238Set},
                                   {7, uint16_t(-700), 0, kAccept602Flag2570Set},
                                   {7, 700, 0, kAccept602Flag2570Set},
                                   {8, 0, 401, kAccept602ItemCheck},
                                   {2, 0, 0, kAccept602Flag2570Clear},
                                   {3, 2333, 0, kAccept602Flag681Set},
                                   {2, 2, 0, kAccept602Flag681Clear},
                                   {13, 0, 0, 0},
                                   {13, 1, 0, 0}};
  std::vector<Row> made;
  for (const areatest::TriggerRow& t : triggers())
    made.emplace_back(t.type, t.first, t.second, t.accept);
  EXPECT_EQ(made, expect);
}

TEST_F(Stage6, Area604sWatchHoldsTheDoorsAfterThreeFrames) {
  character(2);
  enter(0x604);
  load();
  game_player().kind = 2;
  flag(315);  // so the clear watch leaves the doors alone
  flag(3076);
  frame(3);
  EXPECT_FALSE(game_flag_test(130));
  frame();
  EXPECT_TRUE(game_flag_test(130));
  EXPECT_TRUE(game_flag_test(3077));
  frame(5);
  EXPECT_EQ(ascr_604_watch(), 4u);
}

TEST_F(Stage6, Area604sEnemyControllersDoNothingWithoutActors) {
  enter(0x604);
  load();
  for (uint32_t n : {0u, 2u}) evop_controller_on(n);
  ProgressRecord& p = progress();
  p.script_status = 1;
  for (uint32_t f = 1; f <= 3300; ++f) {
    p.event_frame = uint16_t(f);
    controllers_run();
  }
  EXPECT_EQ(p.controllers[0].active, 0);  // switched itself off at 3221
  EXPECT_EQ(p.controllers[2].active, 0);  // and at 269
}

}  // namespace
