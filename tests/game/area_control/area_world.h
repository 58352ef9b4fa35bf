#pragma once
// The state every area-control test starts from: console memory, the system object, the game
// flags, the area record and the recording doubles all cleared.
#include <gtest/gtest.h>

#include "area_doubles.h"
#include "class/c_sway.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/effect/effect_services.h"
#include "game/flow/progress.h"
#include "game/menu/game_settings.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"

namespace area_test {

class AreaWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    emu::mem_clear_all();
    g_System = SystemObject{};
    progress_init();
    game_record_init();
    g_AreaState = AreaState{};
    g_EffectManager = EffectManager{};
    g_StageBVisited = StageBVisitedBits{};
    scene_sway = SwayOscillator{};
    reset();
  }
  void TearDown() override { reset(); }
};

}  // namespace area_test
