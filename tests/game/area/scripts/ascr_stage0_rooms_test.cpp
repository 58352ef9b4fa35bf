// The rooms of stage 0 around the hub and the tower, loaded and run as the program does.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "area_harness.h"
#include "base/heap.h"
#include "class/c_pause.h"
#include "class/c_sway.h"
#include "emu/memory/console_memory.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_073_column.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_stage0_rooms.h"
#include "game/area_control/area_script_tables.h"
#include "game/effect/effect_services.h"
#include "game/effect/trail_buffer.h"
#include "game/event/event_controllers.h"
#include "game/flow/heap.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"
#include "game/stage/stage_model.h"
#include "game/stage/stage_slot.h"
#include "game/stage/water.h"
#include "game/trigger/triggers.h"

namespace {

using areatest::AreaHarness;
using areatest::TriggerRow;

class Stage0Rooms : public AreaHarness {
 protected:
  void TearDown() override {
    progress().script_status = 0;
    progress().event_frame = 0;
    state_word_a() &= ~kSAEventRuns;
    if (pause_source(kPauseE) & kAscr050ClearedFreeze)
      pause_source_clear(kPauseE, kAscr050ClearedFreeze);
    AreaHarness::TearDown();
  }
  void reload(uint16_t area, uint8_t door = 0) {
    TearDown();
    SetUp();
    enter(area, door);
  }
};

// Every room loads with its script, and every area callback its triggers name is a function of
// the room's callback table.
TEST_F(Stage0Rooms, EveryRoomsCallbackTriggersNameAHook) {
  for (uint16_t area : {0x050, 0x051, 0x052, 0x053, 0x054, 0x055, 0x059, 0x05a, 0x05b, 0x070, 0x071,
                        0x072, 0x073, 0x075, 0x076}) {
    SCOPED_TRACE(area);
    reload(area);
    flag(383);  // area 0x076's hook would otherwise wait for costume files
    load();
    EXPECT_EQ(g_AreaState.step, 1);
    EXPECT_FALSE(triggers().empty());
    for (const TriggerRow& t : triggers()) {
      if (t.type != kTriggerTypeAreaCallback) continue;
      ASSERT_NE(g_AreaState.exit_hooks, 0u);
      const auto* table = emu::to_ptr<const AreaExitHookTable>(g_AreaState.exit_hooks);
      EXPECT_NE(area_function(table->hooks[t.first]), nullptr) << "callback " << t.first;
    }
  }
}

// An effect blob for bank 9 entry 3 and a description block of n family-3 descriptions of it,
// as an area file registers them.
void described_effects_register(uint32_t n) {
  static uint32_t* blob = nullptr;
  static uint8_t* block = nullptr;
  static uint32_t generation = ~0u;
  constexpr uint32_t kMax = 4;
  if (!blob || generation != emu::console_static_generation()) {
    blob = static_cast<uint32_t*>(emu::console_static_bytes(32, 16));
    block = static_cast<uint8_t*>(emu::console_static_bytes(
        sizeof(EffectDescriptionBlock) + kMax * sizeof(EffectDescription), 16));
    generation = emu::console_static_generation();
    const uint32_t words[8] = {0, 3, 3, 0x00010000u, 0, 0, 0, 0};
    std::memcpy(blob, words, sizeof words);
  }
  effect_register_data(emu::to_addr(blob), 9, 3, 32);
  const uint32_t size = sizeof(EffectDescriptionBlock) + n * sizeof(EffectDescription);
  std::memset(block, 0, size);
  const EffectDescriptionBlock head{n, 0, 0, 0};
  std::memcpy(block, &head, sizeof head);
  auto* d = reinterpret_cast<EffectDescription*>(block + sizeof head);
  for (uint32_t i = 0; i < n; ++i) {
    d[i].bank = 9;
    d[i].entry = 3;
    d[i].position = Vec4{float(i), 0, 0, 1};
  }
  effect_register_descriptions(emu::to_addr(block), size);
}

// Family-3 instances of the category.
size_t described_count(uint32_t category) {
  size_t n = 0;
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
    n += ((e->id >> 16) & 0xff) == 3 && (e->category & category) && !(e->flags & kEffectKillAfter);
  return n;
}

// ---- Area 0x050 ----

class Area050 : public Stage0Rooms {
 protected:
  void ready() {
    flag(299, false);
    flag(302);
    enter(0x050);
    load();
  }
  static bool frozen() { return (state_word_b() & kAscr050ClearedFreeze) != 0; }
};

TEST_F(Area050, TheLastEventStartsFortyOneCallsAfterTheSetIsCleared) {
  ready();
  EXPECT_EQ(ascr_050_accept_set_cleared(), 0);  // arms
  EXPECT_TRUE(frozen());
  EXPECT_TRUE(pause_source(kPauseE) & kAscr050ClearedFreeze);
  for (int i = 0; i < 40; ++i) {
    ASSERT_EQ(ascr_050_accept_set_cleared(), 0) << i;
    ASSERT_TRUE(frozen()) << i;
  }
  EXPECT_EQ(ascr_050_accept_set_cleared(), 1);
  EXPECT_FALSE(frozen());
  EXPECT_FALSE(pause_source(kPauseE) & kAscr050ClearedFreeze);
  // Fired and disarmed: the next call arms again.
  EXPECT_EQ(ascr_050_accept_set_cleared(), 0);
  EXPECT_TRUE(frozen());
}

// A call whose conditions fail answers 0 and does not count down.
TEST_F(Area050, TheWaitStandsStillWhileTheConditionsFail) {
  ready();
  ascr_050_accept_set_cleared();
  for (int i = 0; i < 10; ++i) ascr_050_accept_set_cleared();
  flag(299);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(ascr_050_accept_set_cleared(), 0);
  flag(299, false);
  for (int i = 0; i < 40 - 10; ++i) ASSERT_EQ(ascr_050_accept_set_cleared(), 0);
  EXPECT_EQ(ascr_050_accept_set_cleared(), 1);
}

TEST_F(Area050, TheWaitNeverArmsUntilFlag302IsSet) {
  flag(302, false);
  enter(0x050);
  load();
  for (int i = 0; i < 50; ++i) ASSERT_EQ(ascr_050_accept_set_cleared(), 0);
  EXPECT_FALSE(frozen());
}

// Leaving during the wait must not keep the world frozen nor start the next visit mid-count.
TEST_F(Area050, EnteringAgainDisarmsTheWaitAndUnfreezes) {
  ready();
  for (int i = 0; i < 20; ++i) ascr_050_accept_set_cleared();
  ASSERT_TRUE(frozen());
  enter(0x050);
  load();
  EXPECT_FALSE(frozen());
  EXPECT_FALSE(pause_source(kPauseE) & kAscr050ClearedFreeze);
  EXPECT_EQ(ascr_050_accept_set_cleared(), 0);  // arms afresh
  for (int i = 0; i < 40; ++i) ASSERT_EQ(ascr_050_accept_set_cleared(), 0);
  EXPECT_EQ(ascr_050_accept_set_cleared(), 1);
}

// The masks select the parts of one area's event file: the next area's hook starts from none.
TEST_F(Area050, TheNextAreaLoadStartsWithEmptyLoadMasks) {
  reload(0x050);
  item_add(3, 400, 1);
  flag(302, false);
  flag(299, false);
  flag(469, false);
  load();
  ASSERT_EQ(progress().mask_a, 0x3);
  ASSERT_EQ(progress().mask_b, 0x1);
  enter(0x000);
  load();
  EXPECT_EQ(progress().mask_a, 0);
  EXPECT_EQ(progress().mask_b, 0);
}

// The hook list is the same with and without item 400; only the mask bits depend on it.
TEST_F(Area050, TheHookRegistersTheListWhateverTheItemAndSetsMasksByFlags) {
  struct Case {
    int32_t items;
    bool f302, f299, f469;
    uint8_t mask_a, mask_b;
  };
  const Case cases[] = {
      {0, false, false, false, 0, 0},    {1, false, false, false, 0x3, 0x1},
      {1, true, false, false, 0x2, 0x1}, {1, false, true, false, 0x1, 0x1},
      {1, true, true, true, 0, 0},
  };
  std::vector<TriggerRow> first;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items * 1000 + c.f302 * 100 + c.f299 * 10 + c.f469);
    reload(0x050);
    item_remove(3, 400);
    if (c.items) item_add(3, 400, 1);
    flag(302, c.f302);
    flag(299, c.f299);
    flag(469, c.f469);
    progress().mask_a = progress().mask_b = 0;
    load();
    EXPECT_EQ(progress().mask_a, c.mask_a);
    EXPECT_EQ(progress().mask_b, c.mask_b);
    const std::vector<TriggerRow> list = triggers();
    ASSERT_EQ(list.size(), 19u);
    EXPECT_EQ(list[0], (TriggerRow{0, 1, 0, 0, kAscrAccept050SetCleared}));
    if (first.empty()) first = list;
    EXPECT_EQ(list, first);
  }
  item_remove(3, 400);
}

