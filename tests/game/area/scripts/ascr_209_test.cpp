// Stage 2 rooms 0x209 and 0x280, loaded and run as the program does.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "area_harness.h"
#include "class/c_cloth.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_stage2b.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/event/event_controllers.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/stage/area_state.h"

namespace {

using areatest::AreaHarness;
using areatest::ObjectRow;
using areatest::TriggerRow;

// Puts back the progress and effect-manager fields these tests write directly, before the
// harness's own tear-down, so that no later test starts with a leftover event frame or glow
// colour.
class Area209 : public AreaHarness {
 protected:
  void TearDown() override {
    progress().script_status = 0;
    progress().event_frame = 0;
    g_EffectManager.work.glow_colour = 0;
    AreaHarness::TearDown();
  }
  // Jumps straight to an event frame and runs one frame there. The frames between two calls never
  // run, so each expectation rests on that frame's number and on whatever state the earlier calls
  // left.
  void at(uint16_t f) {
    progress().event_frame = f;
    frame();
  }
};

TEST_F(Area209, TheWindStrengthFollowsOneSinePeriodOverFrames400To600Only) {
  enter(0x209);
  load();
  EXPECT_EQ(cloth_wind_strength(), 0.0f);
  for (uint16_t f : {1, 200, 399}) {
    at(f);
    ASSERT_EQ(cloth_wind_strength(), 0.0f) << f;
  }
  // The angle has 4096 steps to a turn: frame 450 gives 50 * 2048 / 100 = 1024, a quarter turn,
  // and frame 550 gives 3072, three quarters. The period is therefore 200 frames.
  at(450);
  EXPECT_NEAR(cloth_wind_strength(), 1.0f, 1e-6f);
  at(550);
  EXPECT_NEAR(cloth_wind_strength(), -1.0f, 1e-6f);
  at(575);  // (175 * 2048 / 100) & 0xfff = 3584: the sine of -pi/4
  EXPECT_NEAR(cloth_wind_strength(), -std::sqrt(0.5f), 1e-5f);
  const float last = cloth_wind_strength();
  // Past frame 600 the strength is no longer written, so it keeps the value of the last frame run
  // inside the window, here frame 575, and does not fall back to zero.
  at(601);
  EXPECT_EQ(cloth_wind_strength(), last);
  at(3000);
  EXPECT_EQ(cloth_wind_strength(), last);
}

TEST_F(Area209, TheWindFactorRisesAtFrame1701) {
  enter(0x209);
  load();
  EXPECT_EQ(cloth_wind_factor2(), 0.5f);
  at(1700);
  EXPECT_EQ(cloth_wind_factor2(), 0.5f);
  at(1701);
  EXPECT_EQ(cloth_wind_factor2(), 1.3f);
  // Going back to an early frame brings 0.5 back: the factor follows the current frame and is not
  // latched once 1701 has passed.
  at(1);
  EXPECT_EQ(cloth_wind_factor2(), 0.5f);
}

TEST_F(Area209, TheStageCallbackMarksPartsOfModelZeroInPassOne) {
  struct Case {
    uint32_t pass, model, part;
    int32_t result;
  };
  // Passes other than 1 give -1 whatever the part. In pass 1 the answer is 1 for the listed parts
  // of model 0, and 0 for its other parts and for model 1. Part 85 lies between two marked parts,
  // so a plain range test from 83 to 92 would fail here.
  const Case cases[] = {{0, 0, 83, -1}, {2, 0, 83, -1}, {1, 1, 83, 0}, {1, 0, 83, 1},
                        {1, 0, 84, 1},  {1, 0, 92, 1},  {1, 0, 85, 0}, {1, 0, 0, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(ascr_209_stage_callback(c.pass, c.model, c.part), c.result)
        << c.pass << " " << c.model << " " << c.part;
}

TEST_F(Area209, Flag127PicksTheListThatLeavesByDoor1) {
  for (bool f127 : {false, true}) {
    SCOPED_TRACE(f127);
    flag(127, f127);
    flag(269, false);
    // Cleared for each round so that the 1 expected below comes from this load and not from the
    // one before.
    progress().mask_a = 0;
    enter(0x209);
    load();
    EXPECT_EQ(progress().mask_a, 1u);
    // The two lists differ only in the third field of the second row, which is 1 with flag 127 set
    // and 0 without.
    const std::vector<TriggerRow> expect = {{0, 0, 0, 0, kAccept209EventA},
                                            {1, 0x108, uint16_t(f127 ? 1 : 0), 0, kAccept209Flag3072}};
    EXPECT_EQ(triggers(), expect);
  }
}

// Puffs of the smoke controller: the live caller-updated effects of its id.
uint32_t puffs(const AreaHarness&) {
  // A puff flagged to be killed can still be linked in the active list, so the flag is tested as
  // well as the id.
  uint32_t n = 0;
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
    n += e->id == 0x00ff0002u && !(e->flags & kEffectKillAfter);
  return n;
}

TEST_F(Area209, TheSmokeRunsFrom4511To4570AndStopsForGoodWhenItsActorDies) {
  enter(0x209);
  // The arguments match the low two bytes of the puff's id, 0x00ff0002: 2 in the lowest byte and 0
  // in the next.
  effect_data(2, 0);
  load();
  g_EffectManager.work.glow_colour = 0xff808080;  // puffs that outlive the test
  const auto a = areatest::event_actor_with_part(3, 2, 0, 0, 0);
  a.actor->model = a.model;
  ControllerState smoke{1, 0, 0};
  auto run = [&](uint16_t first, uint16_t last) {
    // The counter is wider than the frame number, so the loop would still end if the last frame
    // were 0xffff.
    for (uint32_t f = first; f <= last; ++f) {
      progress().event_frame = uint16_t(f);
      E209A_SMOKE_CONTROL(&smoke);
    }
  };
  run(1, 4510);
  EXPECT_EQ(puffs(*this), 0u);
  run(4511, 4511);
  EXPECT_EQ(puffs(*this), 5u);
  run(4512, 4513);
  EXPECT_EQ(puffs(*this), 15u);
  // Frame 4514 is still inside the smoke's window, so the count staying at 15 (three frames of
  // five puffs) is due to this flag and not to the end of the window.
  a.actor->flags |= 0x10;
  run(4514, 4700);
  EXPECT_EQ(puffs(*this), 15u);
  g_EffectManager.work.glow_colour = 0;
}

// The first call copies the glow colour into the puff; later calls work on that copy. Starting at
// alpha 2, three more calls add 3 to the scale and bring alpha to 1, and another three bring it to
// 0 and set the kill flag.
TEST_F(Area209, ASmokePuffGrowsFadesEveryThirdFrameAndEndsAtAlphaZero) {
  enter(0x209);
  effect_data(2, 0);
  load();
  EffectInstance* e = effect_create(0x00ff0002, 2);
  ASSERT_NE(e, nullptr);
  g_EffectManager.work.glow_colour = 0x02808080;
  ascr_209_smoke_update(e);
  // Only bits 6 and 7 of the starting scale are fixed; the low six bits are left open, which is
  // why growth is measured against the saved size.
  EXPECT_EQ(e->scale & 0xc0, 0x80);
  EXPECT_EQ(e->colour, 0x02808080u);
  const uint16_t size = e->scale;
  for (int i = 0; i < 3; ++i) ascr_209_smoke_update(e);
  EXPECT_EQ(e->scale, size + 3);
  EXPECT_EQ(e->colour >> 24, 1u);
  EXPECT_FALSE(e->flags & kEffectKillAfter);
  for (int i = 0; i < 3; ++i) ascr_209_smoke_update(e);
  EXPECT_EQ(e->colour >> 24, 0u);
  EXPECT_TRUE(e->flags & kEffectKillAfter);

  // A puff that starts without alpha ends on its first call.
  EffectInstance* f = effect_create(0x00ff0002, 2);
  ASSERT_NE(f, nullptr);
  g_EffectManager.work.glow_colour = 0x00808080;
  ascr_209_smoke_update(f);
  EXPECT_TRUE(f->flags & kEffectKillAfter);
}

TEST_F(Area209, Area280HasTwoEntriesNoObjectsAndOneWayOut) {
  for (uint8_t door : {0, 1}) {
    enter(0x280, door);
    load();
    const Vec4 p = player_position();
    EXPECT_EQ(p.x, door ? 7953.0f : 6395.0f);
    EXPECT_EQ(player_yaw(), door ? 0xc14 : 0x400);
    EXPECT_TRUE(objects().empty());
    const std::vector<TriggerRow> expect = {{1, 0x201, 0, 1, 0}};
    EXPECT_EQ(triggers(), expect);
  }
}

// Once the smoke is over, a spark a frame from frame 4665 to frame 4675.
TEST_F(Area209, AfterTheSmokeASparkFliesEachFrameFrom4665To4675) {
  enter(0x209);
  effect_data(0, 0);
  load();
  const auto a = areatest::event_actor_with_part(3, 2, 0, 0, 0);
  a.actor->model = a.model;
  constexpr uint32_t kSpark = 49u << 24 | 12u << 16;
  auto sparks = [] {
    uint32_t n = 0;
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      n += e->id == kSpark;
    return n;
  };
  // Starting with the second field at 3 skips the smoke, so the run can begin at frame 4600
  // without the earlier frames.
  ControllerState smoke{1, 3, 0};
  std::vector<uint32_t> frames;
  // The run reaches well past both ends of the window, so a spark made too early or too late would
  // add a frame to the list and fail the comparison.
  for (uint32_t f = 4600; f <= 4700; ++f) {
    const uint32_t before = sparks();
    progress().event_frame = uint16_t(f);
    E209A_SMOKE_CONTROL(&smoke);
    if (sparks() != before) frames.push_back(f);
  }
  std::vector<uint32_t> want;
  for (uint32_t f = 4665; f <= 4675; ++f) want.push_back(f);
  EXPECT_EQ(frames, want);
}

}  // namespace
