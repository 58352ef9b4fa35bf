// Stage 2's flame room 0x204, loaded and run as the program does: its placed flames and layer
// switch, the event T204A's trigger and its weapon glow and trails.
#include <gtest/gtest.h>

#include <cstring>

#include "area_harness.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_201_pending.h"
#include "game/area/ascr_204_fx.h"
#include "game/area/ascr_stage2.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"

namespace {

using areatest::AreaHarness;

class Room204 : public AreaHarness {
 protected:
  void SetUp() override {
    AreaHarness::SetUp();
    for (uint32_t f : {452u, 3072u}) flag(f, false);
    state_word_a() &= ~(kSAEventRuns | kSAModes1314);
    effect_data(0x21, 0x00);
  }

  void TearDown() override {
    state_word_a() &= ~(kSAEventRuns | kSAModes1314);
    AreaHarness::TearDown();
  }
};

TEST_F(Room204, EighteenFlamesAndTheLayerSwitchByFlag452) {
  enter(0x204);
  load();
  EXPECT_EQ(effect_count(0x040b0021), 18u);
  EXPECT_EQ(g_EffectManager.layer_switch, 254);
  flag(452);
  load();
  EXPECT_EQ(g_EffectManager.layer_switch, 253);
}

TEST_F(Room204, TheModesBitFollowsTheEventBitEachFrame) {
  enter(0x204);
  load();
  state_word_a() |= kSAEventRuns;
  frame();
  EXPECT_NE(state_word_a() & kSAModes1314, 0u);
  state_word_a() &= ~kSAEventRuns;
  frame();
  EXPECT_EQ(state_word_a() & kSAModes1314, 0u);
}

TEST_F(Room204, TheEventTriggerRunsOnceAfterTheQuestionAndSetsThePlayersWeapon) {
  CharacterObject& player = game_player();
  CharacterBlock* b = pl_block_of(&player);
  player.routine = 1;
  b->weapon_kind = 0;
  EXPECT_EQ(ascr_204_accept_t204a(), 0);  // 3072 clear
  EXPECT_EQ(ascr_204_accept_msg1(), 1);   // the question sets it
  EXPECT_TRUE(game_flag_test(3072));
  flag(452);
  EXPECT_EQ(ascr_204_accept_t204a(), 0);
  EXPECT_EQ(player.routine, 1);
  flag(452, false);
  EXPECT_EQ(ascr_204_accept_t204a(), 1);
  EXPECT_EQ(b->pending_weapon_kind, 1);
  EXPECT_EQ(b->pending_level, 16);
  EXPECT_EQ(b->weapon_kind, 1);
  EXPECT_EQ(player.routine, 4);
  EXPECT_EQ(player.state, 0);
}

TEST_F(Room204, TheGlowAndTrailFormsFillTheirEffects) {
  effect_data(0x02, 0x00);
  enter(0x204);
  load();
  EffectInstance* glow = effect_create(0x0f1f0002, 2);
  ASSERT_NE(glow, nullptr);
  ascr_204_glow_setup(glow, &game_player(), kT204aGlow);
  EXPECT_EQ(glow->owner.get(), &game_player());
  EXPECT_EQ(glow->colour, 0x7f706c70u);
  EXPECT_EQ(glow->scale, 0x700);
  EXPECT_EQ(glow->draw_kind, 6);
  EXPECT_EQ(glow->parameters[2], 0x7f);
  uint16_t h;
  std::memcpy(&h, glow->parameters + 10, 2);
  EXPECT_EQ(h, 0x7fff);
  EXPECT_EQ(glow->velocity, (Vec4{0, 0, 0, 1}));
  EXPECT_EQ(glow->draw, effect_routine_id(fx31_kind_dispatch));

  EffectInstance* trail = effect_create(0x0f1f0002, 2);
  ascr_204_trail_setup(trail, &game_player(), 1, 0x1230, kT204aTrail);
  uint32_t rows;
  float width;
  std::memcpy(&rows, trail->parameters + 4, 4);
  std::memcpy(&width, trail->parameters + 8, 4);
  EXPECT_EQ(trail->owner2.get(), &game_player());
  EXPECT_EQ(trail->parameters[2], 1);
  EXPECT_EQ(rows, 0x1230u);
  EXPECT_EQ(width, 3.0f);
  EXPECT_EQ(trail->depth_bias, -40);
  EXPECT_EQ(trail->parameters[18], 40);
}

TEST_F(Room204, TheEffectControlWaitsForBothWeaponPartsAndSkippedOnlySwitchesTheLayer) {
  enter(0x204);
  load();
  EXPECT_EQ(g_EffectManager.layer_switch, 254);
  ControllerState s{1, 0, 0};
  progress().event_frame = 1;
  T204A_EFFECT_CONTROL(&s);  // the player carries no weapon parts here
  EXPECT_EQ(s.step, 0);
  EXPECT_EQ(g_EffectManager.layer_switch, 254);
  progress().script_status = 3;
  T204A_EFFECT_CONTROL(&s);
  progress().script_status = 0;
  EXPECT_EQ(s.step, 0);
  EXPECT_EQ(g_EffectManager.layer_switch, 253);
}

}  // namespace