TEST_F(Area050, TheLastEventHidesGroupOneOfBothStageModelsAndTheSkipShowsIt) {
  enter(0x050);
  stage_models();
  load();
  evop_controller_on(1);
  event_to(2757);
  EXPECT_TRUE(stage_group_shown(0, 1));
  EXPECT_TRUE(stage_group_shown(1, 1));
  event_to(2758);
  EXPECT_FALSE(stage_group_shown(0, 1));
  EXPECT_FALSE(stage_group_shown(1, 1));
  EXPECT_TRUE(stage_group_shown(0, 2));
  EXPECT_EQ(game_record().state, kGameStateInArea);
  event_to(2758, 3);
  EXPECT_TRUE(stage_group_shown(0, 1));
  EXPECT_TRUE(stage_group_shown(1, 1));
  EXPECT_EQ(game_record().state, kGameStateEnd);
}

TEST_F(Area050, TheStartOfTheFirstEventEndsTheEnemiesAndHooksTheFrame) {
  struct Case {
    bool f302, f469;
    int32_t accepts;
  };
  const Case cases[] = {{false, true, 1}, {true, true, 0}, {false, false, 0}};
  enter(0x050);
  load();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.f302 * 10 + c.f469);
    flag(302, c.f302);
    flag(469, c.f469);
    progress().area_frame_hook = 0;
    EXPECT_EQ(ascr_050_hook_install(), c.accepts);
    EXPECT_EQ(progress().area_frame_hook, c.accepts ? uint32_t(kHook050Frame) : 0u);
  }
}

