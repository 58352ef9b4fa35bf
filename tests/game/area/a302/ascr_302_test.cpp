// Stage 3's room 0x302, loaded and run as the program does: the draw range by the player's
// place, the event group, the triggers and the controllers of E302A and E302B.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "area_harness.h"
#include "emu/memory/console_memory.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_stage3a.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/record/game_record.h"

namespace {

using areatest::AreaHarness;
using areatest::TriggerRow;

class Room302 : public AreaHarness {
 protected:
  void SetUp() override {
    AreaHarness::SetUp();
    // The acceptances read these flags and item 114, so each test starts with them clear and sets
    // only what it is about.
    for (uint32_t f : {277u, 280u, 3074u, 3077u, 647u, 648u, 651u}) flag(f, false);
    item_remove(1, 114);
  }
  // The tests write these progress and state words directly, so they are put back before the
  // harness takes the area down.
  void TearDown() override {
    state_word_a() &= ~kSAEventRuns;
    progress().script_status = 0;
    progress().event_frame = 0;
    progress().actor_slots[2] = 0;
    AreaHarness::TearDown();
  }
  void stand(float x, float z) {
    game_player().position.x = x;
    game_player().position.z = z;
  }
};

TEST_F(Room302, TheDrawRangeFollowsThePlayerInAndOutOfTheNearCorner) {
  enter(0x302);
  load();
  struct Case {
    float x, z, range;
  };
  // The cases sit on both sides of each edge: x from 1600 to 2040 and z from 2000 to 2500, ends
  // included, give 500, and one unit outside gives 200.
  const Case cases[] = {{2040, 2500, 500}, {2041, 2500, 200}, {1600, 2000, 500},
                        {1599, 2200, 200}, {1800, 2501, 200}, {1800, 1999, 200}};
  for (const Case& c : cases) {
    stand(c.x, c.z);
    frame();
    EXPECT_FLOAT_EQ(g_EffectManager.draw_range, c.range) << c.x << " " << c.z;
  }
}

TEST_F(Room302, GroupTwoIsDrawnOnlyWhileAnEventRuns) {
  enter(0x302);
  stage_models();
  load();
  // The third pass shows that the group comes back after it was hidden, not just that it starts
  // out drawn.
  for (bool event : {true, false, true}) {
    if (event)
      state_word_a() |= kSAEventRuns;
    else
      state_word_a() &= ~kSAEventRuns;
    frame();
    EXPECT_EQ(stage_group_shown(0, 2), event);
    EXPECT_EQ(stage_group_shown(1, 2), event);
  }
}

TEST_F(Room302, TheTriggersAndTheirAcceptances) {
  enter(0x302);
  // Cleared before the load, so that the 3 read after it can only have been set by the load.
  progress().mask_a = 0;
  load();
  EXPECT_EQ(progress().mask_a, 3u);
  const std::vector<TriggerRow> want = {
      {1, 0x30a, 1, 1, 0},               {1, 0x303, 0, 2, 0},
      {0, 0, 0, 6, kAccept302A},         {0, 1, 0, 0, kAccept302B},
      {2, 4, 1, 11, kAccept302Msg648},   {2, 4, 1, 12, kAccept302Msg651},
      {2, 4, 1, 13, kAccept302Msg647},   {3, 0x90b, 0, 0, kAccept302Item},
      {13, 0, 0, 9, 0},                  {13, 1, 0, 10, 0},
  };
  EXPECT_EQ(triggers(), want);
  EXPECT_EQ(ascr_302_accept_a(), 1);
  EXPECT_EQ(ascr_302_accept_b(), 0);
  flag(280);
  EXPECT_EQ(ascr_302_accept_a(), 0);
  EXPECT_EQ(ascr_302_accept_b(), 1);  // the room is empty and no collectable lives
  // A single class-2 object is enough to refuse. It is destroyed and removed again, so that the
  // next refusal comes from flag 277 alone.
  GameObject* enemy = obj_create(ObjectCreateParams{2, 0, 0, 1, 0, 0, 0});
  ASSERT_NE(enemy, nullptr);
  EXPECT_EQ(ascr_302_accept_b(), 0);
  obj_destroy(enemy);
  obj_remove_marked_all();
  flag(277);
  EXPECT_EQ(ascr_302_accept_b(), 0);
  EXPECT_EQ(ascr_302_accept_item(), 0);
  flag(3077);
  EXPECT_EQ(ascr_302_accept_item(), 1);
  item_add(1, 114, 1);
  EXPECT_EQ(ascr_302_accept_item(), 0);
  flag(651);
  // Three answers packed as decimal digits: 1, 0, 1 reads 101, so flag 651 silences its own
  // message and leaves the other two.
  EXPECT_EQ(ascr_302_accept_msg648() * 100 + ascr_302_accept_msg651() * 10 + ascr_302_accept_msg647(),
            101);
}

TEST_F(Room302, TheEnemyDiesOnFrame144AndTheControllerEndsOn822) {
  enter(0x302);
  load();
  const auto a = areatest::event_actor_with_part(2, 2, 0x1e, 0, 0);
  // Start values that differ from the expected 2 and 0, so that the change on frame 144 can be
  // seen.
  a.actor->routine = 1;
  a.actor->state = 4;
  ControllerState s{1, 0, 0};
  // The loop stops as soon as the controller ends, which leaves event_frame at the ending frame
  // for the check of 822. The bound of 900 only keeps a controller that never ends from hanging
  // the test.
  for (uint32_t f = 1; f <= 900 && s.active; ++f) {
    progress().event_frame = uint16_t(f);
    E302A_ENEMY_MOTION_CONTROL(&s);
    if (f == 143) EXPECT_EQ(a.actor->routine, 1);
    if (f == 144) {
      EXPECT_EQ(a.actor->routine, 2);
      EXPECT_EQ(a.actor->state, 0);
    }
    if (f == 821) EXPECT_EQ(s.active, 1);
  }
  EXPECT_EQ(s.active, 0);
  EXPECT_EQ(progress().event_frame, 822);
}

// The area's first two effect descriptions come up as the event's effects on frame 436.
TEST_F(Room302, TheEventsTwoEffectsStartOnFrame436) {
  constexpr uint32_t kEventEffects = 2;
  enter(0x302);
  effect_data(9, 3);
  load();
  // One description more than the event uses: if the third were started as well, the count would
  // be 3 instead of 2.
  constexpr uint32_t kDescriptions = 3;
  // The descriptions follow the block header without a gap, and the size handed to the
  // registration covers both.
  const uint32_t size = sizeof(EffectDescriptionBlock) + kDescriptions * sizeof(EffectDescription);
  auto* block = static_cast<uint8_t*>(emu::console_static_bytes(size, 16));
  ASSERT_NE(block, nullptr);
  std::memset(block, 0, size);
  *reinterpret_cast<EffectDescriptionBlock*>(block) =
      EffectDescriptionBlock{kDescriptions, 0, 0, 0};
  auto* d = reinterpret_cast<EffectDescription*>(block + sizeof(EffectDescriptionBlock));
  for (uint32_t i = 0; i < kDescriptions; ++i) {
    d[i].bank = 9;
    d[i].entry = 3;
    d[i].position = Vec4{float(i), 0, 0, 1};
  }
  effect_register_descriptions(emu::to_addr(block), size);
  // Walks the active list and counts the instances whose id has 3 in bits 16-23 and whose category
  // has the event bit, so other live effects are left out.
  auto event_effects = [] {
    size_t n = 0;
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      n += ((e->id >> 16) & 0xff) == 3 && (e->category & kEventEffects);
    return n;
  };
  ControllerState s{1, 0, 0};
  for (uint16_t f = 1; f <= 435; ++f) {
    progress().event_frame = f;
    E302A_EFFECT_CONTROL(&s);
  }
  EXPECT_EQ(event_effects(), 0u);
  progress().event_frame = 436;
  E302A_EFFECT_CONTROL(&s);
  EXPECT_EQ(event_effects(), 2u);
  // One more frame shows that the start happens once: the count stays at 2.
  progress().event_frame = 437;
  E302A_EFFECT_CONTROL(&s);
  EXPECT_EQ(event_effects(), 2u);
}

TEST_F(Room302, GroupOneOfModelOneIsHiddenUntilFlag3074) {
  enter(0x302);
  stage_models();
  load();
  ControllerState s{1, 0, 0};
  E302B_SCR_UNIT_DISP_OFF(&s);
  EXPECT_FALSE(stage_group_shown(1, 1));
  EXPECT_TRUE(stage_group_shown(0, 1));
  // A second call with the flag still clear keeps the controller waiting. Once 3074 is set, a
  // single call shows the group again and ends it.
  E302B_SCR_UNIT_DISP_OFF(&s);
  EXPECT_EQ(s.active, 1);
  flag(3074);
  E302B_SCR_UNIT_DISP_OFF(&s);
  EXPECT_TRUE(stage_group_shown(1, 1));
  EXPECT_EQ(s.active, 0);
}

}  // namespace
