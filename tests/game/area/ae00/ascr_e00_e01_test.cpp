// Stage E's mission rooms 0xE00 and 0xE01: the mission screen asked for at once, 0xE01's flag,
// the ambient loop only while a mission runs, and mission 8's effects in 0xE00.
#include <gtest/gtest.h>

#include "game/effect/effect_core.h"
#include "game/flow/progress.h"
#include "stage_e_fixture.h"

namespace {

constexpr uint32_t kAmbient = 0x1006080f;
constexpr uint32_t kFlagArrived = 274;

class MissionRooms : public areatest::StageEArea {
 protected:
  MissionRooms() : StageEArea({kFlagArrived}) {}
  void SetUp() override {
    StageEArea::SetUp();
    effect_data(1, 0);
    effect_data(4, 0);
  }
  // The live effects drawn from the area's banks (1 and 4 here): the placed effect also makes
  // children from the game's own banks (0, 2, 5, 6), which are that effect's business.
  static uint32_t live_effects() {
    uint32_t n = 0;
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get()) {
      const uint32_t bank = e->id & 0xff;
      n += bank != 0 && bank != 2 && bank != 5 && bank != 6;
    }
    return n;
  }
};

TEST_F(MissionRooms, EachAsksForTheMissionScreenAndOnly0xE01SetsItsFlag) {
  for (uint16_t area : {0xe00, 0xe01}) {
    flag(kFlagArrived, false);
    enter(area);
    load();
    EXPECT_EQ(game_current_mode(), 12) << std::hex << area;
    EXPECT_EQ(game_flag_test(kFlagArrived) != 0, area == 0xe01) << std::hex << area;
    EXPECT_EQ(player_position().x, 5600.0f);
    EXPECT_EQ(player_position().z, 5900.0f);
    EXPECT_EQ(player_yaw(), 2048);
    game_end_mode();
  }
}

TEST_F(MissionRooms, TheAmbientLoopStartsOnlyWhileAMissionRunsAndIsKeptEveryFrame) {
  struct Case {
    uint16_t area;
    uint8_t visit_mode;
    uint32_t param;
  } cases[] = {{0xe00, 2, 0xe000}, {0xe00, 0, 0xe000}, {0xe01, 2, 0xe010}, {0xe01, 1, 0xe010}};
  for (const Case& c : cases) {
    g_WarpRecord.visit_mode = c.visit_mode;
    enter(c.area);
    load();
    EXPECT_EQ(requests(kAmbient, c.param, 0x20), c.visit_mode == 2 ? 1u : 0u) << std::hex << c.area;
    game_end_mode();
    frame(2);
    EXPECT_EQ(requests(kAmbient, c.param, 4), 2u) << std::hex << c.area;
  }
}

TEST_F(MissionRooms, Mission8AddsOnePlacedAndThreeDescribedEffectsIn0xE00Only) {
  struct Case {
    uint16_t area;
    int8_t mission;
    uint32_t effects;
  } cases[] = {{0xe00, 8, 4}, {0xe00, 12, 0}, {0xe01, 8, 0}};
  for (const Case& c : cases) {
    g_WarpRecord.stage = c.mission;
    enter(c.area);
    load();
    EXPECT_EQ(live_effects(), c.effects) << std::hex << c.area << " " << int(c.mission);
    EXPECT_EQ(effect_count(0x070b0001), c.effects ? 1u : 0u);
    game_end_mode();
  }
}

}  // namespace