TEST_F(Area050, TheLastEventMakesItsEffectAtFrame21UnlessTheWorldIsFrozen) {
  for (bool frozen : {false, true}) {
    SCOPED_TRACE(frozen);
    reload(0x050);
    load();
    described_effects_register(1);
    if (frozen) pause_source_set(kPauseM, 0x2000000);
    evop_controller_on(1);
    event_to(20);
    EXPECT_EQ(described_count(2), 0u);
    event_to(25);
    EXPECT_EQ(described_count(2), frozen ? 0u : 1u);
    pause_source_clear(kPauseM, 0x2000000);
    event_to(30);
    EXPECT_EQ(described_count(2), frozen ? 0u : 1u);  // the chance has passed
  }
}

TEST_F(Area050, SkippingTheLastEventEndsTheGame) {
  enter(0x050);
  load();
  evop_controller_on(1);
  event_to(30, 3);
  const GameRecord& r = game_record();
  EXPECT_EQ(r.state, kGameStateEnd);
  EXPECT_EQ(r.step, 0);
  EXPECT_EQ(r.sub_step, 0);
  EXPECT_EQ(r.ending_requested, 0);
}

TEST_F(Area050, TheLastEventRunsOnWithoutEndingTheGame) {
  enter(0x050);
  load();
  evop_controller_on(1);
  event_to(2800);
  EXPECT_EQ(game_record().state, kGameStateInArea);
  EXPECT_EQ(progress().controllers[1].step, 2);  // past the effect and the hiding
}

