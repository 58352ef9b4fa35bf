// Stage 2's flame room 0x204, loaded and run as the program does: its placed flames and layer
// switch, the event T204A's trigger and its weapon glow and trails.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "area_harness.h"
#include "emu/memory/console_memory.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_204_fx.h"
#include "game/area/ascr_stage2.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect2/fx31.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/object/game_object.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"

namespace {

using areatest::AreaHarness;

// Checks flame room 0x204 from its load to the end of its event T204A. Some tests enter and load
// the room and look at effects, layer switch and state bits; others call the acceptance, the
// set-up helpers or the effect control directly, feeding the control its event frames through the
// progress record. The event and modes bits live in a global state word, so they are cleared both
// before and after a test, and neither an earlier test nor a later one sees them.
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
  // The second load has no new enter: loading again is enough for the changed flag to move the
  // switch from 254 to 253.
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
  // Clearing the event bit must take the modes bit with it on the next frame, so the bit is
  // followed in both directions and not merely latched.
  state_word_a() &= ~kSAEventRuns;
  frame();
  EXPECT_EQ(state_word_a() & kSAModes1314, 0u);
}

TEST_F(Room204, TheEventTriggerRunsOnceAfterTheQuestionAndSetsThePlayersWeapon) {
  CharacterObject& player = game_player();
  CharacterBlock* b = pl_block_of(&player);
  // Known starting values: a refused trigger must leave routine at 1, while the accepted one moves
  // it to 4 and the weapon kind from 0 to 1.
  player.routine = 1;
  b->weapon_kind = 0;
  EXPECT_EQ(ascr_204_accept_t204a(), 0);  // 3072 clear
  EXPECT_EQ(ascr_204_accept_msg1(), 1);   // the question sets it
  EXPECT_TRUE(game_flag_test(3072));
  flag(452);
  EXPECT_EQ(ascr_204_accept_t204a(), 0);
  EXPECT_EQ(player.routine, 1);
  // Flag 3072 is still set from the question, so clearing 452 is all the trigger needs.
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
  // The parameters are raw bytes holding fields of mixed width, so wider ones are copied out and
  // not read through a cast pointer.
  std::memcpy(&h, glow->parameters + 10, 2);
  EXPECT_EQ(h, 0x7fff);
  EXPECT_EQ(glow->velocity, (Vec4{0, 0, 0, 1}));
  EXPECT_EQ(glow->draw, effect_routine_id(fx31_kind_dispatch));

  EffectInstance* trail = effect_create(0x0f1f0002, 2);
  // 0x1230 is just a recognisable row address: the set-up stores it in bytes 4 to 7 and this test
  // never follows it. The trail keeps its object in owner2, where the glow uses owner.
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
  // Status 3 takes the skip path: the layer goes to 253 at once while the step stays 0, so no
  // effect step has run.
  progress().script_status = 3;
  T204A_EFFECT_CONTROL(&s);
  progress().script_status = 0;
  EXPECT_EQ(s.step, 0);
  EXPECT_EQ(g_EffectManager.layer_switch, 253);
}

TEST_F(Room204, TheEffectControlWalksItsStepsOnTheirFramesWithBothWeaponParts) {
  // Splits each id into the bank and entry it needs: 0x161f0003 gives bank 3, entry 0.
  for (uint32_t id : {0x0f1f0002u, 0x161f0003u}) effect_data(uint8_t(id), uint8_t(id >> 8));
  enter(0x204);
  load();
  // The player's two weapon parts (class 4, kind 1, keys 0 and 1) in its child slots.
  CharacterObject& player = game_player();
  // The player's own children are kept and put back after the run, so the hand-made parts do not
  // stay attached to it.
  emu::cptr<GameObject> saved[kObjChildSlots];
  for (uint32_t i = 0; i < kObjChildSlots; ++i) saved[i] = player.children[i];
  PartObject* parts[2];
  for (uint8_t key = 0; key < 2; ++key) {
    // Child slots are console pointers, so the parts must lie in console memory. They are zeroed
    // first and given just the fields that identify a weapon part.
    auto* part = static_cast<PartObject*>(emu::console_static_bytes(sizeof(PartObject), 16));
    std::memset(static_cast<void*>(part), 0, sizeof(PartObject));
    part->alive = 1;
    part->class_id = 4;
    part->kind = 1;
    part->part_key = key;
    parts[key] = part;
    player.children[kObjChildSlots - 2 + key] = part;
  }
  ControllerState s{1, 0, 0};
  ProgressRecord& p = progress();
  std::vector<std::pair<uint16_t, uint8_t>> steps;
  for (uint16_t f = 0; f <= 320; ++f) {
    p.event_frame = f;
    const uint8_t before = s.step;
    T204A_EFFECT_CONTROL(&s);
    // Notes the frame and the new step whenever a call moves it, so {65, 2} means step 2 was
    // reached on frame 65. A step taken early, late or twice changes the list.
    if (s.step != before) steps.push_back({f, s.step});
  }
  for (uint32_t i = 0; i < kObjChildSlots; ++i) player.children[i] = saved[i];
  EXPECT_EQ(steps,
            (std::vector<std::pair<uint16_t, uint8_t>>{
                {0, 1}, {65, 2}, {95, 3}, {224, 4}, {236, 5}, {254, 6}, {280, 7}, {314, 8}}));
  EXPECT_EQ(g_EffectManager.layer_switch, 253);
  EXPECT_EQ(effect_count(0x0f1f0002), 1u);
  ASSERT_EQ(effect_count(0x161f0003), 4u);
  // Two trails on each part, each side's byte and its own row table.
  uint32_t on_part[2] = {0, 0};
  std::vector<uint32_t> rows;
  // Rows are gathered in active-list order, which is what makes rows[3] the second trail of part 1
  // below.
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get()) {
    if (e->id != 0x161f0003u) continue;
    const uint8_t side = e->parameters[2];
    // The side byte indexes parts and on_part, so it is bounded before use.
    ASSERT_LT(side, 2);
    EXPECT_EQ(e->owner2.get(), parts[side]);
    ++on_part[side];
    uint32_t r;
    std::memcpy(&r, e->parameters + 4, 4);
    rows.push_back(r);
  }
  EXPECT_EQ(on_part[0], 2u);
  EXPECT_EQ(on_part[1], 2u);
  ASSERT_NE(rows[0], 0u);
  // Part 1's second row ends at (-10, 0, 70).
  const Vec4* last = emu::to_ptr<const Vec4>(rows[3]);
  EXPECT_EQ(last[1], (Vec4{-10, 0, 70, 1}));
}

}  // namespace
