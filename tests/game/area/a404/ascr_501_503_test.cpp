// Areas 0x502 and 0x503: event E502B by the door the player came in by, and the quay's upper
// walk by the harbour's gate.
#include <gtest/gtest.h>

#include "game/area/ascr_stage5.h"
#include "game/flow/progress.h"
#include "game/stage/area_state.h"
#include "stage4b_fixture.h"

namespace {

class Harbour2 : public areatest::FlagsClearedArea {
 protected:
  Harbour2() : FlagsClearedArea({283, 289, 293}) {}
};

TEST_F(Harbour2, E502bPassesFromTheUpperDoorsWithTheirEnemySet) {
  flag(283);
  for (uint8_t door = 0; door < 4; ++door) {
    SCOPED_TRACE(int(door));
    enter(0x502, door);
    load();
    g_AreaState.emset = 9;
    const bool upper = door == 2 || door == 3;
    EXPECT_EQ(ascr_502_accept_e502b(), upper ? 1 : 0);
    EXPECT_EQ(g_AreaState.emset, upper ? door : 9);
  }
  flag(293);
  EXPECT_EQ(ascr_502_accept_e502b(), 0);
}

TEST_F(Harbour2, TheQuaysUpperWalkStandsOnceTheGateIsOpen) {
  stage_models();
  for (bool open : {false, true}) {
    SCOPED_TRACE(open);
    flag(289, open);
    set_groups(0xff);
    enter(0x503);
    load();
    EXPECT_EQ(stage_group_shown(0, 1), open);
    EXPECT_EQ(stage_group_shown(1, 1), open);
    EXPECT_EQ(progress().mask_b & 1, open ? 1 : 0);
  }
}

}  // namespace