// 0x052's objects as the load leaves them: where they stand, their trigger keys and their facing.
TEST_F(Stage0Rooms, Area052PlacesItsObjectsWithTheirKeysAndFacing) {
  struct Placed {
    uint8_t kind;
    std::array<uint16_t, 6> keys;
    uint16_t yaw;
    Vec4 position;
  };
  const std::vector<Placed> expect = {{0x16, {656, 0, 0, 0, 0, 1}, 0, {150, 0, 750, 1}},
                                      {0x17, {657, 0, 0, 0, 0, 1}, 0, {200, 0, 800, 1}},
                                      {0x17, {658, 0, 0, 0, 0, 1}, 0, {175, 0, 675, 1}},
                                      {0x17, {659, 0, 0, 0, 0, 1}, 0, {150, 0, 375, 1}},
                                      {0x53, {671, 0, 0, 1, 383, 0}, 2048, {275, 0, 776, 1}},
                                      {0x54, {640, 0, 0, 0, 0, 0}, 3072, {689.3f, 50, 494.6f, 1}}};
  reload(0x052);
  for (const Placed& p : expect) stage_object_set(5, p.kind);
  load();
  const std::vector<std::array<uint16_t, 6>> keys = object_keys();
  std::vector<uint16_t> yaws;
  for (GameObject* o = obj_first(5); o; o = obj_next()) {
    const GameObject* owner = o->owner.get();
    if (o->class_id == 5 && !(owner && owner->class_id <= 1)) yaws.push_back(uint16_t(o->angles.y));
  }
  ASSERT_EQ(objects().size(), expect.size());
  ASSERT_EQ(yaws.size(), expect.size());
  for (size_t i = 0; i < expect.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(objects()[i].cls, 5);
    EXPECT_EQ(objects()[i].kind, expect[i].kind);
    EXPECT_EQ(objects()[i].position, expect[i].position);
    EXPECT_EQ(keys[i], expect[i].keys);
    EXPECT_EQ(yaws[i], expect[i].yaw);
  }
}

TEST_F(Stage0Rooms, Area051StartsTheWind) {
  enter(0x051);
  load();
  EXPECT_EQ(scene_sway.active, 1);
  EXPECT_EQ(scene_sway.base_angle, 0);
  EXPECT_EQ(scene_sway.angle_range, 20);
  EXPECT_EQ(scene_sway.rate1, 0.0f);
  EXPECT_EQ(scene_sway.base_radius, 0.01f);
  EXPECT_EQ(scene_sway.radius_amplitude, 0.05f);
  EXPECT_EQ(scene_sway.rate2, 0.02f);
  EXPECT_EQ(scene_sway.magnitude, 0.04f);
}

// ---- Area 0x053 ----

TEST_F(Stage0Rooms, Area053CallbacksZeroAndOneNeverAnswerFromDoorTwo) {
  struct Case {
    uint8_t door, emset;
    int32_t first, second;
  };
  const Case cases[] = {{2, 1, 0, 0}, {2, 2, 0, 0}, {0, 1, 1, 0}, {3, 2, 0, 1}, {1, 3, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.door * 10 + c.emset);
    reload(0x053, c.door);
    emset(c.emset);
    load();
    EXPECT_EQ(ascr_053_accept_not_door2_emset1(), c.first);
    EXPECT_EQ(ascr_053_accept_not_door2_emset2(), c.second);
  }
  // The records of callbacks 0 and 1 in region 9 are the ones that ask.
  const std::vector<TriggerRow> list = triggers();
  EXPECT_EQ(list[9], (TriggerRow{13, 0, 0, 9, kAscrAccept053NotDoor2Emset1}));
  EXPECT_EQ(list[10], (TriggerRow{13, 1, 0, 9, kAscrAccept053NotDoor2Emset2}));
}

TEST_F(Stage0Rooms, TheSetUpsHideTheirStageGroups) {
  struct Case {
    uint16_t area;
    uint8_t hidden0, hidden1;  // group bits hidden in the first and second model
  };
  const Case cases[] = {{0x053, 0x02, 0x02}, {0x054, 0x1c, 0x00}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area);
    reload(c.area);
    stage_models();
    load();
    ASSERT_NE(scr_slot_model(1), nullptr) << "the load dropped the models";
    EXPECT_EQ(uint8_t(~scr_slot_model(0)->base.visible_groups), c.hidden0);
    EXPECT_EQ(uint8_t(~scr_slot_model(1)->base.visible_groups), c.hidden1);
  }
}

// The rooms' described effects come from the area's block in order, as many as it holds.
TEST_F(Stage0Rooms, DescribedEffectsArePlacedFromTheAreasBlock) {
  enter(0x000);
  load();
  described_effects_register(3);
  g_EffectManager.placed_effects = 0;
  ascr_described_effects_spawn(2);
  EXPECT_EQ(described_count(1), 2u);
  EXPECT_EQ(g_EffectManager.placed_effects, 1);
  ascr_described_effects_spawn(67);
  EXPECT_EQ(described_count(1), 5u);
  EXPECT_EQ(described_count(2), 0u);
}

