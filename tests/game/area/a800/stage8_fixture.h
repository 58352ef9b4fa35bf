#pragma once
// What the tests of stage 8's areas share: the flags they read cleared around each test, the
// event record and the freeze source put back, and the event and controller drivers.
#include <gtest/gtest.h>

#include <cstring>

#include "../a404/stage4b_fixture.h"
#include "class/c_pause.h"
#include "emu/memory/console_memory.h"
#include "game/area/ascr_desc_recipe.h"
#include "game/area/ascr_freeze_wait.h"
#include "game/effect/fx03_described.h"
#include "game/event/event_controllers.h"
#include "game/flow/progress.h"
#include "game/record/game_record.h"
#include "game/stage/drops.h"

namespace areatest {

// A family-3 emitter description (in console memory) that emits on every step after its first.
inline const EffectDescription* every_frame_emitter() {
  using namespace desc_recipe;
  EffectDescription d = describe({4, 0, 1, 1, 0x800, 1, 0, 48, 0, 0, 0});
  fx03::put16(d, fx03::kInterval, 0);
  fx03::put16(d, fx03::kEmitFrames, 0);
  fx03::put16(d, fx03::kDuration, 0xfff);
  fx03::put16(d, fx03::kDelay, 0);
  auto* at = static_cast<EffectDescription*>(emu::console_static_bytes(sizeof d, 16));
  if (at) std::memcpy(at, &d, sizeof d);
  return at;
}

class Stage8 : public FlagsClearedArea {
 protected:
  Stage8()
      : FlagsClearedArea({316, 317, 318,  323,  336,  337,  338,  319,  324,  488,  489,
                          490, 491, 1296, 1600, 2588, 3072, 3077, 3081, 3082, 3083, 3084}) {}
  void SetUp() override {
    FlagsClearedArea::SetUp();
    scrfx_drops_reset();
    effect_data(4, 0);
  }
  void TearDown() override {
    scrfx_drops_reset();
    game_player().point_chains = nullptr;
    game_player().kind = 0;
    ProgressRecord& p = progress();
    p.event_kind = p.event_letter = 0;
    for (uint32_t s = 0; s < 8; ++s) p.actor_slots[s] = 0;
    pause_source_clear(kPauseE, kAscrFreezeWaitBit);
    FlagsClearedArea::TearDown();
  }
  static void in_event(uint8_t kind, uint8_t letter, uint16_t frame, uint8_t status = 1) {
    ProgressRecord& p = progress();
    p.event_kind = kind;
    p.event_letter = letter;
    p.event_frame = frame;
    p.script_status = status;
  }
  // Whether groups 1 and 2 of both stage models are shown as expected.
  static void expect_groups(bool group1, bool group2) {
    for (uint32_t slot : {0u, 1u}) {
      EXPECT_EQ(stage_group_shown(slot, 1), group1) << slot;
      EXPECT_EQ(stage_group_shown(slot, 2), group2) << slot;
    }
  }
  // The controller switched on and run once on each frame from..to.
  static void run_controller(uint32_t n, uint16_t from, uint16_t to, uint8_t status = 1) {
    evop_controller_on(n);
    for (uint32_t f = from; f <= to; ++f) {
      in_event(progress().event_kind, progress().event_letter, uint16_t(f), status);
      controllers_run();
    }
  }
};

}  // namespace areatest