TEST_F(Stage0Rooms, Area053SetsItsFlagAndLeavesTheViewModesOff) {
  state_word_a() |= kSAModes1314;
  flag(1241, false);
  enter(0x053);
  load();
  EXPECT_TRUE(game_flag_test(1241));
  EXPECT_FALSE(state_word_a() & kSAModes1314);
  frame(2);
  ASSERT_EQ(sounds.size(), 6u);
  EXPECT_EQ(sounds[0].param, 0x530u);
  EXPECT_EQ(sounds[0].flags & 0x24, 0x20u);
  EXPECT_EQ(sounds[1].id, 0x1106080fu);
  EXPECT_EQ(sounds[1].param, 0x531u);
  EXPECT_EQ(sounds[5].flags & 0x24, 4u);
}

// ---- Area 0x054 ----

class Area054 : public Stage0Rooms {
 protected:
  void ready() {
    flag(300, false);
    flag(383);
    flag(9);
    flag(3072, false);
    flag(1497, false);
    enter(0x054);
    load();
  }
};

TEST_F(Area054, TheAnswerLocksTheQuestionUntilTheStartEventIsAcceptedAgain) {
  ready();
  ASSERT_EQ(ascr_054_accept_e054e(), 1);
  EXPECT_EQ(g_AreaState.emset, 1);
  EXPECT_EQ(ascr_054_accept_question(), 1);
  flag(3072);  // the answer
  frame();
  EXPECT_TRUE(game_flag_test(1497));
  EXPECT_FALSE(game_flag_test(3072));
  EXPECT_EQ(g_Ascr054QuestionCounter, 100);
  frame(5);
  EXPECT_EQ(ascr_054_accept_question(), 0);
  EXPECT_EQ(ascr_054_accept_e054e(), 1);
  EXPECT_EQ(ascr_054_accept_question(), 1);
  // Once the start event has run (flag 300) it is not accepted again.
  flag(300);
  EXPECT_EQ(ascr_054_accept_e054e(), 0);
}

TEST_F(Area054, TheWaterHoldsFromEventFrameFiveAndMovesWithoutAnEvent) {
  ready();
  // Two surfaces and the end record, as the room's stage data would hand them over.
  auto* list = static_cast<WaterSurface*>(emu::console_static_bytes(3 * sizeof(WaterSurface), 16));
  ASSERT_NE(list, nullptr);
  std::memset(list, 0, 3 * sizeof(WaterSurface));
  list[0].kind = list[1].kind = 2;
  list[2].grid.paused = 7;  // past the end: never touched
  water_surface_list_set(list);
  struct Step {
    bool event;
    uint16_t frame;
    uint32_t paused;
  };
  const Step steps[] = {{true, 1, 0}, {true, 4, 0}, {true, 5, 1}, {true, 90, 1}, {false, 90, 0}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.frame + s.event * 1000);
    if (s.event)
      state_word_a() |= kSAEventRuns;
    else
      state_word_a() &= ~kSAEventRuns;
    progress().event_frame = s.frame;
    frame();
    EXPECT_EQ(list[0].grid.paused, s.paused);
    EXPECT_EQ(list[1].grid.paused, s.paused);
  }
  EXPECT_EQ(list[2].grid.paused, 7u);
  water_surface_list_set(nullptr);
}

// ---- Area 0x05A ----

TEST_F(Stage0Rooms, Area05aOpensTheWayUpOnlyWithBothFlags) {
  struct Case {
    bool f2608, f3072;
    int32_t accepts;
  };
  const Case cases[] = {{false, false, 0}, {true, false, 0}, {false, true, 0}, {true, true, 1}};
  enter(0x05a);
  load();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.f2608 * 10 + c.f3072);
    flag(2608, c.f2608);
    flag(3072, c.f3072);
    g_AreaState.emset = 1;
    EXPECT_EQ(ascr_05a_accept_exit073(), c.accepts);
    EXPECT_EQ(g_AreaState.emset, c.accepts ? 2 : 1);
  }
}

TEST_F(Stage0Rooms, Area05aMarksTheWayUpEachFrameUntilTheRescue) {
  flag(2608);
  flag(383, false);
  flag(3198, false);
  enter(0x05a);
  load();
  frame();
  EXPECT_TRUE(game_flag_test(3198));
  flag(3198, false);
  flag(383);
  frame();
  EXPECT_FALSE(game_flag_test(3198));
}

// ---- Area 0x071 ----

class Area071 : public Stage0Rooms {
 protected:
  // The paths' effect data (bank 0x25, entry 2: an area bank, so after the load).
  static void path_data() {
    static uint32_t* blob = nullptr;
    static uint32_t generation = ~0u;
    if (!blob || generation != emu::console_static_generation()) {
      blob = static_cast<uint32_t*>(emu::console_static_bytes(32, 16));
      generation = emu::console_static_generation();
      const uint32_t words[8] = {0, 3, 3, 0x00010000u, 0, 0, 0, 0};
      std::memcpy(blob, words, sizeof words);
    }
    effect_register_data(emu::to_addr(blob), 0x25, 2, 32);
  }
  static std::vector<EffectInstance*> paths() {
    std::vector<EffectInstance*> out;
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      if (e->id == 0xff0225 && !(e->flags & kEffectKillAfter)) out.push_back(e);
    return out;
  }
  // The shown paths after one step of each.
  static std::vector<bool> shown(const std::vector<EffectInstance*>& p) {
    std::vector<bool> out;
    for (EffectInstance* e : p) {
      ascr_071_path_step(e);
      out.push_back((e->flags & kEffectVisible) != 0);
    }
    return out;
  }
};

TEST_F(Area071, TheLayerSwitchFollowsTheFlags) {
  struct Case {
    bool f474;
    uint32_t later_set, later_clear;  // flags changed after the set-up, 0 none
    uint8_t at_setup, after_frame;
  };
  const Case cases[] = {
      {false, 0, 0, 0xfb, 0xfb},     // 472 and 473 set by the set-up: index 2
      {true, 0, 0, 0xf7, 0xf7},      // 474: index 3
      {false, 474, 0, 0xfb, 0xfb},   // 474 alone moves nothing
      {false, 3073, 0, 0xfb, 0xfb},  // 473 and 3073: index 2 again
      {false, 3072, 0, 0xfb, 0xfd},  // 472 and 3072 with 3073 clear: down to index 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.later_set + c.f474 * 10000);
    reload(0x071);
    flag(474, c.f474);
    for (uint32_t f : {3072u, 3073u, 3074u}) flag(f, false);
    load();
    EXPECT_EQ(g_EffectManager.layer_switch, c.at_setup);
    if (c.later_set) flag(c.later_set);
    frame();
    EXPECT_EQ(g_EffectManager.layer_switch, c.after_frame);
  }
  // 474 and 3074 together show every path on the next frame.
  flag(474);
  flag(3074);
  frame();
  EXPECT_EQ(g_EffectManager.layer_switch, 0xf7);
}

TEST_F(Area071, PathsShowByTheirLayerBits) {
  flag(474, false);
  enter(0x071);
  load();
  path_data();
  ascr_071_paths_create();
  const std::vector<EffectInstance*> p = paths();
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(shown(p), (std::vector<bool>{true, true, false, true}));  // index 2
  const struct {
    uint32_t index;
    std::vector<bool> shown;
  } cases[] = {
      {0, {false, false, false, false}},
      {1, {true, false, false, true}},
      {3, {true, true, true, true}},
  };
  for (const auto& c : cases) {
    effect_set_layer_switch(ascr_071_switch_value(c.index));
    EXPECT_EQ(shown(p), c.shown) << c.index;
  }
}

// The arc starts at the path's start, ends at its end and falls faster towards the end.
TEST_F(Area071, APathsTrailIsAnArcFromStartToEnd) {
  enter(0x071);
  load();
  path_data();
  ascr_071_paths_create();
  EffectInstance* e = paths().at(0);
  const Vec4 a = e->position, b = e->prev_position;
  ascr_071_path_step(e);
  ASSERT_NE(e->buffer, 0u);
  const TrailBuffer* t = emu::to_ptr<TrailBuffer>(e->buffer);
  ASSERT_EQ(t->n, 9);
  const Vec4* pt = t->points.get();
  EXPECT_EQ(pt[0], a);
  EXPECT_EQ(pt[9], b);
  const float t5 = 0.5f;
  EXPECT_FLOAT_EQ(pt[5].x, a.x + t5 * (b.x - a.x));
  EXPECT_FLOAT_EQ(pt[5].y, b.y + (1.0f - t5 * t5) * (a.y - b.y));
  for (int i = 1; i < 10; ++i) EXPECT_LT(pt[i].y - pt[i - 1].y, 0.0f) << i;
  EXPECT_GT(pt[1].y - pt[0].y, pt[9].y - pt[8].y);
  EXPECT_EQ(e->colour, 0x7f7f7f7fu);
}

// Takes every block the game heap can give, and gives them back.
struct HeapExhausted {
  std::vector<void*> blocks;
  HeapExhausted() {
    for (uint32_t n = heap_largest_free(game_heap()); n >= 16;) {
      if (void* p = heap_alloc(game_heap(), n, 16))
        blocks.push_back(p);
      else
        n /= 2;
    }
  }
  ~HeapExhausted() {
    for (void* p : blocks) heap_free(game_heap(), p);
  }
};

TEST_F(Area071, APathWithoutItsTrailEndsAtOnce) {
  enter(0x071);
  load();
  path_data();
  ascr_071_paths_create();
  EffectInstance* e = paths().at(1);
  {
    HeapExhausted full;
    ascr_071_path_step(e);
  }
  EXPECT_TRUE(e->flags & kEffectKillAfter);
  EXPECT_EQ(e->buffer, 0u);
}

// ---- Area 0x073 ----

TEST_F(Stage0Rooms, Area073CountdownByDoorAndTheExitClearsIt) {
  for (uint8_t door : {0, 1, 2}) {
    SCOPED_TRACE(int(door));
    reload(0x073, door);
    game_record().countdown = 1234;
    load();
    EXPECT_EQ(game_record().countdown, door == 2 ? kAscr073Countdown : 1234);
    EXPECT_EQ(g_AreaState.emset, 2);
    flag(3072, false);
    EXPECT_EQ(ascr_073_accept_exit05a(), 0);
    EXPECT_NE(game_record().countdown, 0);
    flag(3072);
    EXPECT_EQ(ascr_073_accept_exit05a(), 1);
    EXPECT_EQ(game_record().countdown, 0);
  }
}

class Area073Column : public Stage0Rooms {
 protected:
  void SetUp() override {
    Stage0Rooms::SetUp();
    enter(0x073);
    load();
    // The column's data: an area bank (0x23), registered after the load.
    static uint32_t* blob = nullptr;
    static uint32_t generation = ~0u;
    if (!blob || generation != emu::console_static_generation()) {
      blob = static_cast<uint32_t*>(emu::console_static_bytes(32, 16));
      generation = emu::console_static_generation();
      const uint32_t words[8] = {0, 3, 3, 0x00010000u, 0, 0, 0, 0};
      std::memcpy(blob, words, sizeof words);
    }
    effect_register_data(emu::to_addr(blob), 0x23, 1, 32);
  }
};

TEST_F(Area073Column, WithoutItsLayerRecordTheColumnEndsAtOnce) {
  EffectInstance* e = ascr_073_column_create();
  ASSERT_NE(e, nullptr);
  {
    HeapExhausted full;
    ascr_073_column_update(e);
  }
  EXPECT_TRUE(e->flags & kEffectKillAfter);
  EXPECT_FALSE(e->flags & kEffectVisible);
  EXPECT_EQ(e->buffer, 0u);
}

TEST_F(Area073Column, EachUpdateTurnsThePhaseAndCountsAFrame) {
  EffectInstance* e = ascr_073_column_create();
  ASSERT_NE(e, nullptr);
  for (int i = 0; i < 65; ++i) ascr_073_column_update(e);
  EXPECT_TRUE(e->flags & kEffectVisible);
  EXPECT_NE(e->buffer, 0u);
  EXPECT_EQ(ascr_073_column_phase(e), (65 * 64) & 0xfff);
  EXPECT_EQ(ascr_073_column_frames(e), 65);
}

TEST_F(Area073Column, CornersTakeTheirLayersTextureAndEdgeColours) {
  EffectInstance* e = ascr_073_column_create();
  ASSERT_NE(e, nullptr);
  // Phase 1024 (sine 1): b = 8. Frame count 33: colour 1 of the table.
  const uint16_t phase = 1024, frames = 33;
  std::memcpy(e->parameters, &phase, 2);
  std::memcpy(e->parameters + 2, &frames, 2);
  struct Case {
    uint32_t layer, band, segment, corner;
    float u, v;
    uint32_t colour;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0.0004f, 0.0f, 0},                     // top: black, clear
      {0, 0, 17, 1, 0.0004f + 2 * 0.03098125f, 0.0f, 0},  // segment 17 counts as 1
      {0, 0, 3, 2, 0.0004f + 3 * 0.03098125f, 0.5f, 36u << 24 | 0x804040},  // (64 + 8) / 2
      {0, 1, 3, 3, 0.0004f + 4 * 0.03098125f, 1.0f, 72u << 24 | 0x804040},
      {1, 0, 0, 2, 0.5039f, 0.5f, 0x20u << 24 | 0x39378C},
      {1, 1, 31, 3, 0.5039f + 16 * 0.0307625f, 1.0f, 0x40u << 24 | 0x39378C},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layer * 1000 + c.band * 100 + c.segment * 4 + c.corner);
    const ColumnCorner k = ascr_073_column_corner(e, c.layer, c.band, c.segment, c.corner);
    EXPECT_FLOAT_EQ(k.u, c.u);
    EXPECT_FLOAT_EQ(k.v, c.v);
    EXPECT_EQ(k.colour, c.colour);
  }
  // Phase 3072 (sine -1): b = 0.
  const uint16_t low = 3072;
  std::memcpy(e->parameters, &low, 2);
  EXPECT_EQ(ascr_073_column_corner(e, 0, 1, 0, 2).colour, 64u << 24 | 0x804040);
}

// ---- Area 0x076 ----

TEST_F(Stage0Rooms, TheLiftSinksWithThePlayerFromFrameSixtyToThreeHundred) {
  flag(383);
  enter(0x076);
  load();
  evop_controller_on(0);
  ProgressRecord& p = progress();
  p.script_status = 1;
  float y = player_position().y;
  float speed = -0.5f;
  std::vector<float> steps;
  for (uint16_t f = 1; f < 300; ++f) {
    p.event_frame = f;
    controllers_run();
    const float now = player_position().y;
    if (f <= 60) {
      ASSERT_EQ(now, y) << f;
    } else {
      ASSERT_EQ(now, y + speed) << f;
      steps.push_back(speed);
      if (speed > -3.0f) speed += -0.02f;
    }
    y = now;
  }
  EXPECT_EQ(steps[0], -0.5f);
  EXPECT_EQ(steps[1], -0.5f + -0.02f);
  EXPECT_EQ(steps[2], -0.5f - 0.02f - 0.02f);
  EXPECT_LE(steps.back(), -3.0f);
  EXPECT_GT(steps.back(), -3.02f);
  EXPECT_EQ(progress().controllers[0].active, 1);
  p.event_frame = 300;
  controllers_run();
  EXPECT_EQ(player_position().y, y);
  EXPECT_EQ(progress().controllers[0].active, 0);
}

TEST_F(Stage0Rooms, Area076PlacesItsGuardsOnlyBeforeTheRescue) {
  for (bool rescued : {false, true}) {
    SCOPED_TRACE(rescued);
    reload(0x076);
    flag(383, rescued);
    flag(130, false);
    for (uint8_t kind : {0xb4, 0xd5, 0xd3, 0xd4, 0xe1, 0x45})
      stage_object_set(5, kind, kind == 0xb4 ? 5 : 0);
    load();
    EXPECT_EQ(game_flag_test(130), !rescued);
    size_t guards = 0;
    for (const areatest::ObjectRow& o : objects()) guards += o.kind == 0x45;
    EXPECT_EQ(guards, rescued ? 0u : 3u);
    EXPECT_EQ(g_EffectManager.layer_switch, 1);
  }
}

TEST_F(Stage0Rooms, Area076StartsItsEventOnlyWithTheKeyBeforeTheRescue) {
  struct Case {
    bool f383, f2305, key;
    int32_t accepts;
  };
  const Case cases[] = {{false, true, true, 1},
                        {true, true, true, 0},
                        {false, false, true, 0},
                        {false, true, false, 0}};
  flag(383);
  enter(0x076);
  load();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.f383 * 100 + c.f2305 * 10 + c.key);
    flag(383, c.f383);
    flag(2305, c.f2305);
    item_remove(3, 399);
    if (c.key) item_add(3, 399, 1);
    flag(130);
    EXPECT_EQ(ascr_076_accept_e076a(), c.accepts);
    EXPECT_EQ(game_flag_test(130), !c.accepts);
    EXPECT_EQ(ascr_076_accept_exit(), c.accepts);
  }
  item_remove(3, 399);
}

}  // namespace
